// Starts the nmqz-sim program on a pseudo-terminal for end-to-end tests and
// maps its terminal to a port number in the settings section "Ports".
#pragma once

#include "common/app_paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <type_traits>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include "sim/spawned_process.h"
// The simulator's process in the tests of the poll thread, which the thread
// sanitizer checks (see startSimOnPort).
using SimProcess = SpawnedProcess;
#else
using SimProcess = QProcess;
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

// Raises the started simulator's priority from this process as soon as it
// has started (a thread it starts later inherits it). Nothing of this program
// runs in the child between the fork and the simulator's start: Qt starts it
// from a child that shares this process's memory, where code of ours (a
// child process modifier) would run on this thread's state, and under
// ThreadSanitizer that state (the locks this thread holds) is then lost.
template <typename Process> void raiseSimPriority(Process &sim)
{
#ifdef Q_OS_UNIX
    const pid_t pid = pid_t(sim.processId());
    if (pid <= 0)
        return;
    (void)setpriority(PRIO_PROCESS, id_t(pid), kSimNice);
#ifdef Q_OS_LINUX
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 1;
    (void)sched_setscheduler(pid, SCHED_FIFO, &param);
#endif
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
//
// Its standard error goes straight to the test's own: nothing here reads it,
// and a pipe that nobody drains fills up (a sanitized simulator printing a
// report) until the simulator stops answering.
//
// A test whose process runs under ThreadSanitizer starts it as a
// SpawnedProcess: QProcess's child shares this process's memory and runs
// intercepted calls on the sanitizer's state of this thread, which then no
// longer holds the locks it holds.
template <typename Process> QString startSimOnPort(Process &sim, const QStringList &args, int port)
{
    if constexpr (std::is_same_v<Process, QProcess>)
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(NMQZ_SIM_PROGRAM), args);
    if (!sim.waitForStarted(5000))
        return QString();
    raiseSimPriority(sim);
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
