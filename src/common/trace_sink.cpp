#include "common/trace_sink.h"

TraceSink &hartTraceSink()
{
    static TraceSink s;
    return s;
}
