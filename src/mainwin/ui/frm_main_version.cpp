// Adaptation of the main window to the device family and firmware.
#include "common/ui/forms.h"
#include "common/hooks.h"
#include "device/ui/frm_table.h"
#include "graphs/ui/frm_cfg_rec.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/startup.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/features.h"
#include "params/option_texts.h"
#include "params/sw_version.h"

namespace {

// Refills a list with new items keeping the selected position. A position
// that the new list does not hold is brought to its last item (a QZ device
// followed by a QZM device with a shorter list), so the selection always
// names an item of the list.
void refillKeepingPosition(QComboBox *list, const QStringList &items)
{
    const int pos = list->currentIndex();
    list->clear();
    list->addItems(items);
    if (pos < 0)
        list->setCurrentIndex(-1);
    else
        list->setCurrentIndex(std::min(pos, int(list->count()) - 1));
}

const QStringList kPressSensQZM{
    QStringLiteral("Port B (Out1) Sensor 0bar"),          QStringLiteral("Port B (Out1) Sensor 3bar"),
    QStringLiteral("Supply Pressure Sensor 0bar"),        QStringLiteral("Supply Pressure Sensor 3bar"),
    QStringLiteral("Port A (Out2) Pressure Sensor 0bar"), QStringLiteral("Port A (Out2) Pressure Sensor 3bar"),
    QStringLiteral("Inner loop DAC 0bar")};

} // namespace

// The items of the QZ pressure-sensor calibration list (also the list the
// initialisation fills first).
const QStringList &PressSensCalibItemsQZ()
{
    static const QStringList items{
        QStringLiteral("DP Sensor 0bar"),              QStringLiteral("DP Sensor 6bar"),
        QStringLiteral("Supply Pressure Sensor 0bar"), QStringLiteral("Supply Pressure Sensor 6bar"),
        QStringLiteral("Port A Pressure Sensor 0bar"), QStringLiteral("Port A Pressure Sensor 6bar"),
        QStringLiteral("Inner loop drive DAC 0bar"),   QStringLiteral("Inner loop drive DAC 6bar")};
    return items;
}

