#include "common/trace_sink.h"

#include "common/run_state_reset.h"
TraceHooks &hartTraceHooks()
{
    static TraceHooks s;
    return s;
}

// Tests start without any hook installed.
static const RunStateReset reset_hartTraceHooks([] { hartTraceHooks() = {}; });
