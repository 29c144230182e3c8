// Identification and download through the real serial port path: the
// simulated positioner runs as the program nmqz-sim on a pseudo-terminal,
// mapped to a port number in the settings section "Ports", and the answer
// decoder fills the main window as in use. Both link modes; on a
// pseudo-terminal the HART modem link has no 1200-baud wire, so the whole
// download over it takes no longer than over RS232.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "common/ui/frm_ok.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "params/features.h"
#include "params/par_table.h"
#include "params/ui/config_file.h"
#include "params/sw_version.h"
#include "params/ui/sw_version_ui.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_process.h"
#include "test_support.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include <algorithm>
#include <vector>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

constexpr int kDownloadPort = 43;

class DownloadPtyTest : public NmqzTest, public ::testing::WithParamInterface<int> {
protected:
    QProcess sim;

    // Starts nmqz-sim with the arguments and maps its terminal to kPort.
    void startSim(const QStringList &args)
    {
        ASSERT_FALSE(startSimOnPort(sim, args, kDownloadPort).isEmpty()) << qPrintable(sim.errorString());

        gModCom = int16_t(GetParam());
        gPortCom = kDownloadPort;
        gPacket = std::make_unique<clsPacket>();
        InstallSWVersionWindows();
        InstallActivities(form<frmMain>());
        installAnswerDecoder();
        ApriPorta();
        ASSERT_EQ(gPortHandle, 0);
    }

    void TearDown() override
    {
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        NmqzTest::TearDown();
    }

    bool modem() const { return GetParam() == 1; }
};

} // namespace

TEST_P(DownloadPtyTest, IdentifyAndDownloadFillTheMainWindow)
{
    ScriptedMsgBox boxes;
    // The first read of the status words comes back damaged and the first
    // read of the dead band goes unanswered: the transaction's tries carry
    // the download through both.
    startSim({QStringLiteral("--family"), QStringLiteral("QZ"), QStringLiteral("--version"),
              QStringLiteral("QZN_2.4.007 H"), QStringLiteral("--fault"), QStringLiteral("checksum:131:1:173"),
              QStringLiteral("--fault"), QStringLiteral("no-answer:131:1:50")});
    if (HasFatalFailure())
        return;

    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(IdentificaDispositivo());
    EXPECT_FALSE(gAttDownload);
    frmMain &m = form<frmMain>();
    EXPECT_EQ(DeviceSWVersionText(), QStringLiteral("QZN_2.4.007 H"));
    EXPECT_EQ(form<frmAbout>().TCfg_Param_83->text(), QStringLiteral("QZN_2.4.007 H"));
    EXPECT_EQ(m.txtHARTTag->text().trimmed(), QStringLiteral("VALVE1"));
    EXPECT_EQ(m.txtHARTMessage->text().trimmed(), QStringLiteral("SIMULATED POSITIONER"));

    ASSERT_TRUE(DownloadConfigurazione(1).ok());
    const qint64 took = t.elapsed();
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download ok"));
    EXPECT_EQ(form<FrmDownload>().ProgressBarWait->value(), 100);
    EXPECT_TRUE(gConfigLetta);
    EXPECT_EQ(gPortCom, kDownloadPort);
    EXPECT_FALSE(gAttDownload);

    // Values of the simulated device, in the main window's formats.
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("1.5"));    // Kp opening
    EXPECT_EQ(m.TDeadBand->text(), QStringLiteral("0.50"));       // 50 hundredths of a percent
    EXPECT_EQ(m.TCfg_Param(28)->text(), QStringLiteral("100.0")); // upper limit
    EXPECT_EQ(m.TCfg_Param(38)->text(), QStringLiteral("50.00")); // set-point
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P0001234")); // serial number
    EXPECT_EQ(m.txtHARTTag->text().trimmed(), QStringLiteral("VALVE1"));
    EXPECT_LT(took, 30000);
    EXPECT_TRUE(boxes.calls().empty());
}