void frmMain::SetDifferenzeVersioni()
{
    const SWVersion &v = gDeviceSWVersion;
    frmAbout &about = form<frmAbout>();

    // 1. Family block.
    switch (v.Family) {
    case FamilyQZM:
        ImagePage0_MZ->setVisible(true);
        ImagePage0_QZ->setVisible(false);
        LDEVVARNAME(4)->setText(QStringLiteral("P Out 2"));
        LDEVVARNAME(5)->setText(QStringLiteral("P Out 1"));
        refillKeepingPosition(CmbPressSensCalib, kPressSensQZM);
        about.LCfg_Param_83->setText(QStringLiteral(" QZM SW Version"));
        gTitolo = QStringLiteral("Brindle - QZM Positioner System - Farlink");
        cmdRemoteEvents->setVisible(true);
        FramePressures->setVisible(true);
        CmdTestFreq->setVisible(false);
        MnuTestFreq->setVisible(false);
        {
            // 1a. Row 5 only for actuators that have a second output.
            const bool row5 = v.ActType != 1;
            LDEVVARNAME(5)->setVisible(row5);
            TDEVVAR(5)->setVisible(row5);
            LDEVVARUI(5)->setVisible(row5);
        }
        // 1b. Controls of parameters that later firmware no longer offers.
        if (DeviceSWBuildAtLeast(2, 2, 11)) {
            for (QWidget *w : std::initializer_list<QWidget *>{
                     LabelCfg4, ShapeCfg4, CckCfg_Param(45), LCfg_Param(43), TCfg_Param(43), LCfg_Param(44),
                     TCfg_Param(44), LCfg_Param(94), TCfg_Param(94), LbDynOffMapBit, CckCfg_Param(95),
                     LabelSpoolOscill, CckCfg_Param(91)})
                w->setVisible(false);
        }
        break;
    case FamilyQZ:
        ImagePage0_MZ->setVisible(false);
        ImagePage0_QZ->setVisible(true);
        LDEVVARNAME(4)->setText(QStringLiteral(" PA"));
        LDEVVARNAME(5)->setText(QStringLiteral(" DP"));
        refillKeepingPosition(CmbPressSensCalib, PressSensCalibItemsQZ());
        about.LCfg_Param_83->setText(QStringLiteral(" QZ SW Version"));
        gTitolo = QStringLiteral("Brindle - QZ Positioner System - Farlink");
        cmdRemoteEvents->setVisible(false);
        FramePressures->setVisible(true);
        CmdTestFreq->setVisible(true);
        MnuTestFreq->setVisible(true);
        break;
    case FamilyPZ:
        ImagePage0_MZ->setVisible(false);
        ImagePage0_QZ->setVisible(false);
        LDEVVARNAME(4)->setText(QString());
        LDEVVARNAME(5)->setText(QString());
        CmbPressSensCalib->clear();
        about.LCfg_Param_83->setText(QStringLiteral(" QZ Compact SW Version"));
        gTitolo = QStringLiteral("Brindle - QZ Compact Positioner System - Farlink");
        FramePressures->setVisible(false);
        break;
    default:
        break;
    }

    // 2. The acquisition manager takes the link's rate and the long address anew.
    callHook(pendingWindowHooks().grafMngInit);

    // 3. Graph kind and valve tests.
    auto hideGrafMng = [] {
        if (formLoaded<FrmGrafMng>() && form<FrmGrafMng>().isVisible())
            form<FrmGrafMng>().hide();
    };
    if (DeviceSWAtLeast(1, 7)) {
        gTipoGrafico = 2;
        gTestAbilitati = true;
    } else {
        gTipoGrafico = 1;
        gTestAbilitati = false;
        hideGrafMng();
    }

    // 4. Option lists that depend on the firmware.
    InitCmbCfgParam(26);
    InitCmbCfgParam(79);
    InitCmbCfgParam(80);

    // 5. No version known.
    if (v.Major == -1)
        hideGrafMng();

    // 6. Digital inputs and outputs only on QZ (the interface state brings
    // the frame back as warning limits for the other families).
    FrameDigitalIO->setVisible(IsQZFamily());

    // 7. Pressure fall-back list, filled once.
    if (CmbPressureFallBack->count() == 0) {
        CmbPressureFallBack->clear();
        CmbPressureFallBack->addItems({QStringLiteral("OFF"), QStringLiteral("ON with manual recovery"),
                                       QStringLiteral("ON with automatic recovery")});
    }
    CmbPressureFallBack->setVisible(HasPressureFallBack());
    // The list's own Visible setting, whether or not the window is shown.
    LbPressureFallBack->setVisible(!CmbPressureFallBack->isHidden());

    // 8. The live trend window's curve set follows the device version.
    callHook(pendingWindowHooks().grafSetSwVersion);
}

void frmMain::SistemaInterfaccia0_100Position()
{
    if (g4mAPosition == 0 || gFailPosition == -1 || g4mAPosition == -1)
        Image0_100Position->setVisible(false);
    else if (g4mAPosition == 1)
        Image0_100Position->setVisible(true);
    // Runs on every refresh pass: the editor only follows the axis labels,
    // so the points the user is editing stay.
    if (formLoaded<FrmTable>() && form<FrmTable>().isVisible())
        form<FrmTable>().AggiornaAsseX();
}

void frmMain::FrameDigitalIO_Configuration()
{
    const bool b = IsQZFamily();
    for (QWidget *w : std::initializer_list<QWidget *>{LCfg_Param(70), LCfg_Param(71), LCfg_Param_68_69,
                                                       CmbCfg_Param(70), CmbCfg_Param(71), ShDigIn(1), ShDigIn(2),
                                                       ShDigOut(1), ShDigOut(2)})
        w->setVisible(b);
    LbDigital->setText(b ? QStringLiteral("DIGITAL INPUTS / OUTPUTS") : QStringLiteral("WARNING LIMITS CFG"));
    FrameDigitalIO->setVisible(true);
}

void frmMain::MnuStartStopRec_Click()
{
    FrmCfgRec &rec = form<FrmCfgRec>();
    rec.OptionRec = 2;
    rec.show();
    rec.raise();
    rec.activateWindow();
}
