// Starts the nmqz-sim program on a pseudo-terminal for end-to-end tests and
// maps its terminal to a port number in the settings section "Ports".
#pragma once

#include "common/app_paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

// The simulator stands in for a positioner, which answers from a processor
// of its own: a machine kept busy by other programs (a parallel build, the
// rest of the test suite) must not make it late, or what the tests and the
// benchmarks measure would be the machine's scheduling of the simulator and
// not this program. Where the system allows it (the user may raise a
// priority), the simulator and every thread it starts run ahead of ordinary
// programs; elsewhere it runs as started. kSimNice is the niceness asked for.
constexpr int kSimNice = -10;

inline void raiseSimPriority(QProcess &sim)
{
#ifdef Q_OS_UNIX
    sim.setChildProcessModifier([] { (void)setpriority(PRIO_PROCESS, 0, kSimNice); });
#else
    (void)sim;
#endif
}

// The simulator's niceness as the system runs it (0 where it could not be
// raised), for the benchmarks' reports.
inline int simNiceness(const QProcess &sim)
{
#ifdef Q_OS_UNIX
    return sim.processId() > 0 ? getpriority(PRIO_PROCESS, id_t(sim.processId())) : 0;
#else
    (void)sim;
    return 0;
#endif
}

// Returns the terminal's path, or an empty text when the program did not
// start or printed no path within five seconds.
inline QString startSimOnPort(QProcess &sim, const QStringList &args, int port)
{
    raiseSimPriority(sim);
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
