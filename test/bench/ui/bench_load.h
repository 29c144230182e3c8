// The machine's load beside a benchmark's figures: the one-minute load
// average, -1 where the system does not tell it.
#pragma once

#include <QFile>

inline double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readLine().split(' ').value(0).toDouble();
}
