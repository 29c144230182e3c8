// The message log "NMLog": every report of the common report routine, one
// line each, with the milliseconds since the previous line.
#pragma once

#include "common/ui/text_log_window.h"

#include <QAction>

class FrmNMLog : public TextLogWindow {
    Q_OBJECT
public:
    explicit FrmNMLog(QWidget *parent = nullptr);

    QAction *MnuClear = nullptr; // "Clear"
};
