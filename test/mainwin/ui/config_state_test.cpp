// Configuration state colours and the data check before an upload.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_table.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/value_stores.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QStringList>

namespace {

// Fixture for the panel colours and the check before an upload. The link stays null until
// validWindow() creates it, so uploaded() may only be called after that.
class ConfigStateTest : public NmqzTest {
protected:
    void TearDown() override
    {
        // Released here because a member would otherwise outlive the base class's TearDown().
        link.reset();
        NmqzTest::TearDown();
    }

    // A main window whose every checked value passes.
    frmMain &validWindow()
    {
        link = std::make_unique<sim::SimLink>();
        frmMain &w = form<frmMain>();
        gBloccoEventi = true;
        // The control array has gaps, so each index is asked for before use. The text "1" passes
        // both checks on these fields: not empty and numeric.
        for (int i = 0; i <= 91; ++i)
            if (w.TCfg_Param.exists(i))
                w.TCfg_Param(i)->setText(QStringLiteral("1"));
        gBloccoEventi = false;
        FrmDigOutsCfg &dig = form<FrmDigOutsCfg>();
        for (int n = 1; n <= 3; ++n)
            dig.TCfg_Param_72_74(n)->setText(QStringLiteral("10"));
        // Answers 0 for every list, meaning an item is chosen; -1 would be reported as not
        // defined.
        optionListHooks().getCmbCfgParamValue = [](int16_t) -> int16_t { return 0; };
        // Spreads the 16 points evenly over 0 to 100: point 1 gets 0, point 4 gets 3 * 100 / 15 =
        // 20 and point 16 gets 100.
        for (int16_t n = 1; n <= 16; ++n)
            SetUserCurvePoint(n, (n - 1) * 100.0 / 15);
        SetCfgPar68_69(1, 0);
        SetCfgPar68_69(2, 0);
        SetOptCfgParValue(81, 1);
        SetOptCfgParValue(85, 1);
        SetActSizeCheck(0);
        form<FrmSetupActSize>().SliCfg_Param_84->setValue(5);
        // Drops whatever the preparation sent, so uploaded() reports only what the test itself
        // causes.
        link->device->requests.clear();
        return w;
    }

    // Whether the simulated device received anything since the last call.
    bool uploaded()
    {
        const bool sent = !link->device->requests.empty();
        link->device->requests.clear();
        return sent;
    }

    // Returns the message texts in the order they were shown, and checks on the way that each box
    // has the common title and the information style (64).
    QStringList texts(const ScriptedMsgBox &boxes) const
    {
        QStringList out;
        for (const MsgBoxCall &c : boxes.calls()) {
            EXPECT_EQ(c.title, QStringLiteral("Data Check"));
            EXPECT_EQ(c.style, 64);
            out << c.text;
        }
        return out;
    }

