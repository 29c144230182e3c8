/*
 * Builds the wizard's navigation row, tracks whether a page is active, and hands over from one
 * page to the next. Showing a page or making its window active leads to activate(), while hiding
 * it or losing the active window leads to Form_Deactivate; active_ keeps one loss from being
 * handled twice. Esc and the close box go through the Cancel button, so they take the same path as
 * a click.
 */
#include "device/ui/wizard_page.h"

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/window_place.h"
#include "device/ui/device_ui.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"

#include <QBoxLayout>
#include <QEvent>

bool WizardPage::TuneLeftOutOfService = false;

static const RunStateReset reset_tuneLeftOutOfService([] { WizardPage::TuneLeftOutOfService = false; });

void WizardPage::CmdCancel_Click()
{
    // Not when the link is lost: nothing could be written, and what the
    // device holds is not known.
    if (TuneLeftOutOfService && gServiceMode != 3 && !form<frmMain>().m_CommPersa)
        OfferReturnToService(windowTitle());
    // Cleared even when no offer was made, so a later Cancel does not ask again about the same
    // tune.
    TuneLeftOutOfService = false;
    hide();
}

WizardPage::WizardPage(QWidget *parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Set-up Wizard")); }

void WizardPage::addNavigation(QBoxLayout *layout, bool withNext)
{
    auto *row = new QHBoxLayout;
    CmdPrev = new QPushButton(QStringLiteral("< Previous"), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    row->addStretch(1);
    row->addWidget(CmdPrev);
    if (withNext) {
        // A CmdNext that already exists is kept and only placed in the row.
        if (!CmdNext) {
            CmdNext = new QPushButton(QStringLiteral("Next >"), this);
            CmdNext->setObjectName(QStringLiteral("CmdNext"));
        }
        row->addWidget(CmdNext);
    }
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    row->addWidget(CmdCancel);
    // Buttons in a QDialog are auto-default, so Enter in a field would otherwise press one.
    for (QPushButton *b : {CmdPrev, CmdNext, CmdCancel})
        if (b)
            b->setAutoDefault(false);
    layout->addLayout(row);
    connect(CmdCancel, &QPushButton::clicked, this, deviceHandler("CmdCancel_Click", [this] { CmdCancel_Click(); }));
}

void WizardPage::reject()
{
    if (CmdCancel && CmdCancel->isEnabled())
        CmdCancel->click();
}

void WizardPage::focusNext()
{
    if (CmdNext && CmdNext->isEnabled())
        CmdNext->setFocus();
}

void WizardPage::activate()
{
    // Set before the call, so an activation event arriving during Form_Activate does not start it
    // again, and left set if it throws, so Form_Deactivate still follows.
    active_ = true;
    try {
        Form_Activate();
    } catch (...) {
        ErroreInSub(QStringLiteral("Form_Activate"));
    }
}

void WizardPage::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    activate();
}

void WizardPage::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    // Already false when the window lost activation before being hidden.
    if (active_) {
        active_ = false;
        Form_Deactivate();
    }
}

void WizardPage::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        if (!active_)
            activate();
    } else if (active_) {
        active_ = false;
        Form_Deactivate();
    }
}

void OpenWizardPage(QDialog &page, QDialog *from)
{
    // The pages share one size and place: a page opens over the one that
    // opened it.
    if (from && from != &page && from->isVisible()) {
        page.resize(from->size().expandedTo(page.minimumSizeHint()));
        placeWindow(page, from->frameGeometry().topLeft());
    } else {
        // With the main window at 100, 50 and sized 1000 by 600, the page goes to 210, 248.
        const QRect g = form<frmMain>().frameGeometry();
        placeWindow(page, QPoint(g.left() + int(0.11 * g.width()), g.top() + int(0.33 * g.height())));
    }
    // Shown before the old page is hidden, so one of them stays on screen throughout.
    page.show();
    page.raise();
    if (from && from != &page)
        from->hide();
}

bool WriteWizardValue(int16_t index, int value)
{
    const bool ok = SendCommand(132, GetParCode(index), QString::number(value), 5);
    return ok || gPortCom < 1;
}
