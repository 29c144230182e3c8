// Starts the nmqz-sim program on a pseudo-terminal for end-to-end tests and
// maps its terminal to a port number in the settings section "Ports".
#pragma once

#include "common/app_paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// Returns the terminal's path, or an empty text when the program did not
// start or printed no path within five seconds.
inline QString startSimOnPort(QProcess &sim, const QStringList &args, int port)
{
    sim.start(QStringLiteral(NMQZ_SIM_PROGRAM), args);
    if (!sim.waitForStarted(5000))
        return QString();
    QByteArray line;
    QElapsedTimer t;
    t.start();
    while (!line.contains('\n') && t.elapsed() < 5000) {
        sim.waitForReadyRead(200);
        line += sim.readAllStandardOutput();
    }
    const QString path = QString::fromLocal8Bit(line).trimmed();
    if (!path.startsWith(QStringLiteral("/dev/")))
        return QString();
    appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(port), path);
    return path;
}
