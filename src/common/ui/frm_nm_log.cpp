/*
 * Adds a Clear action to the menu bar of the text log window it builds on; choosing it empties the
 * text.
 */
#include "common/ui/frm_nm_log.h"

#include "common/ui/named_widget.h"

#include <QMenuBar>

FrmNMLog::FrmNMLog(QWidget *parent) : TextLogWindow(QStringLiteral("NMLog"), 9540, 5730 + 600, parent)
{
    setObjectName(QStringLiteral("FrmNMLog"));
    MnuClear = named(menuBar()->addAction(QStringLiteral("Clear")), QStringLiteral("MnuClear"));
    connect(MnuClear, &QAction::triggered, this, [this] { ClearText(); });
}
