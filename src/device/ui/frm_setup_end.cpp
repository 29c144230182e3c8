/*
 * Closes the wizard with a single action, Finish, which stores the settings and then sets the
 * service mode through parameter 18. The order matters: the mode is written after the store has
 * been accepted, so a refused store leaves the page open for another try.
 */
#include "device/ui/frm_setup_end.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "device/ui/device_ui.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/par_table.h"

#include <QVBoxLayout>

FrmSetupEnd::FrmSetupEnd(QWidget *parent) : WizardPage(parent)
{
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The Set-up Wizard is now complete."), this));
    layout->addWidget(new QLabel(QStringLiteral("Click Finish to exit the Set-up Wizard."), this));
    LabelTipoTune = namedWidget<QLabel>(this, QStringLiteral("LabelTipoTune"), QStringLiteral("Self Tune completed."));
    layout->addWidget(LabelTipoTune);
    CckInService = namedWidget<QCheckBox>(this, QStringLiteral("CckInService"),
                                          QStringLiteral("Return positioner to INSERVICE"));
    // Checked by default, so a plain Finish sends mode 3.
    CckInService->setChecked(true);
    layout->addWidget(CckInService);
    layout->addStretch();
    CmdFinish = namedWidget<QPushButton>(this, QStringLiteral("CmdFinish"), QStringLiteral("Finish"));
    CmdFinish->setAutoDefault(false);
    layout->addWidget(CmdFinish, 0, Qt::AlignRight);
    addNavigation(layout, false);
    connect(CmdFinish, &QPushButton::clicked, this, deviceHandler("CmdFinish_Click", [this] { CmdFinish_Click(); }));
}

void FrmSetupEnd::Form_Activate()
{
    // With these two disabled, the page's own buttons leave Finish as the way out.
    CmdPrev->setEnabled(false);
    CmdCancel->setEnabled(false);
    CmdFinish->setFocus();
}

void FrmSetupEnd::CmdFinish_Click()
{
    // A failed store stops here just when a port is in use; with gPortCom below 1 the page can
    // still be finished.
    if (!WriteCommandRegister(12304) && gPortCom >= 1)
        return;
    // The check box picks the mode text: checked sends 3, unchecked sends 4.
    SendCommand(132, GetParCode(18), CckInService->isChecked() ? QStringLiteral("3") : QStringLiteral("4"), 5);
    TuneLeftOutOfService = false;
    // Kept as the last step, since this code runs from a click on a button that belongs to the
    // page being unloaded.
    unloadFormLater<FrmSetupEnd>();
}
