/*
 * Shows where the position sensor stands between its limits and offers a manual adjustment. The
 * page changes no parameter itself, so Next and Back simply open the neighbouring pages. On
 * activation it fills gaps in the main window's parameter fields rather than keeping its own copy.
 * The readings, slider and markers are built here with neutral contents and are moved by helpers
 * outside the page.
 */
#include "device/ui/frm_setup_pos_sens.h"

#include "common/ui/named_widget.h"
#include "common/vb.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_ini.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"

#include <QVBoxLayout>

#include <QGridLayout>
#include <QLabel>

FrmSetupPosSens::FrmSetupPosSens(QWidget *parent) : WizardPage(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Set up Position Sensor"), this));
    auto *layout = new QGridLayout;
    outer->addLayout(layout);
    TCurrPosADCReading = namedWidget<QLineEdit>(this, QStringLiteral("TCurrPosADCReading"));
    TCurrPosADCReading->setReadOnly(true);
    layout->addWidget(new QLabel(QStringLiteral("  Actual sensor pos. reading"), this), 0, 0);
    layout->addWidget(TCurrPosADCReading, 0, 1);
    const QString limitCaptions[2] = {QStringLiteral(" Sensor pos. lower limit"),
                                      QStringLiteral(" Sensor pos. upper limit")};
    // Index 0 is the lower limit and 1 the upper; the caption array and the grid rows (1 and 2)
    // follow the same order.
    for (int i = 0; i < 2; ++i) {
        auto *t = namedElement(TCurrPosADCLimits, this, QStringLiteral("TCurrPosADCLimits"), i);
        t->setReadOnly(true);
        layout->addWidget(new QLabel(limitCaptions[i], this), 1 + i, 0);
        layout->addWidget(t, 1 + i, 1);
        layout->addWidget(new QLabel(QStringLiteral("MIN 100 MAX 4000"), this), 1 + i, 2);
    }

    SliderPosADC = namedWidget<QSlider>(this, QStringLiteral("SliderPosADC"), Qt::Horizontal);
    // 0 to 4095 is the span of a 12-bit reading, wider than the 100 to 4000 quoted beside the
    // limits.
    SliderPosADC->setRange(0, 4095);
    layout->addWidget(SliderPosADC, 3, 0, 1, 3);

    // The bar: markers are children placed by x position.
    PicturePosADC = namedWidget<QFrame>(this, QStringLiteral("PicturePosADC"));
    PicturePosADC->setFrameShape(QFrame::Box);
    // Matches the 16 pixel height of the markers, so they are not cut off.
    PicturePosADC->setMinimumHeight(16);
    for (int i = 0; i < 2; ++i) {
        // The markers are children of the bar but not in a layout, so a position given to them
        // stays put. They start at x = 0 until someone moves them.
        auto *lim = namedElement(PictureLimitPosADC, PicturePosADC, QStringLiteral("PictureLimitPosADC"), i);
        lim->setFrameShape(QFrame::VLine);
        lim->setGeometry(0, 0, 3, 16);
        auto *valid = namedElement(PictureValidLimitPosADC, PicturePosADC,
                                   QStringLiteral("PictureValidLimitPosADC"), i);
        valid->setFrameShape(QFrame::VLine);
        // The sunken shadow tells the valid-range markers from the limit markers, which have the
        // same shape and size.
        valid->setFrameShadow(QFrame::Sunken);
        valid->setGeometry(0, 0, 3, 16);
    }
    layout->addWidget(PicturePosADC, 4, 0, 1, 3);

    CmdPosSensorAdjust = namedWidget<QPushButton>(this, QStringLiteral("CmdPosSensorAdjust"),
                                                  QStringLiteral("Position Sensor Adjustment"));
    layout->addWidget(CmdPosSensorAdjust, 5, 0);
    LabelInfo = namedWidget<QLabel>(this, QStringLiteral("LabelInfo"), QStringLiteral("Click next to continue."));
    outer->addStretch();
    outer->addWidget(LabelInfo);
    addNavigation(outer, true);
    connect(CmdPosSensorAdjust, &QPushButton::clicked, this,
            deviceHandler("CmdPosSensorAdjust_Click", [this] { CmdPosSensorAdjust_Click(); }));
    connect(CmdNext, &QPushButton::clicked, this, deviceHandler("CmdNext_Click", [this] { CmdNext_Click(); }));
    connect(CmdPrev, &QPushButton::clicked, this, deviceHandler("CmdPrev_Click", [this] { CmdPrev_Click(); }));
}

void FrmSetupPosSens::Form_Activate()
{
    if (gStatoConfigurazione == 0) {
        frmMain &m = form<frmMain>();
        // The main window's fields act as the cache: a parameter whose field already holds a
        // number is not read again. If 7 is there and 8 and 35 are blank, two commands go out.
        for (int16_t i : {7, 8, 35}) {
            if (IsNumeric(m.TCfg_Param(i)->text()))
                continue;
            // The first failure ends the loop, so a silent device is not asked for the remaining
            // parameters too.
            if (!SendCommand(131, GetParCode(i), QString(), 5))
                break;
        }
    }
    focusNext();
}

void FrmSetupPosSens::CmdPosSensorAdjust_Click()
{
    // The alert form is a shared instance, so the action number, opener and placement are set
    // before it is shown. The adjustment does not start here; show() returns at once and the alert
    // carries on from there.
    FrmAlertAct &a = form<FrmAlertAct>();
    a.NumAlertAct = 2;
    // Hands over the button together with a name for the action.
    a.Opener = AskedOpenerControl(CmdPosSensorAdjust, QStringLiteral("The position sensor adjustment"));
    a.PlaceFrom = this;
    a.PlaceX = 0.65;
    a.PlaceY = 0.24;
    a.show();
    a.raise();
}

void FrmSetupPosSens::CmdNext_Click() { OpenWizardPage(form<FrmSetupActSize>(), this); }

void FrmSetupPosSens::CmdPrev_Click() { OpenWizardPage(form<FrmSetupIni>(), this); }
