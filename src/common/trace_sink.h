// Where the device link writes its HART trace lines (the "Hart Log" window
// installs itself here). A trace line is written only while the sink says
// the trace is enabled (window visible and not paused); time marks of the
// identification and download go to appendLine regardless.
#pragma once

#include <QString>
#include <functional>

struct TraceHooks {
    std::function<bool()> enabled;                    // window visible and DebugEnabled
    std::function<void(const QString &)> appendLine;  // frmDebugHart.AppendLine
    bool isEnabled() const { return enabled && enabled(); }
    void append(const QString &line) const
    {
        if (appendLine)
            appendLine(line);
    }
};

TraceHooks &hartTraceHooks();
