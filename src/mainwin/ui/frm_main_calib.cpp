// The calibration page's launcher: each button prepares the calibration
// confirmation window with its question and the procedure code that the
// window writes into the device's command register when the user
// confirms; the system calibration button starts the set-up wizard.
#include "common/ui/forms.h"
#include "common/ui/window_place.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_end.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_setup_tune.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "params/sw_version.h"

namespace {

// The question is the second half of a sentence whose first half, "Are you sure you want to
// recalibrate", is set in CmdCalib_Click, so each text must read on from there. It is converted
// with fromLatin1, so it has to stay within Latin-1.
struct CalPoint {
    const char *question;
    int32_t code;
};

// Pressure-sensor points by list item, for family QZM and for the others.
const CalPoint kPressQZM[8] = {
    {"the 0bar Port B pressure calibration point ?", 0x1050}, {"the 3bar Port B pressure calibration point ?", 0x1060},
    {"the 0bar supply pressure calibration point ?", 0x1070},  {"the 3bar supply pressure calibration point ?", 0x1080},
    {"the 0bar Port A pressure calibration point ?", 0x1090},  {"the 3bar Port A pressure calibration point ?", 0x10A0},
    {"the 0bar Inner loop drive DAC point ?", 0x10B0},         {"the 3bar Inner loop drive DAC point ?", 0x10C0},
};
// Same eight codes in the same order as kPressQZM; the texts alone differ. The position in the
// table is the current index of CmbPressSensCalib, so both tables have to follow the order of that
// list.
const CalPoint kPressOther[8] = {
    {"the 0bar differential pressure calibration point ?", 0x1050},
    {"the 6bar differential pressure calibration point ?", 0x1060},
    {"the 0bar supply pressure calibration point ?", 0x1070},
    {"the 6bar supply pressure calibration point ?", 0x1080},
    {"the 0bar Port A pressure calibration point ?", 0x1090},
    {"the 6bar Port A pressure calibration point ?", 0x10A0},
    {"the 0bar Inner loop drive DAC point ?", 0x10B0},
    {"the 6bar Inner loop drive DAC point ?", 0x10C0},
};
// Indexed by the current item of CmbLCLimsCalib: item 0 gives 0x1010 and item 1 gives 0x1020.
const CalPoint kLoopCurrent[2] = {{"the 4mA ?", 0x1010}, {"the 20mA ?", 0x1020}};

// Puts the wizard's pages into their starting state, gives them a common size and shows the first
// one. All resets come before show(), so nothing left from an earlier run is visible or acted
// upon.
void startWizard(frmMain &m)
{
    form<FrmSetupIni>().DatiModificati = false;
    form<FrmSetupActSize>().DatiModificati = false;
    form<FrmSetupActType>().DatiModificati = false;
    form<FrmSetupBoostType>().DatiModificati = false;
    auto &press = form<FrmSetupNSupplyPress>();
    press.DatiModificati = false;
    press.FormDaSaltare = true;

    auto &tune = form<FrmSetupTune>();
    tune.PictureExc->setVisible(false);
    InitProgBarSetupTune();
    SetTuningOk(true);
    WizardPage::TuneLeftOutOfService = false;
    tune.TxtSetupTuneError->clear();
    // The option array may lack element 0, so it is looked up before it is used.
    if (tune.OptSetupTune.exists(0))
        tune.OptSetupTune(0)->setChecked(true);

    // The eight pages share one size: that of the largest.
    QWidget *pages[] = {&form<FrmSetupIni>(),        &form<FrmSetupPosSens>(),   &form<FrmSetupActType>(),
                        &form<FrmSetupActSize>(),    &form<FrmSetupBoostType>(), &form<FrmSetupNSupplyPress>(),
                        &form<FrmSetupTune>(),       &form<FrmSetupEnd>()};
    // A default QSize is -1 by -1, so the first page's hint replaces it. Width and height grow
    // separately: hints of 400x300 and 350x380 give 400x380, a size that neither page asked for.
    QSize size;
    for (QWidget *p : pages)
        size = size.expandedTo(p->sizeHint()).expandedTo(p->minimumSizeHint());
    // A second pass is needed because the common size is known only after the last page has been
    // measured.
    for (QWidget *p : pages)
        p->resize(size);

    auto &ini = form<FrmSetupIni>();
    // The first page is placed relative to the main window with its frame, and int() drops the
    // fractions. For a frame at (100, 50) of 1005x610 the offsets are 110 and 201, so the page
    // goes to (210, 251).
    const QRect g = m.frameGeometry();
    placeWindow(ini, QPoint(g.left() + int(0.11 * g.width()), g.top() + int(0.33 * g.height())));
    ini.show();
    ini.raise();
}

} // namespace

