// The main window adapted to the device family and firmware.
#include "common/ui/forms.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/startup.h"
#include "params/sw_version.h"
#include "test_support.h"

namespace {

// Drives one main window through changes of the connected device and checks how it rearranges
// itself. The shared input is the global gDeviceSWVersion: device() parses a version text into it,
// then SetDifferenzeVersioni() applies it to titles, pictures, lists and controls. Changing the
// global is a separate step from applying it, so a test calls the method again after each change.
// Several tests reuse the same window for successive devices, so their steps build on what the
// previous device left behind.
class VersionAdaptation : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        InstallStartup();
    }
    // ActType is set after the parse, so the argument decides it whatever the parse leaves there.
    // A failed ASSERT_TRUE returns from this helper only: the test goes on, with ActType not
    // assigned.
    static void device(const char *version, int act = 1)
    {
        QString text = QString::fromLatin1(version);
        ASSERT_TRUE(ConvertStringSWVersion(text, gDeviceSWVersion));
        gDeviceSWVersion.ActType = act;
    }
    static frmMain &w() { return form<frmMain>(); }
    // isVisible() would be false for a child of a window that is not on screen; isHidden() reads
    // the control's own state.
    static bool shown(const QWidget *c) { return !c->isHidden(); }
};

TEST_F(VersionAdaptation, FamilyBlock)
{
    frmMain &m = w();
    device("QZN_2.4.000 H");
    m.SetDifferenzeVersioni();
    EXPECT_EQ(gTitolo, QStringLiteral("Brindle - QZ Positioner System - Farlink"));
    EXPECT_TRUE(shown(m.ImagePage0_QZ));
    EXPECT_FALSE(shown(m.ImagePage0_MZ));
    EXPECT_EQ(m.LDEVVARNAME(4)->text(), QStringLiteral(" PA"));
    EXPECT_EQ(m.LDEVVARNAME(5)->text(), QStringLiteral(" DP"));
    EXPECT_EQ(m.CmbPressSensCalib->count(), 8);
    EXPECT_EQ(form<frmAbout>().LCfg_Param_83->text(), QStringLiteral(" QZ SW Version"));
    EXPECT_FALSE(shown(m.cmdRemoteEvents));
    EXPECT_TRUE(shown(m.CmdTestFreq));
    EXPECT_TRUE(m.MnuTestFreq->isVisible());
    EXPECT_TRUE(shown(m.FrameDigitalIO));

    // QZ with the last calibration item selected, then a QZM device: the
    // shorter list keeps a valid selection.
    m.CmbPressSensCalib->setCurrentIndex(7);
    device("QZM_2.2.011 H", 1);
    m.SetDifferenzeVersioni();
    EXPECT_EQ(gTitolo, QStringLiteral("Brindle - QZM Positioner System - Farlink"));
    EXPECT_TRUE(shown(m.ImagePage0_MZ));
    EXPECT_FALSE(shown(m.ImagePage0_QZ));
    EXPECT_EQ(m.LDEVVARNAME(4)->text(), QStringLiteral("P Out 2"));
    EXPECT_EQ(m.LDEVVARNAME(5)->text(), QStringLiteral("P Out 1"));
    EXPECT_EQ(m.CmbPressSensCalib->count(), 7);
    // Index 7 was the last of eight entries; with seven entries the highest valid index is 6, so
    // the selection moves to the new last item.
    EXPECT_EQ(m.CmbPressSensCalib->currentIndex(), 6);
    EXPECT_EQ(m.CmbPressSensCalib->currentText(), QStringLiteral("Inner loop DAC 0bar"));
    EXPECT_EQ(form<frmAbout>().LCfg_Param_83->text(), QStringLiteral(" QZM SW Version"));
    EXPECT_TRUE(shown(m.cmdRemoteEvents));
    EXPECT_FALSE(shown(m.CmdTestFreq));
    EXPECT_FALSE(m.MnuTestFreq->isVisible());
    // Single effect: no row 5. Firmware 2.2.11: the dropped parameters go.
    EXPECT_FALSE(shown(m.LDEVVARNAME(5)) || shown(m.TDEVVAR(5)) || shown(m.LDEVVARUI(5)));
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // object name in the message tells which control failed.
    for (QWidget *c : {static_cast<QWidget *>(m.LabelCfg4), static_cast<QWidget *>(m.ShapeCfg4),
                       static_cast<QWidget *>(m.CckCfg_Param(45)), static_cast<QWidget *>(m.TCfg_Param(43)),
                       static_cast<QWidget *>(m.TCfg_Param(44)), static_cast<QWidget *>(m.TCfg_Param(94)),
                       static_cast<QWidget *>(m.CckCfg_Param(95)), static_cast<QWidget *>(m.CckCfg_Param(91))})
        EXPECT_FALSE(shown(c)) << qPrintable(c->objectName());
    EXPECT_FALSE(shown(m.FrameDigitalIO));

    // Double effect shows row 5 again.
    gDeviceSWVersion.ActType = 2;
    // ActType is the one input changed since the last pass, so the return of row 5 comes from it
    // and not from the firmware.
    m.SetDifferenzeVersioni();
    EXPECT_TRUE(shown(m.LDEVVARNAME(5)) && shown(m.TDEVVAR(5)) && shown(m.LDEVVARUI(5)));

    // The compact edition empties the list; QZ refills it without a selection.
    device("PZN_2.4.000 H");
    m.SetDifferenzeVersioni();
    EXPECT_EQ(gTitolo, QStringLiteral("Brindle - QZ Compact Positioner System - Farlink"));
    EXPECT_EQ(m.CmbPressSensCalib->count(), 0);
    EXPECT_FALSE(shown(m.FramePressures));
    device("QZN_2.4.000 H");
    m.SetDifferenzeVersioni();
    EXPECT_EQ(m.CmbPressSensCalib->count(), 8);
    // Adding to an empty QComboBox normally makes the first entry current, so -1 has to be checked
    // apart from the count of 8.
    EXPECT_EQ(m.CmbPressSensCalib->currentIndex(), -1);
}

