#include "link/ui/frm_wait.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "mainwin/run_state.h"

#include <QVBoxLayout>

FrmWait::FrmWait(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Waiting"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QVBoxLayout(this);
    lblAttivita = namedWidget<QLabel>(this, QStringLiteral("lblAttivita"));
    ProgressBarWait = namedWidget<QProgressBar>(this, QStringLiteral("ProgressBarWait"));
    ProgressBarWait->setRange(0, 100);
    ProgressBarWait->setValue(0);
    Label1 = namedWidget<QLabel>(this, QStringLiteral("Label1"));
    CmdAbort = namedWidget<QPushButton>(this, QStringLiteral("CmdAbort"), QStringLiteral("Abort"));
    layout->addWidget(lblAttivita);
    layout->addWidget(ProgressBarWait);
    layout->addWidget(Label1);
    layout->addWidget(CmdAbort, 0, Qt::AlignCenter);
    // The size of its line and bar: placed before it is first shown, the
    // window would otherwise keep the default size of a new window.
    ProgressBarWait->setMinimumWidth(300);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(CmdAbort, &QPushButton::clicked, this, &FrmWait::CmdAbort_Click);
}

void FrmWait::CmdAbort_Click()
{
    gAttDownload = false;
    gAttUpload = false;
    gAttPolling = false;
    gCmdInCorso = false;
    gRefreshInCorso = false;
    hide();
}
