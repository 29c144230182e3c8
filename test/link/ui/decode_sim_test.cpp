// The decoder fed by real exchanges with the simulated positioner: the
// identification sequence and a value of each kind, read and written.
#include "common/ui/forms.h"
#include "decode_test_fixture.h"
#include "device/ui/frm_calibration.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"
#include "sim/sim_port_backend.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Runs the decoder on answers produced by a simulated device instead of hand-built frames, so
// request, reply and decoding are checked together.
class DecodeSimTest : public DecodeTest {
protected:
    std::shared_ptr<sim::SimDevice> device;

    // The base set-up comes first, then the simulator takes over as port backend before the port
    // is opened. The test keeps its own share of the device so it can preset and inspect its
    // state.
    void SetUp() override
    {
        DecodeTest::SetUp();
        device = std::make_shared<sim::SimDevice>();
        setPortBackend(std::make_unique<sim::SimPortBackend>(device));
        port = nullptr;
        ASSERT_EQ(ESetupPort(1), 0);
    }
    int send(int16_t cmd, int32_t param = 0, const QString &data = QString()) { return exchangeQueued(cmd, param, data); }
};

TEST_F(DecodeSimTest, IdentificationAndValuesOfEachKind)
{
    // The hooks are global, so they are saved here and put back once the count has been checked.
    SWVersionHooks saved = swVersionHooks();
    int adapted = 0;
    swVersionHooks().adaptMainWindow = [&] { ++adapted; };
    // Must be set before command 0, whose answer carries the preamble count.
    device->identity.preambles = 8;

    // Command 0 leads because its answer supplies the long address of the device.
    ASSERT_EQ(send(0), 0);
    ASSERT_EQ(send(12), 0);
    ASSERT_EQ(send(13), 0);
    ASSERT_EQ(send(135, 165), 0);
    frmMain &m = form<frmMain>();
    EXPECT_EQ(gPacket->NPreambleTx(), 8);
    EXPECT_EQ(form<frmAbout>().THARTRevision->text(), QStringLiteral("7.0"));
    EXPECT_EQ(form<frmAbout>().TDeviceRevision->text(), QStringLiteral("2"));
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P1193046")); // 0x123456
    EXPECT_EQ(m.TCfg_Param(49)->text(), QStringLiteral("123456"));
    // Trimmed because packed HART texts have a fixed length, here 32, 8 and 16 characters.
    EXPECT_EQ(m.txtHARTMessage->text().trimmed(), QStringLiteral("SIMULATED POSITIONER"));
    EXPECT_EQ(m.txtHARTTag->text().trimmed(), QStringLiteral("VALVE1"));
    EXPECT_EQ(m.txtHARTDesc->text().trimmed(), QStringLiteral("NMQZ SIMULATOR"));
    EXPECT_EQ(m.txtHARTDate->text(), QStringLiteral("12/14/2026"));
    EXPECT_EQ(DeviceSWVersionText(), QStringLiteral("QZN_2.4.000 H"));
    EXPECT_EQ(gDeviceSWVersion.Major, 2);
    EXPECT_EQ(adapted, 1);
    // The counting lambda refers to a local variable, so it must not outlive this test.
    swVersionHooks() = saved;

    // One value of each kind, then a write whose echo refreshes its field.
    ASSERT_EQ(send(129, 17), 0);
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("1.5"));
    ASSERT_EQ(send(131, 50), 0);
    EXPECT_EQ(m.TDeadBand->text(), QStringLiteral("0.50"));
    ASSERT_EQ(send(133, 39), 0);
    EXPECT_FALSE(m.CckCfg_Param(19)->isChecked());
    ASSERT_EQ(send(131, 81), 0);
    EXPECT_EQ(form<FrmCalibration>().TPB0bar->text(), QStringLiteral("100"));
    // The raw integer is in hundredths: 4550 is shown as 45.50.
    ASSERT_EQ(send(130, 129, QStringLiteral("4550")), 0);
    EXPECT_EQ(m.TCfg_Param(38)->text(), QStringLiteral("45.50"));
    ASSERT_EQ(send(132, 39, QStringLiteral("1")), 0);
    EXPECT_TRUE(m.CckCfg_Param(19)->isChecked());
    // Confirms that the write reached the device, not just the check box.
    EXPECT_EQ(device->byteValue(39).value_or(0), 1);
    EXPECT_TRUE(gCommOk);
    EXPECT_FALSE(gBloccoEventi);
}

} // namespace
