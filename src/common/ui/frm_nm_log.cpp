#include "common/ui/frm_nm_log.h"

#include <QMenuBar>

FrmNMLog::FrmNMLog(QWidget *parent) : TextLogWindow(QStringLiteral("NMLog"), 9540, 5730 + 600, parent)
{
    setObjectName(QStringLiteral("FrmNMLog"));
    MnuClear = menuBar()->addAction(QStringLiteral("Clear"));
    MnuClear->setObjectName(QStringLiteral("MnuClear"));
    connect(MnuClear, &QAction::triggered, this, [this] { ClearText(); });
}