// A refused firmware read fails the identification; a busy device in the
// middle of the download fails it (a device error is not retried), the
// result names what was not read, and the tool goes on without a device
// link.
TEST_P(DownloadPtyTest, RefusedIdentificationAndBusyDevice)
{
    ScriptedMsgBox boxes;
    startSim({QStringLiteral("--family"), QStringLiteral("QZM"), QStringLiteral("--version"),
              QStringLiteral("MZN_1.5.000 H"), QStringLiteral("--fault"), QStringLiteral("code=64:135:1"),
              QStringLiteral("--fault"), QStringLiteral("busy:133:1:109")});
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(IdentificaDispositivo());
    // Answering again: the identification succeeds and gates follow QZM.
    ASSERT_TRUE(IdentificaDispositivo());
    EXPECT_TRUE(DeviceSWVersionText().endsWith(QStringLiteral("_1.5.000 H")));
    EXPECT_TRUE(IsQZMFamily());
    EXPECT_TRUE(IsFw18OrQZM());
    EXPECT_EQ(gPortCom, kDownloadPort);

    EXPECT_FALSE(DownloadConfigurazione(0).ok());
    // Named with the reads it left (the modem link has no command 7).
    EXPECT_EQ(form<frmOK>().LblStato->text().toStdString(),
              std::string("Download failed\r\nNot read (the device did not give them): Service Mode [18] and the ") +
                  (modem() ? "83" : "84") + " values after it");
    EXPECT_EQ(gPortCom, -1);
    EXPECT_FALSE(gConfigLetta);
    EXPECT_FALSE(gAttDownload);
    // The values read before the failure stay in the window.
    EXPECT_EQ(form<frmMain>().TCfg_Param(0)->text(), QStringLiteral("1.5"));
}

// The answer to one parameter read reaches the port in two pieces far
// apart, as a serial device server or a converter on a loaded PC delivers
// it: the read times out while the rest is still to come. The rest must
// never be taken for the next request, nor the answers after it for the
// requests after that. The answers to another read, and to its retry, come
// 750 ms late: on the direct link the retry takes the first answer, and the
// retry's own answer arrives while the tool awaits the answer to the next
// read of the same command (another parameter), where it must be passed
// over. The download reads the same configuration as a clean one, and
// every answer decoded is, by the simulator's log of what it answered, its
// answer to the request the tool sent for it.
TEST_P(DownloadPtyTest, AnswerInTwoPiecesIsNeverTakenForAnotherRequest)
{
    ScriptedMsgBox boxes;
    const QString answerLog = tempPath(QStringLiteral("answers.log"));
    startSim({QStringLiteral("--family"), QStringLiteral("QZ"), QStringLiteral("--version"),
              QStringLiteral("QZN_2.4.007 H"), QStringLiteral("--fault"),
              QStringLiteral("split=700:131:1:%1").arg(GetParCode(30)), QStringLiteral("--fault"),
              QStringLiteral("late=750:131:2:%1").arg(GetParCode(33)), QStringLiteral("--answer-log"), answerLog});
    if (HasFatalFailure())
        return;
    struct Decoded {
        std::vector<uint8_t> tx, rx;
    };
    std::vector<Decoded> decoded;
    auto decode = linkHooks().decodeResponse;
    linkHooks().decodeResponse = [&decoded, decode](clsPacket &p) {
        const auto &rx = p.Rx().RxBuf;
        decoded.push_back({std::vector<uint8_t>(p.TxBuf().begin(), p.TxBuf().begin() + p.TxLen()),
                           std::vector<uint8_t>(rx.begin(), rx.begin() + std::clamp<int32_t>(p.Rx().RxCount, 0,
                                                                                             int32_t(rx.size())))});
        decode(p);
    };
    // The answers decoded since the last call that the simulator sent to
    // another request than the one the tool sent for them. It logs each
    // answer before the answer goes on the line.
    auto misread = [&decoded, &answerLog] {
        QFile f(answerLog);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const std::vector<sim::SimSentAnswer> sent = sim::readAnswerLog(QString::fromLatin1(f.readAll()));
        EXPECT_FALSE(sent.empty());
        QStringList out;
        for (const Decoded &d : decoded) {
            const QString why = sim::answerMismatch(sent, d.tx.data(), int(d.tx.size()), d.rx.data(), int(d.rx.size()));
            if (!why.isEmpty())
                out << why;
        }
        decoded.clear();
        return out.join(QLatin1Char('\n')).toStdString();
    };
    auto configuration = [this] {
        const QString file = tempPath(QStringLiteral("read.qzk"));
        EXPECT_TRUE(SalvaParametriQZ(file));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll());
    };
    ASSERT_TRUE(IdentificaDispositivo());
    ASSERT_TRUE(DownloadConfigurazione(0).ok());
    const QString split = configuration();
    EXPECT_EQ(misread(), "");
    // The faults are spent (on the modem the late answers come within its
    // first-byte wait, so the second one is harmless): the same download
    // again reads the same.
    ASSERT_TRUE(DownloadConfigurazione(0).ok());
    EXPECT_EQ(split.toStdString(), configuration().toStdString());
    EXPECT_EQ(misread(), "");
}

INSTANTIATE_TEST_SUITE_P(LinkModes, DownloadPtyTest, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 1 ? std::string("HartModem") : std::string("Rs232"); });

#endif
