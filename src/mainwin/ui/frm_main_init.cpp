// The main window's initialisation: everything that must be in place
// before the window is first shown, in one fixed order.
#include "common/app_paths.h"
#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/window_place.h"
#include "common/vb.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "mainwin/passwords.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_preparing.h"
#include "mainwin/ui/startup.h"
#include "mainwin/ui/ui_state.h"
#include "params/cal_messages.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/text_helpers_ui.h"
#include "params/ui/value_stores.h"
#include "platform/nm_conv.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

const QStringList &PressSensCalibItemsQZ(); // frm_main_version.cpp

namespace {

// A stored list index: the tolerant number reader, 0 when it is outside
// 0..count-1.
int16_t storedIndex(const QString &section, const QString &key, int count)
{
    const QString text = appSettings()->value(section + QLatin1Char('/') + key, QStringLiteral("0")).toString();
    const double v = tryValWithDot(text).value_or(-1);
    if (!(v >= 0 && v <= count - 1))
        return 0;
    return int16_t(v);
}

// Fills a list anew (a second start-up pass must not add the items twice).
void fill(QComboBox *list, const QStringList &items)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
}

// The window at the top of the area the panels leave free, a third of
// the free width to the left, title bar included.
void placeAtStart(frmMain &w)
{
    w.resize(w.width(), twipsToPixels(11120));
    const QRect area = availableAreaAt(QPoint());
    const int frameWidth = w.width() + windowFrameMargins(w).left() + windowFrameMargins(w).right();
    const int left = (area.width() - frameWidth) / 3;
    placeWindow(w, QPoint(area.left() + std::max(0, left), area.top()));
}

// The conversion library's version in the About window, "0.000" with a
// trailing 0 dropped; false when the library does not answer.
bool showLibraryVersion()
{
    try {
        QString text = FormatPunto(QString::number(double(getNmDLLVersion())), QStringLiteral("0.000"));
        if (text.endsWith(u'0'))
            text = text.left(4);
        form<frmAbout>().txtNMlibVersion->setText(text);
        return true;
    } catch (...) {
        return false;
    }
}

// The stored link mode and measuring units, each chosen again and stored
// back; what the store could not keep of those writes (empty: all kept).
QString restoreStoredChoices(frmMain &w)
{
    // The stored mode is read before the list is filled, since filling
    // selects the first item.
    const int16_t mode = storedIndex(QStringLiteral("HART"), QStringLiteral("SendReceiveMode"), 2);
    fill(w.CmbHARTMode, {QStringLiteral("Time Management"), QStringLiteral("Time Management (Performance)")});
    w.CmbHARTMode->setCurrentIndex(mode);
    QString unsaved = saveSettings({{QStringLiteral("HART/SendReceiveMode"), QString::number(mode)}});
    const int16_t units = storedIndex(QStringLiteral("Config"), QStringLiteral("MeasUnits"), 2);
    const QString why = w.MnuSistemaMisura_Click(units);
    if (unsaved.isEmpty())
        unsaved = why;
    return unsaved;
}

// A store that could not be written, and a password left in clear because
// of it, are said at once, in one message (a second would replace the
// first on the screen).
void reportStoreAndPasswords(const QString &unsaved)
{
    QStringList report;
    if (!unsaved.isEmpty())
        report << QStringLiteral("The settings could not be saved; what is chosen in this run lasts only until "
                                 "the program ends.") +
                      gCrLf + unsaved;
    if (const QString problem = CaricaPassword(); !problem.isEmpty())
        report << problem;
    if (!report.isEmpty())
        SegnalaErrore(report.join(gCrLf), vbExclamation, gTitolo, false, false, true);
}

// The calibration lists and the configuration lists with their items.
void fillLists(frmMain &w)
{
    fill(w.CmbLCLimsCalib, {QStringLiteral("Loop Current ADC 4mA"), QStringLiteral("Loop Current ADC 20mA")});
    w.CmbLCLimsCalib->setCurrentIndex(0);
    fill(w.CmbPressSensCalib, PressSensCalibItemsQZ());
    w.CmbPressSensCalib->setCurrentIndex(0);
    for (int16_t i : {18, 26, 48, 67, 70, 71, 79, 80})
        InitCmbCfgParam(i);
    InitOptCfgPar(81);
    InitOptCfgPar(85);
}

