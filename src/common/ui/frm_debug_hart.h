// The HART trace "Hart Log": hexadecimal dumps of the frames sent and
// received, time marks of identification and download, start and pause
// markers. The device link writes here through hartTraceHooks().
#pragma once

#include "common/ui/trace_log_window.h"

class frmDebugHart : public TraceLogWindow {
    Q_OBJECT
public:
    explicit frmDebugHart(QWidget *parent = nullptr);
};
