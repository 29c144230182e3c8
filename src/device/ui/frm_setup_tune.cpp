/*
 * Starts a self tune, follows it and handles loss of the link while it runs. The selected option
 * becomes a command code that CmdStart_Click passes to a confirmation window; this page does not
 * send the start itself. gAttSetupTune tells whether a run is being followed, and LinkLost whether
 * the device has stopped answering during it. Together they decide if Cancel may leave the page.
 * The link events arrive through the refresh hooks, which InstallSetupTuneFollow must set
 * beforehand.
 */
#include "device/ui/frm_setup_tune.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "mainwin/cls_refresh.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "params/sw_version.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

FrmSetupTune::FrmSetupTune(QWidget *parent) : WizardPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    LabelTipoCalib = namedWidget<QLabel>(this, QStringLiteral("LabelTipoCalib"), QStringLiteral("Self Tune"));
    // Works on a copy of the label's font, so the weight changes and the rest stays.
    QFont bold = LabelTipoCalib->font();
    bold.setBold(true);
    LabelTipoCalib->setFont(bold);
    layout->addWidget(LabelTipoCalib);
    group_ = new QButtonGroup(this);
    const QString options[3] = {QStringLiteral("Control parameters and stroke"), QStringLiteral("Only stroke"),
                                QStringLiteral("Only control parameters")};
    for (int i = 0; i < 3; ++i) {
        auto *opt = namedElement(OptSetupTune, this, QStringLiteral("OptSetupTune"), i, options[i]);
        group_->addButton(opt, i);
        layout->addWidget(opt);
    }
    // Option 0 is selected before the toggled signals are connected, so no handler runs while the
    // page is still being built.
    OptSetupTune(0)->setChecked(true);
    CkFastCal = namedWidget<QCheckBox>(this, QStringLiteral("CkFastCal"), QStringLiteral("Fast Calibration"));
    CkFastCal->setChecked(true);
    layout->addWidget(CkFastCal);
    for (int i = 0; i < 3; ++i)
        connect(OptSetupTune(i), &QRadioButton::toggled, this, [this](bool on) {
            // Switching options toggles two buttons; reacting to the one going on updates the
            // check box once per change.
            if (on)
                deviceHandler("OptSetupTune_Click", [this] { SetFastCalibrationEnabling(); })();
        });

    auto *progress = new QHBoxLayout;
    ProgBarSetupTune = namedWidget<QProgressBar>(this, QStringLiteral("ProgBarSetupTune"));
    // With 1000 steps from 0% to 100%, one step is a tenth of a percent: 505 stands for 50.5%.
    ProgBarSetupTune->setRange(0, 1000);
    ProgBarSetupTune->setValue(0);
    ProgBarSetupTune->setTextVisible(false);
    progress->addWidget(namedWidget<QLabel>(this, QStringLiteral("LbMin"), QStringLiteral("0%")));
    progress->addWidget(ProgBarSetupTune, 1);
    progress->addWidget(namedWidget<QLabel>(this, QStringLiteral("LbMax"), QStringLiteral("100%")));
    layout->addLayout(progress);

    auto *error = new QHBoxLayout;
    PictureExc = namedWidget<QLabel>(this, QStringLiteral("PictureExc"));
    PictureExc->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxCritical));
    PictureExc->hide();
    TxtSetupTuneError = namedWidget<QPlainTextEdit>(this, QStringLiteral("TxtSetupTuneError"));
    TxtSetupTuneError->setReadOnly(true);
    TxtSetupTuneError->setMaximumHeight(60);
    error->addWidget(PictureExc);
    error->addWidget(TxtSetupTuneError, 1);
    layout->addLayout(error);

    auto *run = new QHBoxLayout;
    CmdStart = namedWidget<QPushButton>(this, QStringLiteral("CmdStart"), QStringLiteral("Start"));
    CmdAbort = namedWidget<QPushButton>(this, QStringLiteral("CmdAbort"), QStringLiteral("ABORT"));
    // There is nothing to abort before a run has started.
    CmdAbort->setEnabled(false);
    for (QPushButton *b : {CmdStart, CmdAbort}) {
        b->setAutoDefault(false);
        run->addWidget(b);
    }
    run->addStretch();
    layout->addLayout(run);
    addNavigation(layout, false);
    connect(CmdStart, &QPushButton::clicked, this, deviceHandler("CmdStart_Click", [this] { CmdStart_Click(); }));
    connect(CmdAbort, &QPushButton::clicked, this, deviceHandler("CmdAbort_Click", [this] { CmdAbort_Click(); }));
    connect(CmdPrev, &QPushButton::clicked, this, deviceHandler("CmdPrev_Click", [this] { CmdPrev_Click(); }));
}

// Fits the fast calibration box to the device family and the selected option. It is visible for
// FamilyQZM alone, cleared for FamilyQZ so that a hidden tick cannot select the fast code, and
// enabled just with option 0, the one kind of tune that has a fast variant.
void FrmSetupTune::SetFastCalibrationEnabling()
{
    const int family = gDeviceSWVersion.Family;
    CkFastCal->setVisible(family == FamilyQZM);
    if (family == FamilyQZ)
        CkFastCal->setChecked(false);
    const bool enabled = OptSetupTune(0)->isChecked();
    CkFastCal->setEnabled(enabled);
    QPalette p = CkFastCal->palette();
    // The text colour is set by hand to go with the enabled state: black or grey.
    p.setColor(QPalette::WindowText, enabled ? QColor(0, 0, 0) : QColor(130, 130, 130));
    CkFastCal->setPalette(p);
}