// No device's values shown yet: bars, sliders, curve, options and the
// position sensor limits at their starting values.
void clearDeviceValues(frmMain &w)
{
    InitProgBarActPos();
    InitProgBarReqPos();
    InitProgBarSetupTune();
    InitSliderPosADC(w);
    InitSliderPosADC(form<FrmSetupPosSens>());
    ClearAutoConfigResult();
    ClearUserCurve();
    InitCfgPar68_69();
    ClearOptCfgPar(81);
    ClearNSupplyPress();
    InitActSizeSlider();
    ClearOptCfgPar(85);
    SetCmdPollStato(true);
    ShowColdStart(false);
    SetParamCache(75, 0);
    SetParamCache(76, 0);
    SetStatoInterfaccia(4, gPasswordLevel);
    w.FrameTravCtrl->hide();
    // Through the menu's action, as the user-interface state enables it: a
    // disabled menu widget would never open under an enabled title.
    w.MnuDataRec->menuAction()->setEnabled(false);
    w.MnuDataRec->menuAction()->setVisible(false);
    for (QWidget *p : {static_cast<QWidget *>(&w), static_cast<QWidget *>(&form<FrmSetupPosSens>())}) {
        SetLimitPosADC(*p, 0, 0);
        SetLimitPosADC(*p, 1, 4095);
        SetValidLimitPosADC(*p, 0, 100);
        SetValidLimitPosADC(*p, 1, 4000);
    }
}

} // namespace

void frmMain::Inizializza()
{
    // Error exit: the window hidden, the message in the system box, the
    // exit activity started; the remaining steps are not run.
    auto errorExit = [this](const QString &message) {
        try {
            hide();
        } catch (...) {
        }
        MsgBoxApi(message, 48, gTitolo);
        StartActivity(ActExit);
    };

    // 1.
    form<frmPreparing>().show();
    // 2.
    setWindowIcon(QIcon(QStringLiteral(":/mainwin/stdform.png")));
    CmdCalibration->setIcon(QIcon(QStringLiteral(":/mainwin/calib.png")));
    // 3.
    bAutoRefresh = true;
    // The device clock shows again only when this device answers its read.
    if (auto *clock = findChild<QWidget *>(QStringLiteral("FraClock")))
        clock->setVisible(false);
    // 4.
    txtPollingAddress->setText(QString::number(gPolAdr));
    // 5.
    TimeTMOutComm->setInterval(gModCom == 1 ? 4000 : 1000);
    // 6.
    gOnError = true;
    // 7. The quick-exit labels share their fields' grid cells, so they lie
    // exactly over them whatever the window's size.
    LabelQuickExit0->setGeometry(TQuickExit0->geometry());
    LabelQuickExit100->setGeometry(TQuickExit100->geometry());
    // 8. The ini file was read by the start-up, before its first dialog.
    // 9.
    placeAtStart(*this);
    // 10.
    SetTFailPositionText(-1);
    SetT4mAPositionText(-1);
    // 11.
    Image0_100Position->setPixmap(QPixmap(QStringLiteral(":/mainwin/pericolo.png")));
    SistemaInterfaccia0_100Position();
    // 12. - 14.
    gFileLog = QDir(programFolder()).filePath(QStringLiteral("NMQZ.log"));
    gServiceMode = 255;
    // 15.
    gDebugMode = gCommandLine() == QStringLiteral("RV");
    if (gDebugMode)
        CmdShowLog->setVisible(true);
    CmdDebugHart->setVisible(gDebugMode);
    gLogDownload = false;
    // 16.
    StartActivity(ActInit);
    // 17.
    gStoricoAttivo = false;
    // 18.
    if (ImgCmdDiag.exists(0))
        CmdDiag->setIcon(QIcon(ImgCmdDiag(0)->pixmap()));
    // 19.
    ShowToolSWVersion();
    CheckSWCompatibility(false);
    // 20.
    if (!showLibraryVersion()) {
        errorExit(QStringLiteral("WRONG Farlink library version (nmlib.dll)."));
        return;
    }
    // 21.
    gPasswordLevel = 0;
    // 22.
    if (gModCom != 0 && gModCom != 1) {
        errorExit(QStringLiteral("WRONG Farlink communication mode."));
        return;
    }
    // 23. - 25.
    const QString unsaved = restoreStoredChoices(*this);
    // 26.
    InitDevVarDisplay();
    ClearElabVar();
    // 27.
    reportStoreAndPasswords(unsaved);
    // 28.
    ReleaseRefreshList();
    // 29. A system that refuses the raised priority leaves it as it is.
    try {
        SetRealTimePriority();
    } catch (...) {
    }
    // 30.
    gStatoConfigurazione = 0;
    // 31.
    AggiornaCaption();
    // 32. - 33.
    fillLists(*this);
    // 34. - 39.
    clearDeviceValues(*this);
    // 40.
    StopActivity(ActInit);
    // 41.
    SetDifferenzeVersioni();
    // 42.
    RefreshAllVariabili();
}