    std::unique_ptr<sim::SimLink> link;
};

TEST_F(ConfigStateTest, PanelsShowWhereTheValuesComeFrom)
{
    frmMain &w = form<frmMain>();
    w.TDEVVAR(0)->setText(QStringLiteral("12.5"));
    const QColor yellow(253, 253, 50), grey(247, 247, 247);

    // State 1 stands for values loaded from a file, state 0 for values that match the device. The
    // second argument tells whether the calibration data is included.
    w.SetStatoConfigurazione(1, true);
    EXPECT_EQ(gStatoConfigurazione, 1);
    EXPECT_TRUE(w.TDEVVAR(0)->text().isEmpty()) << "device variables are cleared: values come from the file";
    EXPECT_EQ(panelBackColor(w.ShapeCfg2), yellow);
    EXPECT_EQ(panelBackColor(w.ShapePosSensor), yellow);
    EXPECT_EQ(panelBackColor(form<FrmTable>().FrameTranFuncCurve), yellow);
    EXPECT_EQ(panelBackColor(form<FrmSetupActSize>().ShapeActSizeCfg), yellow);

    // An upload without calibration data leaves the calibration panels yellow.
    w.SetStatoConfigurazione(0, false);
    EXPECT_EQ(gStatoConfigurazione, 0);
    EXPECT_EQ(panelBackColor(w.ShapeCfg2), grey);
    EXPECT_EQ(panelBackColor(form<FrmDigOutsCfg>().ShapeDigOutsCfg), grey);
    EXPECT_EQ(panelBackColor(w.ShapePosSensor), yellow);
    EXPECT_EQ(panelBackColor(w.Frame0_100Position), yellow);
    // The same state with calibration data included now clears the panels that the call before
    // left yellow.
    w.SetStatoConfigurazione(0, true);
    EXPECT_EQ(panelBackColor(w.ShapePosSensor), grey);
    EXPECT_EQ(panelBackColor(w.FrameDPCalibData), grey);
    // Only state 1 empties the device variables; a text entered now must survive the change to
    // state 0.
    w.TDEVVAR(0)->setText(QStringLiteral("12.5"));
    w.SetStatoConfigurazione(0, true);
    EXPECT_EQ(w.TDEVVAR(0)->text(), QStringLiteral("12.5"));
}

// A yellow mark says what it means in its tip: loaded from a file and not
// sent yet, or (after an upload that did not write it) not in the device.
TEST_F(ConfigStateTest, MarkedFieldsAndPanelsSayWhatTheMarkMeans)
{
    frmMain &w = form<frmMain>();
    w.SetStatoConfigurazione(1, true);
    EXPECT_TRUE(w.ShapeCfg2->toolTip().startsWith(QStringLiteral("Changed, not sent"))) << qPrintable(w.ShapeCfg2->toolTip());
    EXPECT_TRUE(w.ShapePosSensor->toolTip().startsWith(QStringLiteral("Changed, not sent")));

    // Uploaded without calibration data: those panels stay yellow, not in the device.
    w.SetStatoConfigurazione(0, false);
    EXPECT_TRUE(w.ShapeCfg2->toolTip().isEmpty());
    EXPECT_TRUE(w.ShapePosSensor->toolTip().startsWith(QStringLiteral("Not in device"))) << qPrintable(w.ShapePosSensor->toolTip());
    w.SetStatoConfigurazione(0, true);
    EXPECT_TRUE(w.ShapePosSensor->toolTip().isEmpty());

    // A single field the upload did not write; its own tip comes back.
    int16_t i = 0;
    // Looks for the first index that exists, as the array need not start at 0.
    while (!w.TCfg_Param.exists(i))
        ++i;
    QWidget *field = w.TCfg_Param(i);
    field->setToolTip(QStringLiteral("own tip"));
    // The field's own tip has to be kept while the mark is on, because removing the mark must
    // bring it back unchanged.
    w.MarkNotInDevice(field, true);
    EXPECT_TRUE(field->toolTip().startsWith(QStringLiteral("Not in device"))) << qPrintable(field->toolTip());
    w.MarkNotInDevice(field, false);
    EXPECT_EQ(field->toolTip(), QStringLiteral("own tip"));
}

TEST_F(ConfigStateTest, EveryFailingValueIsReportedAndNothingUploaded)
{
    ScriptedMsgBox boxes;
    frmMain &w = validWindow();
    // The messages take the parameter's name from its label, without the blanks around it: " Kp
    // opening " is reported as <Kp opening>.
    w.LCfg_Param(0)->setText(QStringLiteral(" Kp opening "));
    w.LCfg_Param(3)->setText(QStringLiteral(" Ti closing (ms)"));
    // An empty field and a text that is no number give different messages; the second one also
    // quotes the text, here (abc).
    w.TCfg_Param(0)->setText(QString());
    w.TCfg_Param(3)->setText(QStringLiteral("abc"));
    w.TCfg_Param(7)->setText(QStringLiteral("x")); // checked only with the calibration data
    w.UploadParametri(false);
    // Both faults are reported in index order, so the check does not stop at the first one, and a
    // single fault is enough to hold back the whole upload.
    EXPECT_EQ(texts(boxes), (QStringList{QStringLiteral("Parameter <Kp opening> NOT defined!"),
                                         QStringLiteral("Parameter <Ti closing (ms)> NOT numeric (abc)!")}));
    EXPECT_FALSE(uploaded());

    boxes.clear();
    w.TCfg_Param(0)->setText(QStringLiteral("1"));
    w.TCfg_Param(3)->setText(QStringLiteral("1"));
    // Field 7 still holds "x", yet the upload goes out, because without calibration data that
    // field is not looked at.
    w.UploadParametri(false);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(uploaded());

    w.LCfg_Param(7)->setText(QStringLiteral(" Sensor lower limit"));
    w.UploadParametri(true);
    EXPECT_EQ(texts(boxes), (QStringList{QStringLiteral("Parameter <Sensor lower limit> NOT numeric (x)!")}));
    EXPECT_FALSE(uploaded());

    // A second request while an upload runs is ignored.
    boxes.clear();
    // Raised by hand to act as a running upload. Field 7 is still wrong, so a request that was not
    // ignored would show a box.
    gAttUpload = true;
    w.UploadParametri(true);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(uploaded());
}

TEST_F(ConfigStateTest, StoresListsAndWizardValuesAreChecked)
{
    ScriptedMsgBox boxes;
    frmMain &w = validWindow();
    // Lists 48 and 79 now have no choice, which gives two of the five messages expected below.
    optionListHooks().getCmbCfgParamValue = [](int16_t i) -> int16_t { return i == 48 || i == 79 ? -1 : 0; };
    w.LCfg_Param(77)->setText(QStringLiteral(" Close"));
    // Above the curve's upper end of 100, so point 16 is reported by its number as out of range.
    SetUserCurvePoint(16, 120);
    gCfgPar68_69[1] = 65536; // not received
    FrmSetupActSize &size = form<FrmSetupActSize>();
    // The slider limits a value to its range, so the maximum has to go up before 11 can be set.
    // Position 11 counts as no size chosen, while the 5 from validWindow() passes.
    size.SliCfg_Param_84->setMaximum(11);
    size.SliCfg_Param_84->setValue(11);
    // These labels supply part of the reported names: "Y" gives <User Curve Y (16)> and "OUT 2"
    // gives <Digital OUT 2>.
    form<FrmTable>().LCfg_Param_51_66->setText(QStringLiteral("Y"));
    form<FrmDigOutsCfg>().LCfg_Param_69->setText(QStringLiteral("OUT 2"));
    w.UploadParametri(true);
    // Five faults from different sources give five messages in a fixed order, so none of them
    // hides a later one.
    EXPECT_EQ(texts(boxes), (QStringList{
                                QStringLiteral("Parameter <0% signal/signal fail position> NOT defined!"),
                                QStringLiteral("Parameter <User Curve Y (16)> out of range!"),
                                QStringLiteral("Parameter <Digital OUT 2> NOT defined!"),
                                QStringLiteral("Parameter <Close function> NOT defined!"),
                                QStringLiteral("Parameter <Actuator size> NOT defined!"),
                            }));
    EXPECT_FALSE(uploaded());
    // The curve window shows the stored points.
    EXPECT_EQ(form<FrmTable>().TY(16)->text(), QStringLiteral(" 120"));
}

} // namespace