TEST_F(VersionAdaptation, OlderQzmKeepsTheControlsAndUnknownVersionKeepsTheFamilyBlock)
{
    frmMain &m = w();
    // One step below the 2.2.011 of the test above, so the two tests hold the firmware limit from
    // both sides.
    device("QZM_2.2.010 H", 2);
    m.SetDifferenzeVersioni();
    EXPECT_TRUE(shown(m.TCfg_Param(43)));
    EXPECT_TRUE(shown(m.CckCfg_Param(91)));

    const QString title = gTitolo;
    InitSWVersion(gDeviceSWVersion);
    m.SetDifferenzeVersioni();
    // The reset version names no family, so the title and picture of the QZM device must survive
    // the call.
    EXPECT_EQ(gTitolo, title);
    EXPECT_TRUE(shown(m.ImagePage0_MZ));
    EXPECT_EQ(gTipoGrafico, 2); // an unparsed version passes the gate
}

TEST_F(VersionAdaptation, GraphKindTestsAndFallBackList)
{
    frmMain &m = w();
    const struct {
        const char *version;
        int16_t kind;
        bool tests;
    } cases[] = {{"QZN_1.6.000 H", 1, false}, {"QZN_1.7.000 H", 2, true}};
    // The two versions sit on either side of the limit: 1.6 gives graph kind 1 without tests, 1.7
    // gives kind 2 with them.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        device(c.version);
        m.SetDifferenzeVersioni();
        EXPECT_EQ(gTipoGrafico, c.kind);
        EXPECT_EQ(gTestAbilitati, c.tests);
    }
    EXPECT_EQ(m.CmbPressureFallBack->count(), 3);
    EXPECT_FALSE(shown(m.CmbPressureFallBack)); // QZ 1.7: no pressure fall-back
    device("QZN_2.4.000 H", 1);
    m.SetDifferenzeVersioni();
    // Still 3 after another pass: filling the list again must not append the entries a second
    // time.
    EXPECT_EQ(m.CmbPressureFallBack->count(), 3);
    EXPECT_EQ(m.CmbPressureFallBack->itemText(2), QStringLiteral("ON with automatic recovery"));
    EXPECT_TRUE(shown(m.CmbPressureFallBack));
    EXPECT_TRUE(shown(m.LbPressureFallBack));
}

TEST_F(VersionAdaptation, DigitalFrameAndInversionPicture)
{
    frmMain &m = w();
    device("QZM_2.4.000 H");
    m.FrameDigitalIO_Configuration();
    EXPECT_EQ(m.LbDigital->text(), QStringLiteral("WARNING LIMITS CFG"));
    EXPECT_FALSE(shown(m.ShDigIn(1)));
    EXPECT_TRUE(shown(m.FrameDigitalIO));
    device("QZN_2.4.000 H");
    m.FrameDigitalIO_Configuration();
    EXPECT_EQ(m.LbDigital->text(), QStringLiteral("DIGITAL INPUTS / OUTPUTS"));
    EXPECT_TRUE(shown(m.ShDigOut(2)) && shown(m.CmbCfg_Param(71)));

    // The picture needs 1 and 0 together. Unequal values are not enough: 1 with -1 and 0 with 1
    // both give false.
    const struct {
        int16_t ma4, fail;
        bool picture, inversion;
    } cases[] = {{1, -1, false, false}, {1, 0, true, true}, {0, 1, false, false}, {-1, 1, false, false}};
    for (const auto &c : cases) {
        g4mAPosition = c.ma4;
        gFailPosition = c.fail;
        m.SistemaInterfaccia0_100Position();
        EXPECT_EQ(shown(m.Image0_100Position), c.picture) << c.ma4 << " " << c.fail;
        EXPECT_EQ(m.maInversion(), c.inversion);
    }
}

TEST_F(VersionAdaptation, OfflineChoiceAdaptsTheWindow)
{
    // Neither device() nor SetDifferenzeVersioni() is called here, so the offline choice must
    // itself both parse the text and adapt the window. The MZN prefix leads to the QZM title.
    ApplyOfflineDevice(QStringLiteral("MZN_2.4.000 H"), 2);
    EXPECT_EQ(gTitolo, QStringLiteral("Brindle - QZM Positioner System - Farlink"));
    EXPECT_TRUE(shown(w().ImagePage0_MZ));
}

} // namespace
