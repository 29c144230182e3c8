#include "platform/process_priority.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <dirent.h>
#include <cstdlib>
#endif

namespace {

bool raised = false;

#ifndef Q_OS_WIN
bool startKnown = false;
int startNice = 0;

int currentNice()
{
    errno = 0;
    const int n = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? n : 0;
}

// Gives the whole process a nice value. On Linux a nice value belongs to
// one thread and a new thread takes its creator's: the threads already
// running (the window system's event reader among them) are set one by
// one, and the ones started later from any of them follow. Elsewhere the
// call sets the process. False when the system refuses.
bool setProcessNice(int nice)
{
    if (setpriority(PRIO_PROCESS, 0, nice) != 0)
        return false;
#ifdef Q_OS_LINUX
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (const dirent *e = readdir(tasks)) {
            const int tid = std::atoi(e->d_name);
            if (tid > 0)
                setpriority(PRIO_PROCESS, id_t(tid), nice);
        }
        closedir(tasks);
    }
#endif
    return true;
}
#endif

} // namespace

bool SetOwnProcessPriorityClass(int32_t priorityClass)
{
    if (priorityClass != kPriorityNormal && priorityClass != kPriorityHigh && priorityClass != kPriorityRealTime)
        return false;
    const bool raise = priorityClass != kPriorityNormal;
#ifdef Q_OS_WIN
    const DWORD cls = raise ? ABOVE_NORMAL_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS;
    raised = SetPriorityClass(GetCurrentProcess(), cls) != 0 && raise;
#else
    if (!startKnown) {
        startNice = currentNice();
        startKnown = true;
    }
    if (raise) {
        // Lowering the nice value needs a privilege most users lack; then
        // the process simply stays at its start priority.
        if (!raised && setProcessNice(startNice - 5))
            raised = true;
    } else {
        if (raised)
            setProcessNice(startNice);
        raised = false;
    }
#endif
    return true;
}

bool OwnProcessPriorityRaised() { return raised; }
