#include "mainwin/ui/window_placeholders.h"

#include "common/run_state_reset.h"

PendingWindowHooks &pendingWindowHooks()
{
    static PendingWindowHooks hooks;
    return hooks;
}

// Tests start without any hook installed.
static const RunStateReset resetPendingWindowHooks([] { pendingWindowHooks() = {}; });
