#include "platform/process_priority.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <sys/resource.h>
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
        if (!raised && setpriority(PRIO_PROCESS, 0, startNice - 5) == 0)
            raised = true;
    } else {
        if (raised)
            setpriority(PRIO_PROCESS, 0, startNice);
        raised = false;
    }
#endif
    return true;
}

bool OwnProcessPriorityRaised() { return raised; }
