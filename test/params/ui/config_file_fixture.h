// Fixture of the configuration file and report tests: the parameter
// windows installed, a QZ device with firmware 2.4 and a single-effect
// actuator, and the windows filled the way a configuration download fills
// them (each value in its field's display form).
#pragma once

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_board_type.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/text_helpers_ui.h"
#include "params/ui/value_stores.h"
#include "params_ui_fixture.h"

#include <QFile>

class ConfigFileTest : public ParamsUiTest {
protected:
    void SetUp() override
    {
        ParamsUiTest::SetUp();
        setDevice(QStringLiteral("QZ_2.4.000"), 1);
        initLists();
    }

    static void setDevice(const QString &version, int32_t actType)
    {
        QString t = version;
        ConvertStringSWVersion(t, gDeviceSWVersion);
        gDeviceSWVersion.ActType = actType;
    }

    // What the main window's initialisation does to the lists and stores.
    static void initLists()
    {
        for (int16_t n : {18, 26, 48, 67, 70, 71, 79, 80})
            InitCmbCfgParam(n);
        frmMain &m = form<frmMain>();
        if (m.CmbPressureFallBack->count() == 0)
            m.CmbPressureFallBack->addItems({QStringLiteral("Fall back off"), QStringLiteral("Fall back to 0 %"),
                                             QStringLiteral("Fall back to 100 %")});
        ClearUserCurve();
        InitCfgPar68_69();
        InitActSizeSlider();
    }

    // The windows as a download leaves them: numbers in each parameter's
    // display format, lists, options, stores and calibration values.
    static void fillLikeDownload()
    {
        frmMain &m = form<frmMain>();
        for (int16_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 31, 32, 33, 34, 40, 41, 42, 43, 44,
                          46, 75, 76, 77, 78})
            m.TCfg_Param(n)->setText(Format(n * 1.5 + 0.25, GetParFormat(n)));
        m.TDeadBand->setText(Format(0.5, QStringLiteral("0.00")));
        m.TCfg_Param(94)->setText(QStringLiteral("25"));
        m.TCfg_Param(49)->setText(QStringLiteral("1193046"));
        for (int16_t n : {2, 3, 23, 25, 91})
            m.CckCfg_Param(n)->setCheckState(Qt::Checked);
        m.CckCfg_Param(95)->setCheckState(Qt::Checked);
        SetData_CmbCfg_Param(26, 3);
        SetData_CmbCfg_Param(48, 1);
        SetData_CmbCfg_Param(67, 1);
        SetData_CmbCfg_Param(70, 2);
        SetData_CmbCfg_Param(71, 1);
        SetData_CmbCfg_Param(79, 2);
        SetData_CmbCfg_Param(80, 1);
        for (int16_t p = 1; p <= 16; ++p)
            SetUserCurvePoint(p, float(p * 625) / 100.0f);
        SetCfgPar68_69(1, 0x0015); // output 2 was never read: stays "not set"
        SetCfgPar72_74(1, 12.5);
        SetCfgPar72_74(2, 87.25);
        SetCfgPar72_74(3, 2.5);
        SetOptCfgParValue(81, 1);
        SetOptCfgParValue(85, 1);
        SetActSize(7);
        SetT4mAPositionText(1);
        m.CkQExit100->setCheckState(Qt::Checked);
        m.TQuickExit100->setText(QStringLiteral("99.50"));
        m.TQuickExit0->setText(QStringLiteral("0.50"));
        m.CmbPressureFallBack->setCurrentIndex(2);
        form<FrmDigOutsCfg>().CkPressureSSD->setCheckState(Qt::Checked);
        FrmCalibration &c = form<FrmCalibration>();
        int k = 0;
        for (QLineEdit *f : {c.TMinSensPos, c.TMaxSensPos, c.TPB0bar, c.TPB3bar, c.TPI0bar, c.TPI3bar, c.TPIL0bar,
                             c.TPIL3bar, c.T4mAAdc, c.T20mAAdc, c.TPA0bar, c.TPA3bar, c.T4mAOutDac, c.T20mAOutDac})
            f->setText(QString::number(100 + 37 * k++));
        c.TSerialNr->setText(QStringLiteral("123456789"));
        gDeviceSWVersion.ActType = 1;
    }

    // Everything the configuration file covers, as shown: field texts, box
    // states, list texts, options, stores.
    static QStringList shownState()
    {
        frmMain &m = form<frmMain>();
        QStringList s;
        for (int16_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 31, 32, 33, 34, 40, 41, 42, 43, 44,
                          46, 75, 76, 77, 78, 94})
            s << QStringLiteral("T%1=%2").arg(n).arg(m.TCfg_Param(n)->text());
        s << QStringLiteral("TDeadBand=") + m.TDeadBand->text();
        for (int16_t n : {2, 3, 23, 24, 25, 45, 91, 95})
            s << QStringLiteral("C%1=%2").arg(n).arg(int(m.CckCfg_Param(n)->checkState()));
        for (int16_t n : {26, 48, 67, 70, 71, 79, 80})
            s << QStringLiteral("L%1=%2/%3").arg(n).arg(GetCmbCfgParamValue(n)).arg(GetCmbCfgParamText(n));
        for (int16_t p = 1; p <= 16; ++p)
            s << QStringLiteral("U%1=%2").arg(p).arg(double(GetUserCurvePoint(p)));
        s << QStringLiteral("M=%1,%2").arg(GetCfgPar68_69(1)).arg(GetCfgPar68_69(2));
        FrmDigOutsCfg &d = form<FrmDigOutsCfg>();
        for (int16_t i = 1; i <= 3; ++i)
            s << QStringLiteral("D%1=%2").arg(i).arg(d.TCfg_Param_72_74(i)->text());
        s << QStringLiteral("SSD=%1").arg(int(d.CkPressureSSD->checkState()));
        s << QStringLiteral("O81=%1 O85=%2 size=%3").arg(GetOptCfgParValue(81)).arg(GetOptCfgParValue(85)).arg(GetActSize());
        s << QStringLiteral("4mA=%1 %2 fail=%3").arg(g4mAPosition).arg(m.T4mAPosition->text()).arg(gFailPosition);
        s << QStringLiteral("QE=%1,%2 %3 %4")
                 .arg(int(m.CkQExit100->checkState()))
                 .arg(int(m.CkQExit0->checkState()))
                 .arg(m.TQuickExit100->text(), m.TQuickExit0->text());
        s << QStringLiteral("PFB=%1").arg(m.CmbPressureFallBack->currentIndex());
        FrmCalibration &c = form<FrmCalibration>();
        for (QLineEdit *f : {c.TMinSensPos, c.TMaxSensPos, c.TPB0bar, c.TPB3bar, c.TPI0bar, c.TPI3bar, c.TPIL0bar,
                             c.TPIL3bar, c.T4mAAdc, c.T20mAAdc, c.TPA0bar, c.TPA3bar, c.T4mAOutDac, c.T20mAOutDac,
                             c.TSerialNr, c.TILDacOffset, c.TSpoolCorrection})
            s << f->objectName() + u'=' + f->text();
        return s;
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
