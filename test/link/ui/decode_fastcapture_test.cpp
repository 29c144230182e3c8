// Fast-capture samples (command 160) and the capture control answer (150).
#include "common/ui/forms.h"
#include "decode_test_fixture.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_v1.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"

#include <QLineEdit>
#include <algorithm>

namespace {

class DecodeFastCaptureTest : public DecodeTest {
protected:
    void SetUp() override
    {
        DecodeTest::SetUp();
        for (auto &channel : gPuntiFix)
            channel.fill(0);
        // Online, the device identified: commands go out at once.
        gPortCom = 1;
        transactionHooks().longAddress = [] { return QStringLiteral("2682010203"); };
        gNumPuntiFix = 0;
    }

    // A sample: ticks, actual and requested position x 100, PA, DP, PI.
    static Bytes sample(int ticks, int act, int req, int pa, int dp, int pi)
    {
        return cat({be16(ticks), be16(act), be16(req), be16(pa), be16(dp), be16(pi)});
    }
    // Receives one sample; with restart, the device also answers the
    // restart request that the sample is expected to cause.
    int receive(const Bytes &payload, bool restart = false)
    {
        port->replies.push_back(answerFrame(160, payload));
        if (restart)
            port->replies.push_back(answerFrame(150, {1, 0, 1}));
        return exchangeQueued(160);
    }
    int restarts() const
    {
        const auto sent = commandsSent();
        return int(std::count(sent.begin(), sent.end(), 150));
    }
    // Whether the sample refreshed the device-variable display (which is
    // marked beforehand).
    static void markDisplay()
    {
        gDevVar.fill(-99);
        form<frmMain>().TDEVVAR(2)->setEnabled(true);
    }
    static bool displayRefreshed() { return gDevVar[0] != -99.0f; }
};

TEST_F(DecodeFastCaptureTest, SampleReachesThePositionGraphAndTheDisplay)
{
    gTipoGrafico = 0;
    EXPECT_EQ(receive(sample(100, -200, 1000, 2000, 1500, 6000)), 0);
    EXPECT_EQ(gPuntiFix[0][0], 1560);
    EXPECT_EQ(gPuntiFix[1][0], -200);
    EXPECT_EQ(gPuntiFix[2][0], 1000);
    EXPECT_EQ(gPuntiFix[3][0], 6000); // PI
    EXPECT_EQ(gPuntiFix[4][0], 2000); // PA
    EXPECT_EQ(gPuntiFix[5][0], 1500); // DP
    EXPECT_EQ(gPuntiFix[6][0], 0);
    EXPECT_EQ(gNumPuntiFix, 1);
    // The first sample refreshes the display: positions in %, pressures in
    // bar; the input current is not delivered and its field is disabled.
    frmMain &m = form<frmMain>();
    EXPECT_EQ(gDevVar[0], -2.0f);
    EXPECT_EQ(gDevVar[1], 10.0f);
    EXPECT_EQ(gDevVar[3], 6.0f);
    EXPECT_EQ(gDevVar[4], 2.0f);
    EXPECT_EQ(gDevVar[5], 1.5f);
    EXPECT_EQ(m.TDEVVAR(0)->text(), QStringLiteral("-2.00"));
    EXPECT_EQ(m.TELABVAR(0)->text(), QStringLiteral("12.00"));
    EXPECT_EQ(form<FrmSetupNSupplyPress>().TELABVAR(1)->text(), QStringLiteral("6.0"));
    EXPECT_FALSE(m.TDEVVAR(2)->isEnabled());
    EXPECT_EQ(gTempoStorico, 1560.0f);
    EXPECT_EQ(restarts(), 0);

    // The device counted anew after the first sample: the count goes back.
    markDisplay();
    EXPECT_EQ(receive(sample(3, 100, 100, 0, 0, 0)), 0);
    EXPECT_EQ(gPuntiFix[0][0], 47); // 3 x 15.6 = 46.8
    EXPECT_EQ(gNumPuntiFix, 1);
    EXPECT_TRUE(displayRefreshed()); // count 0 refreshes the display again

    // Samples 1 to 19 do not refresh the display; the twentieth does.
    markDisplay();
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(receive(sample(10 + i, 0, 0, 0, 0, 0)), 0);
    EXPECT_FALSE(displayRefreshed());
    EXPECT_EQ(gPuntiFix[0][19], 452); // 29 ticks
    EXPECT_EQ(receive(sample(1, 0, 0, 0, 0, 0)), 0);
    EXPECT_EQ(gPuntiFix[0][20], 16);  // 15.6 rounds to 16
    EXPECT_TRUE(displayRefreshed());
    EXPECT_EQ(gNumPuntiFix, 21);
}

TEST_F(DecodeFastCaptureTest, SingleActingFirmware11TakesDpForPa)
{
    gTipoGrafico = 0;
    gDeviceSWVersion.Family = FamilyQZ;
    gDeviceSWVersion.Major = 1;
    gDeviceSWVersion.Minor = 1;
    gDeviceSWVersion.VerType = VerTypeRelease;
    gDeviceSWVersion.ActType = 1;
    EXPECT_EQ(receive(sample(10, 0, 0, 2000, 1500, 6000)), 0);
    EXPECT_EQ(gPuntiFix[4][0], 1500);
    EXPECT_EQ(gPuntiFix[5][0], 1500);
}

TEST_F(DecodeFastCaptureTest, ContinuousGraphsRestartTheCaptureOnce)
{
    // Position graph: no restart even past 9 s; the live trend window is
    // not used.
    gTipoGrafico = 0;
    EXPECT_EQ(receive(sample(600, 0, 0, 0, 0, 0)), 0);
    EXPECT_EQ(restarts(), 0);
    EXPECT_FALSE(formLoaded<FrmGraf>());

    // Live trend window: the sample goes there, not to the position graph.
    gTipoGrafico = 2;
    gNumPuntiFix = 5;
    EXPECT_EQ(receive(sample(576, 321, 0, 0, 0, 0)), 0); // 8985.6 ms
    EXPECT_EQ(restarts(), 0);
    EXPECT_TRUE(formLoaded<FrmGraf>());
    EXPECT_EQ(gPuntiFix[1][5], 0);
    EXPECT_EQ(receive(sample(577, 0, 0, 0, 0, 0), true), 0); // 9001.2 ms
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(gNumPuntiFix, 7);
    // The restart request: command 150, start, value 1.
    const Bytes &req = port->requests.back();
    EXPECT_EQ(Bytes(req.end() - 6, req.end() - 3), (Bytes{1, 0, 1}));
    EXPECT_TRUE(boxes.calls().empty());

    gTipoGrafico = 1;
    EXPECT_EQ(receive(sample(700, 0, 0, 0, 0, 0), true), 0);
    EXPECT_TRUE(formLoaded<FrmGrafV1>());
    EXPECT_EQ(restarts(), 2);
}

// The restart is a real exchange; a sample that arrives in its place is
// decoded, but it does not start a second restart inside the first.
TEST_F(DecodeFastCaptureTest, RestartDoesNotNest)
{
    gTipoGrafico = 2;
    gBloccoEventi = false;
    // The restart request is answered by a further sample past 9 s.
    port->replies.push_back(answerFrame(160, sample(650, 0, 0, 0, 0, 0)));
    port->replies.push_back(answerFrame(160, sample(650, 0, 0, 0, 0, 0)));
    EXPECT_EQ(exchangeQueued(160), 0);
    EXPECT_EQ(commandsSent(), (std::vector<int>{160, 150}));
    EXPECT_EQ(gNumPuntiFix, 2);
    EXPECT_FALSE(gBloccoEventi);
    EXPECT_FALSE(gCmdInCorso);
}

TEST_F(DecodeFastCaptureTest, CaptureControlAnswerChangesNothing)
{
    gNumPuntiFix = 3;
    EXPECT_EQ(exchange(150, answerFrame(150, {1, 0, 1}), 1, QStringLiteral("1")), 0);
    EXPECT_EQ(gNumPuntiFix, 3);
    EXPECT_EQ(port->requests.size(), 1u);
    EXPECT_TRUE(gCommOk);
}

} // namespace
