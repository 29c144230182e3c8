// The spare trace window "Graf Log": the design of "Hart Log", with lines
// that carry no time suffix.
#pragma once

#include "common/ui/trace_log_window.h"

class frmGeneralDebug : public TraceLogWindow {
    Q_OBJECT
public:
    explicit frmGeneralDebug(QWidget *parent = nullptr);
    // Appends t and a line end only.
    void AppendLine(const QString &t) override;
};