// Index 1 leaves for the wizard. Indexes 2 to 5 look up a CalPoint, and the confirmation window
// appears only if one was found. With no list item selected, or with another index, the click
// shows nothing.
void frmMain::CmdCalib_Click(int16_t Index)
{
    auto &alert = form<FrmAlertCal>();
    alert.NumAlertCal = Index;
    // -1 stands for "no code" and is tested at the end. It is set on every click so that the code
    // of an earlier question cannot be taken for this one.
    alert.DataAlertCal = -1;
    alert.Opener =
        AskedOpenerControl(CmdCalib.exists(Index) ? CmdCalib(Index) : nullptr, QStringLiteral("The calibration"));
    alert.LbCalibration1->setText(QStringLiteral("Are you sure you want to recalibrate"));
    alert.LbCalibration2->clear();
    alert.LbWarning->clear();

    // Points into tables with static storage, so it stays valid after the case block that set it.
    const CalPoint *point = nullptr;
    switch (Index) {
    case 1:
        startWizard(*this);
        return;
    case 2: {
        // currentIndex() is -1 when nothing is selected. The upper limit keeps a longer list from
        // reading past the table.
        const int item = CmbLCLimsCalib->currentIndex();
        if (item >= 0 && item < 2)
            point = &kLoopCurrent[item];
        break;
    }
    case 3: {
        // This is the one case with a warning; the others keep the label cleared above.
        alert.LbWarning->setText(QStringLiteral("Overrides factory configuration, not recommended"));
        const int item = CmbPressSensCalib->currentIndex();
        // Item 1 asks for the 3bar Port B point when Family is 1 and for the 6bar differential
        // point otherwise; the code is 0x1060 in both cases.
        if (item >= 0 && item < 8)
            point = gDeviceSWVersion.Family == 1 ? &kPressQZM[item] : &kPressOther[item];
        break;
    }
    case 4: {
        // Static because its address is used after this block has ended; an automatic variable
        // would be gone by then.
        static const CalPoint dac4{"ANALOGOP_DAC_4MA ?", 0x10F0};
        point = &dac4;
        break;
    }
    case 5: {
        static const CalPoint dac20{"ANALOGOP_DAC_20MA ?", 0x1100};
        point = &dac20;
        break;
    }
    default:
        break;
    }
    if (point) {
        alert.LbCalibration2->setText(QString::fromLatin1(point->question));
        alert.DataAlertCal = point->code;
    }
    if (alert.DataAlertCal >= 0) {
        alert.CmdCalibration->setText(QStringLiteral("Start Calibration"));
        alert.show();
        alert.raise();
    }
}

void frmMain::CmdRestore_Click()
{
    // FrmAlertAct serves two commands, and NumAlertAct tells them apart: 3 here, 2 for the
    // position sensor adjustment. The number and the opener are set before the window is shown.
    auto &alert = form<FrmAlertAct>();
    alert.NumAlertAct = 3;
    alert.Opener = AskedOpenerControl(CmdRestore, QStringLiteral("Restoring the factory settings"));
    alert.show();
    alert.raise();
}

void frmMain::CmdPosSensorAdjust_Click()
{
    auto &alert = form<FrmAlertAct>();
    alert.NumAlertAct = 2;
    alert.Opener = AskedOpenerControl(CmdPosSensorAdjust, QStringLiteral("The position sensor adjustment"));
    alert.show();
    alert.raise();
}
