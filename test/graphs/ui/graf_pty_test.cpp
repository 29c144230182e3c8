// The live graph's block acquisition through the real serial port path:
// nmqz-sim on a pseudo-terminal, the exchange timer run by the event loop
// for 10 s, then a stop. No sample may be lost.
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/startup.h"
#include "params/sw_version.h"
#include "sim/sim_process.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <vector>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

constexpr int kPort = 45;

class GrafPtyTest : public NmqzTest {
protected:
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        NmqzTest::TearDown();
    }
    QProcess sim;
};

TEST_F(GrafPtyTest, TenSecondsThroughNmqzSimWithoutLoss)
{
    struct Case {
        const char *family, *version, *graph;
        int command;
    };
    for (const Case &c : {Case{"QZ", "QZN_2.4.000 H", "200", 200}, Case{"QZM", "QZM_2.2.011 H", "202", 202}}) {
        SCOPED_TRACE(c.family);
        ASSERT_FALSE(
            startSimOnPort(sim,
                           {QStringLiteral("--family"), QString::fromLatin1(c.family), QStringLiteral("--version"),
                            QString::fromLatin1(c.version), QStringLiteral("--graph"), QString::fromLatin1(c.graph)},
                           kPort)
                .isEmpty())
            << qPrintable(sim.errorString());
        gModCom = 0;
        gPortCom = kPort;
        gTipoGrafico = 2;
        gPacket = std::make_unique<clsPacket>();
        ApriPorta();
        ASSERT_EQ(gPortHandle, 0);
        QString text = QString::fromLatin1(c.version);
        ConvertStringSWVersion(text, gDeviceSWVersion);
        gDeviceSWVersion.SubKind = 0;
        installGrafMng();

        FrmGrafMng &m = form<FrmGrafMng>();
        m.Init();
        m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
        m.m_Acq.m_bLongAddrOk = true;
        // Rate 4: the device keeps 7 x 62.4 ms of samples, so a shared test
        // machine that stalls this process for a moment loses none.
        m.TRate->setText(QStringLiteral("4"));
        m.StartGrafico(true);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        m.StopGrafico();

        EXPECT_EQ(m.m_Acq.m_ExpectedCmd, c.command);
        EXPECT_EQ(m.TPersi->text(), QStringLiteral("0"));
        EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
        // Samples every 62.4 ms without a gap, most of the 10 s long.
        clsGraph &g = form<FrmGraf>().Grafico;
        EXPECT_GT(g.NumPunti(), 100);
        std::vector<int32_t> v;
        uint8_t colour = 0;
        int32_t previous = -1;
        for (bool first = true; g.GetAllCurveNextPoint(first, v, colour, 0); first = false) {
            if (previous >= 0) {
                ASSERT_NEAR(v[0] - previous, 62.4, 1.0);
            }
            previous = v[0];
        }
        EXPECT_EQ(form<FrmGraf>().LbPi->text(), QStringLiteral("6.00"));

        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        unloadAllForms();
    }
}

} // namespace

#endif