// Names the option selected at the moment of the call. The texts end in a space because callers
// append to them: "the Self Tune " plus "?" in the question, for example.
QString FrmSetupTune::KindName() const
{
    if (OptSetupTune(0)->isChecked())
        return QStringLiteral("Self Tune ");
    if (OptSetupTune(1)->isChecked())
        return QStringLiteral("Self Tune (Only stroke) ");
    if (OptSetupTune(2)->isChecked())
        return QStringLiteral("Self Tune (Only control parameters) ");
    return QString();
}

void FrmSetupTune::CmdStart_Click()
{
    FrmAlertCal &a = form<FrmAlertCal>();
    // The alert form outlives one use, so a code left from an earlier start is cleared before the
    // new one is worked out.
    a.DataAlertCal = -1;
    int32_t code = -1;
    // Maps the selection to a command: option 0 gives 8256 with fast calibration enabled and
    // ticked, otherwise 8192; option 1 gives 8208; option 2 gives 8240, but needs device software
    // 1.3 or later. On older software the code stays -1.
    if (OptSetupTune(0)->isChecked())
        code = CkFastCal->isEnabled() && CkFastCal->isChecked() ? 8256 : 8192;
    else if (OptSetupTune(1)->isChecked())
        code = 8208;
    else if (OptSetupTune(2)->isChecked() && DeviceSWAtLeast(1, 3))
        code = 8240;
    const QString name = KindName();
    LabelTipoCalib->setText(name);
    // No valid code means no confirmation window. The heading has already taken the name of the
    // selected kind by then.
    if (code < 0)
        return;
    a.DataAlertCal = code;
    a.NumAlertCal = 1;
    // The trailing space of the name is trimmed here because nothing is appended to it.
    a.Opener = AskedOpenerControl(CmdStart, QStringLiteral("The ") + name.trimmed());
    a.LbCalibration1->setText(QStringLiteral("Are you sure you want to start"));
    a.LbCalibration2->setText(QStringLiteral("the ") + name + QStringLiteral("?"));
    a.LbWarning->setText(QStringLiteral("Warning: Valve will move !"));
    a.CmdCalibration->setText(QStringLiteral("Start Calibration"));
    a.show();
    a.raise();
}

// Requests the abort by writing 0 to the command register. Success changes nothing on the page,
// because the end of the run is handled when the device reports it; the lines below deal with a
// refused request.
void FrmSetupTune::CmdAbort_Click()
{
    if (WriteCommandRegister(0))
        return; // the device ends the run and reports its result
    // The device did not take the abort and may still be tuning: the run
    // stays followed (ABORT stays usable) until the device reports its end,
    // and the page says so.
    PictureExc->show();
    TxtSetupTuneError->setPlainText(KindName() + QStringLiteral("abort not confirmed: ") + gCrLf +
                                    QStringLiteral("the positioner may still be tuning; press ABORT again."));
}

// Called through the refresh hook when the device stops answering. Enabling Cancel matters as much
// as the message: without an answer no end of the run can arrive, so the user needs a way to stop
// following it.
void FrmSetupTune::SetupTuneLinkLost(const QString &text)
{
    LinkLost = true;
    TxtSetupTuneError->setPlainText(text);
    PictureExc->show();
    CmdCancel->setEnabled(true);
}

void FrmSetupTune::SetupTuneLinkBack()
{
    // Without a recorded loss there is nothing to undo, and an error text from another cause, such
    // as an unconfirmed abort, stays on the page.
    if (!LinkLost)
        return;
    LinkLost = false;
    TxtSetupTuneError->clear();
    PictureExc->hide();
    // Cancel is locked again if the tune is still being followed and stays usable if it has ended.
    CmdCancel->setEnabled(!gAttSetupTune);
}

// Refuses to leave while a followed run still has its link. With the link lost the user must
// confirm first, and the run is closed as not followed before the base class cancels the page.
// With no run active the base class acts directly.
void FrmSetupTune::CmdCancel_Click()
{
    if (gAttSetupTune) {
        if (!LinkLost)
            return;
        if (MsgBoxMessage(QStringLiteral("The positioner does not answer: whether its self tune still runs, and "
                                         "where the valve stands, is not known.") +
                              gCrLf + QStringLiteral("Stop following the self tune?"),
                          vbYesNo, windowTitle()) != vbYes)
            return;
        // This ends the following on the PC side; no abort is sent from here, and the valve may
        // still be moving.
        EndSetupTune(SelfTuneEnd::interrupted(SelfTuneEnd::Why::NotFollowed));
    }
    WizardPage::CmdCancel_Click();
}

void InstallSetupTuneFollow()
{
    // The page is looked up when a hook fires, so the hooks hold no pointer to it that could go
    // stale.
    RefreshHooks &h = refreshHooks();
    h.setupTuneLinkLost = [](const QString &text) { form<FrmSetupTune>().SetupTuneLinkLost(text); };
    h.setupTuneLinkBack = [] { form<FrmSetupTune>().SetupTuneLinkBack(); };
}

void FrmSetupTune::Form_Activate()
{
    // Opening the page never starts a tune; it takes up the activity again for a run already
    // marked as followed.
    if (gAttSetupTune)
        StartActivity(ActSelfTune);
    RefreshInterface();
    // Tested after the refresh, so that the focus goes by the button's updated state.
    if (CmdStart->isEnabled())
        CmdStart->setFocus();
}

void FrmSetupTune::CmdPrev_Click()
{
    // Mirrors the choice made when leaving the booster page, so Back does not land on a pressure
    // page that was skipped on the way in.
    if (form<FrmSetupNSupplyPress>().FormDaSaltare)
        OpenWizardPage(form<FrmSetupBoostType>(), this);
    else
        OpenWizardPage(form<FrmSetupNSupplyPress>(), this);
}
