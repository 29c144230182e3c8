#include "common/ui/frm_download.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "mainwin/run_state.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

DownloadWindowHooks &downloadWindowHooks()
{
    static DownloadWindowHooks h;
    return h;
}

// Tests start without any hook installed.
static const RunStateReset reset_downloadWindowHooks([] { downloadWindowHooks() = {}; });

FrmDownload::FrmDownload(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDownload"));
    setWindowTitle(QStringLiteral("Waiting"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblAttivita = named(new QLabel(this), QStringLiteral("lblAttivita"));
    lblAttivita->setAlignment(Qt::AlignCenter);
    ProgressBarWait = named(new QProgressBar(this), QStringLiteral("ProgressBarWait"));
    ProgressBarWait->setRange(0, 100);
    ProgressBarWait->setValue(0);
    Label1 = named(new QLabel(this), QStringLiteral("Label1"));
    CmdAbort = named(new QPushButton(QStringLiteral("Abort"), this), QStringLiteral("CmdAbort"));
    CmdAbort->setAutoDefault(false);
    connect(CmdAbort, &QPushButton::clicked, this, [this] { CmdAbort_Click(); });

    auto *all = new QVBoxLayout(this);
    all->addWidget(lblAttivita);
    all->addWidget(ProgressBarWait);
    all->addWidget(Label1);
    all->addWidget(CmdAbort, 0, Qt::AlignHCenter);
    resize(twipsToPixels(5000), twipsToPixels(2000));
}

void FrmDownload::CmdAbort_Click() { gAttDownload = false; }

void FrmDownload::keyPressEvent(QKeyEvent *e)
{
    // Escape while the download runs is the Abort button; otherwise it
    // closes the window as usual.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && (running_ || pending_) &&
        CmdAbort->isEnabled()) {
        CmdAbort->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmDownload::reject()
{
    if (!running_ && !pending_)
        QDialog::reject();
}

void FrmDownload::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // Each showing runs one download: when the window becomes active, or
    // as soon as the event loop runs when the system does not activate it.
    pending_ = true;
    outcome_ = {};
    QPointer<FrmDownload> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->Form_Activate();
    });
}

bool FrmDownload::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && isVisible())
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    return QDialog::event(e);
}

void FrmDownload::Form_Activate()
{
    // A re-activation while the download runs (a message box closed) or
    // after it has run starts nothing.
    if (!pending_ || running_ || !isVisible())
        return;
    pending_ = false;
    running_ = true;
    try {
        ProgressBarWait->setValue(0);
        outcome_ = callHook(downloadWindowHooks().download);
    } catch (...) {
        ErroreInSub(QStringLiteral("FrmDownload.Form_Activate"));
    }
    running_ = false;
    hide();
}
