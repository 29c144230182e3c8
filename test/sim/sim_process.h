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
#ifdef Q_OS_LINUX
#include <sched.h>
#endif

// The simulator stands in for a positioner, which answers from a processor
// of its own: a machine kept busy by other programs (a parallel build, the
// rest of the test suite) must not make it late, or what the tests and the
// benchmarks measure would be the machine's scheduling of the simulator and
// not this program. Where the system allows it (the user may raise a
// priority), the simulator and every thread it starts run ahead of ordinary
// programs; elsewhere it runs as started. kSimNice is the niceness asked for;
// on Linux it also runs first-in-first-out real-time where allowed (a
// device never waits for the PC).
constexpr int kSimNice = -10;

inline void raiseSimPriority(QProcess &sim)
{
#ifdef Q_OS_UNIX
    sim.setChildProcessModifier([] {
        (void)setpriority(PRIO_PROCESS, 0, kSimNice);
#ifdef Q_OS_LINUX
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 1;
        (void)sched_setscheduler(0, SCHED_FIFO, &param);
#endif
    });
#else
    (void)sim;
#endif
}

// The simulator's niceness and whether it runs real-time, as the system
// runs it (0 and false where it could not be raised), for the benchmarks'
// reports.
inline int simNiceness(const QProcess &sim)
{
#ifdef Q_OS_UNIX
    return sim.processId() > 0 ? getpriority(PRIO_PROCESS, id_t(sim.processId())) : 0;
#else
    (void)sim;
    return 0;
#endif
}

inline bool simRealTime(const QProcess &sim)
{
#ifdef Q_OS_LINUX
    return sim.processId() > 0 && sched_getscheduler(pid_t(sim.processId())) == SCHED_FIFO;
#else
    (void)sim;
    return false;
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
    // The first line: what follows is the program's own reports.
    const QString path = QString::fromLocal8Bit(line.left(line.indexOf('\n'))).trimmed();
    if (!path.startsWith(QStringLiteral("/dev/")))
        return QString();
    appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(port), path);
    return path;
}
