#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "common/ui/frm_ok.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "link/ui/frm_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "params/features.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/sw_version.h"
#include "params/ui/config_file.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/value_stores.h"
#include "sim/sim_calibration.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using sim::SimFault;
using sim::SimLink;
using Seen = std::vector<std::pair<int, int>>;

namespace {

// The firmware text the device answers to the read of index 83 becomes the
// device's version, as the answer decoder does; nothing else is decoded
// here (whether the fields are filled right is the decoder's business).
void installVersionDecoder(int *answers = nullptr, std::function<void(int)> onAnswer = {})
{
    linkHooks().decodeResponse = [answers, onAnswer](clsPacket &p) {
        const HartFrameRec &rx = p.Rx();
        if (rx.Cmd == 135 && rx.ByteCount >= 16 && (rx.Data[2] << 8 | rx.Data[3]) == GetParCode(83)) {
            QString text;
            std::array<uint8_t, 201> data = rx.Data;
            clsPacket::PackAscii(1, 12, text, 4, data);
            SetDeviceSWVersion(text.trimmed());
            ReadDeviceSWVersion();
        }
        if (answers) {
            ++*answers;
            if (onAnswer)
                onAnswer(*answers);
        }
    };
}

// The configuration reads of the download for a device version, written
// out from the device's parameter list: the read command of each index
// and the firmware from which it is read.
Seen expectedDownload(bool direct)
{
    auto range = [](int i, std::initializer_list<std::pair<int, int>> r) {
        for (auto [a, b] : r)
            if (i >= a && i <= b)
                return true;
        return false;
    };
    Seen s{{12, -1}, {13, -1}, {135, GetParCode(83)}};
    for (int i = 0; i <= 95; ++i) {
        int cmd = -1;
        if (i <= 5)
            cmd = 129;
        else if (range(i, {{6, 17}, {27, 38}, {40, 41}, {43, 43}, {47, 47}, {49, 66}, {68, 69}, {72, 73}, {75, 78}}))
            cmd = 131;
        else if (range(i, {{18, 26}, {39, 39}, {42, 42}, {44, 46}, {48, 48}, {67, 67}, {70, 71}, {74, 74},
                           {79, 82}, {84, 85}}))
            cmd = 133;
        else if (i >= 86 && i <= 89 && DeviceSWAtLeast(1, 2))
            cmd = 131;
        else if (i == 90 && DeviceSWAtLeast(1, 3))
            cmd = 131;
        else if (i == 91 && DeviceSWAtLeast(1, 3))
            cmd = 133;
        else if (i == 92 && DeviceSWAtLeast(1, 8))
            cmd = 133;
        if (cmd >= 0)
            s.emplace_back(cmd, GetParCode(int16_t(i)));
        if (i == 94 && IsFw18OrQZM())
            s.emplace_back(131, 191);
        if (i == 95 && DeviceSWAtLeast(1, 9))
            s.emplace_back(133, 193);
    }
    if (direct)
        s.emplace_back(7, -1);
    if (HasQuickExit())
        s.insert(s.end(), {{133, 188}, {133, 195}, {131, 196}, {131, 197}});
    if (HasPressureFallBack())
        s.emplace_back(133, 198);
    if (HasPressureSSD())
        s.emplace_back(133, 201);
    if (HasSpoolCorrection())
        s.emplace_back(131, 206);
    for (int code : {77, 78, 81, 82, 83, 84, 85, 86, 87, 88})
        s.emplace_back(131, code);
    if (IsQZMFamily() && DeviceSWBuildAtLeast(2, 2, 11))
        s.emplace_back(131, 164);
    if (HasILDacOffset())
        s.emplace_back(131, 203);
    if (HasBoardType())
        s.emplace_back(133, 207);
    return s;
}

Seen withoutIdentity(const Seen &s)
{
    Seen out;
    for (const auto &e : s)
        if (e.first != 0)
            out.push_back(e);
    return out;
}

class DownloadTest : public NmqzTest {
protected:
};

// Identification: 12, 13, the firmware text and, from firmware 1.8 or for
// QZM, the byte parameter 192; activity 1 is left on every path.
TEST_F(DownloadTest, IdentificationReadsByFirmware)
{
    struct Case {
        sim::Family family;
        QString firmware;
        bool reads192;
    };
    const Case cases[] = {
        {sim::Family::QZ, QStringLiteral("QZN_1.7.000 H"), false},
        {sim::Family::QZ, QStringLiteral("QZN_1.8.000 H"), true},
        {sim::Family::QZM, QStringLiteral("MZN_1.5.000 H"), true},
    };
    for (const Case &c : cases) {
        SimLink link(c.family, c.firmware, false, true);
        InstallActivities(form<frmMain>());
        installVersionDecoder();
        EXPECT_TRUE(IdentificaDispositivo()) << c.firmware.toStdString();
        Seen want{{12, -1}, {13, -1}, {135, GetParCode(83)}};
        if (c.reads192)
            want.emplace_back(133, 192);
        EXPECT_EQ(withoutIdentity(link.seen()), want) << c.firmware.toStdString();
        EXPECT_FALSE(gAttDownload);
        unloadAllForms();
    }
    // A failing read ends it, and activity 1 is left all the same.
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    InstallActivities(form<frmMain>());
    link.device->injectFault(SimFault{SimFault::ResponseCode, 64, 13, 1});
    EXPECT_FALSE(IdentificaDispositivo());
    EXPECT_EQ(withoutIdentity(link.seen()), (Seen{{12, -1}, {13, -1}}));
    EXPECT_FALSE(gAttDownload);
}

// The download reads every parameter that family and firmware call for,
// in order, and ends with "Download ok".
TEST_F(DownloadTest, DownloadReadsByFamilyAndFirmware)
{
    struct Case {
        sim::Family family;
        QString firmware;
        bool modem;
    };
    const Case cases[] = {
        {sim::Family::QZ, QStringLiteral("QZN_1.7.000 H"), false},
        {sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), true},
        {sim::Family::QZM, QStringLiteral("MZN_2.3.004 H"), false},
    };
    for (const Case &c : cases) {
        SimLink link(c.family, c.firmware, c.modem, true);
        InstallActivities(form<frmMain>());
        installVersionDecoder();
        // A parameter the device does not have does not stop the download.
        link.device->injectFault(SimFault{SimFault::ResponseCode, 64, 131, 1});
        EXPECT_TRUE(DownloadConfigurazione(0).ok()) << c.firmware.toStdString();
        const Seen want = expectedDownload(!c.modem);
        Seen got = withoutIdentity(link.seen());
        // The digital-output window's own reads (QZ) come last.
        if (got.size() > want.size() && IsQZFamily())
            got.resize(want.size());
        EXPECT_EQ(got, want) << c.firmware.toStdString();
        // The gates judged the version the device reported.
        EXPECT_EQ(IsFw18OrQZM(), c.firmware != QStringLiteral("QZN_1.7.000 H"));
        EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download ok"));
        EXPECT_TRUE(gConfigLetta);
        EXPECT_EQ(gPortCom, 1);
        EXPECT_FALSE(gAttDownload);
        EXPECT_EQ(form<FrmDownload>().ProgressBarWait->value(), 100);
        unloadAllForms();
        gConfigLetta = false;
    }
}

// A silent device: the download fails at its first read, and the tool goes
// on without a device link.
TEST_F(DownloadTest, SilentDeviceFailsTheDownload)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    InstallActivities(form<frmMain>());
    form<frmMain>().txtLongAddress->setText(QStringLiteral("2651123456"));
    link.device->injectFault(SimFault{SimFault::NoAnswer, 0, -1, -1});
    EXPECT_FALSE(DownloadConfigurazione(0).ok());
    EXPECT_EQ(link.commands(), (std::vector<int>{12, 12, 12, 12, 12}));
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download failed"));
    EXPECT_EQ(gPortCom, -1);
    EXPECT_FALSE(link.port->isOpen());
}

// Abort through the progress window: the download ends after the current
// read with "Download aborted", and the tool goes on offline.
TEST_F(DownloadTest, AbortThroughTheProgressWindow)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    InstallActivities(form<frmMain>());
    int answers = 0;
    installVersionDecoder(&answers, [](int n) {
        if (n == 20)
            QTimer::singleShot(0, [] { form<FrmDownload>().CmdAbort->click(); });
    });
    FrmDownload &dl = form<FrmDownload>();
    dl.show();
    QElapsedTimer t;
    t.start();
    while ((dl.isVisible() || dl.downloadRunning()) && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_FALSE(dl.isVisible());
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download aborted"));
    EXPECT_TRUE(form<frmOK>().isVisible());
    EXPECT_EQ(gPortCom, -1);
    EXPECT_FALSE(gConfigLetta);
    // The read in progress ended; nothing was sent after it.
    EXPECT_LE(link.device->requests.size(), 22u);
    EXPECT_GE(link.device->requests.size(), 20u);
}

// Fills the main window's fields the upload reads.
void fillFields(frmMain &w)
{
    for (int i = 0; i <= 95; ++i)
        if (w.TCfg_Param.exists(i))
            w.TCfg_Param(i)->setText(QStringLiteral("1"));
    for (int i : {3, 10})
        w.TCfg_Param(i)->setText(QStringLiteral("2.5"));
    w.TCfg_Param(31)->setText(QStringLiteral("12.5"));
    w.TCfg_Param(94)->setText(QStringLiteral("OFF"));
    w.CckCfg_Param(23)->setChecked(true);
    optionListHooks().getCmbCfgParamValue = [](int16_t) -> int16_t { return 1; };
    SetOptCfgParValue(81, 1);
    SetOptCfgParValue(85, 0);
    SetActSize(5);
}

// The device identified and the main window's fields filled as the upload
// reads them; False when the identification failed.
bool identifyForUpload()
{
    InstallActivities(form<frmMain>());
    installVersionDecoder();
    if (!IdentificaDispositivo())
        return false;
    fillFields(form<frmMain>());
    return true;
}

// The upload writes back what the windows show, closes with the command
// register and ends with "Upload ok".
TEST_F(DownloadTest, UploadWritesWhatIsShown)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    ASSERT_TRUE(identifyForUpload());
    gStatoConfigurazione = 1;
    link.device->requests.clear();
    EXPECT_TRUE(UploadConfigurazione(0));
    EXPECT_EQ(form<frmOK>().LblStato->text().section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("Upload ok"));
    EXPECT_EQ(gStatoConfigurazione, 0);
    EXPECT_FALSE(form<FrmWait>().isVisible());
    EXPECT_EQ(link.device->single(GetParCode(3)).value_or(-1), 2.5f);
    EXPECT_EQ(link.device->longValue(GetParCode(10)).value_or(-1), 50);  // x 20
    EXPECT_EQ(link.device->longValue(GetParCode(31)).value_or(-1), 1250); // x 100
    EXPECT_EQ(link.device->byteValue(GetParCode(23)).value_or(9), 1);
    EXPECT_EQ(link.device->longValue(191).value_or(-1), 0); // "OFF"
    const Seen seen = link.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<int, int>{130, GetParCode(50)}));
    EXPECT_EQ(link.device->longValue(GetParCode(50)).value_or(-1), 12304);
    // Read-only indexes stay untouched; no calibration data without Completo.
    for (const auto &[cmd, code] : seen) {
        EXPECT_NE(code, GetParCode(49));
        EXPECT_NE(code, GetParCode(86));
        EXPECT_NE(code, GetParCode(6));
        if (cmd == 130) {
            EXPECT_NE(code, 77);
        }
    }
}

// After an upload of values loaded from a file, the panels say "from the
// device"; a field the upload does not write (the dead band) keeps the file
// colour, through a second upload, until the device gives its value.
TEST_F(DownloadTest, UploadLeavesUnwrittenFieldsMarkedAsNotInDevice)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    ASSERT_TRUE(identifyForUpload());
    frmMain &w = form<frmMain>();
    w.TDeadBand->setText(QStringLiteral("0.50"));
    const QColor fileYellow(253, 253, 50);
    auto marked = [&](QWidget *f) {
        return f->palette().color(qobject_cast<QLineEdit *>(f) ? QPalette::Base : QPalette::Window) == fileYellow;
    };
    w.SetStatoConfigurazione(1, true); // a file was loaded
    ASSERT_EQ(panelBackColor(w.ShapeCfg2), fileYellow);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(UploadConfigurazione(0));
        EXPECT_NE(panelBackColor(w.ShapeCfg2), fileYellow);
        EXPECT_TRUE(marked(w.TDeadBand)) << round;
        EXPECT_TRUE(marked(w.T4mAPosition)) << round;
        EXPECT_FALSE(marked(w.TCfg_Param(0)));
        EXPECT_FALSE(marked(w.TCfg_Param(4)));
    }
    // The device's own dead band ends the mark.
    installAnswerDecoder();
    ASSERT_TRUE(SendCommand(131, GetParCode(6), QString(), 5));
    EXPECT_FALSE(marked(w.TDeadBand));
}

// A write the device refuses makes the upload fail, and the configuration
// state stays as it was; so does a calibration field without a number,
// which is never sent as 0.
TEST_F(DownloadTest, RefusedWriteFailsTheUpload)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    ASSERT_TRUE(identifyForUpload());
    gStatoConfigurazione = 1;
    link.device->injectFault(SimFault{SimFault::ResponseCode, 3, 130, 1});
    EXPECT_FALSE(UploadConfigurazione(0));
    const QStringList lines = form<frmOK>().LblStato->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Upload failed"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Not written (the device did not confirm them): ")));
    EXPECT_EQ(lines[2], QStringLiteral("The store command was not sent: the stored configuration was not changed."));
    EXPECT_EQ(gStatoConfigurazione, 1);

    FrmCalibration &cal = form<FrmCalibration>();
    for (QLineEdit *f : {cal.T4mAAdc, cal.T20mAAdc, cal.TPB0bar, cal.TPB3bar, cal.TPI0bar, cal.TPI3bar, cal.TPA0bar,
                         cal.TPA3bar, cal.TPIL0bar, cal.TPIL3bar})
        f->setText(QStringLiteral("1000"));
    cal.T20mAAdc->setText(QString());
    link.device->setLong(78, 3900);
    link.device->requests.clear();
    EXPECT_FALSE(UploadConfigurazione(1));
    EXPECT_EQ(form<frmOK>().LblStato->text().section(QStringLiteral("\r\n"), 0, 1),
              QStringLiteral("Upload failed\r\nNot written (the device did not confirm them): calibration T20mAAdc"));
    EXPECT_EQ(link.device->longValue(77).value_or(-1), 1000);
    EXPECT_EQ(link.device->longValue(78).value_or(-1), 3900);
}

// A value the device does not confirm is named as the user finds it on
// screen, also one without a caption of its own (a box beside a field, a
// list, a value of another window), never as a bare parameter number.
TEST_F(DownloadTest, AValueNotWrittenIsNamedAsTheUserFindsIt)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    ASSERT_TRUE(identifyForUpload());
    const struct {
        int16_t index;
        const char *name; // nullptr: the window's own label, whatever its text
    } cases[] = {
        {23, "Close vel. limit (s/100%) Enabled"},
        {24, "Open vel. limit (s/100%) Enabled"},
        {45, "SWITCHED CTRL FUNCTION Enabled"},
        {48, "0% signal/signal fail position"},
        {68, "Digital OUT 1"},
        {69, "Digital OUT 2"},
        {72, nullptr},
        {79, "Close function"},
        {80, "Open function"},
        {81, "Actuator type"},
        {84, "Actuator size"},
        {85, "Booster type"},
        {91, "Spool oscillation detection"},
        {95, "Dynamic offset map bit"},
    };
    FrmDigOutsCfg &dig = form<FrmDigOutsCfg>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        const QString name =
            (c.name ? QString::fromLatin1(c.name) : dig.LCfg_Param_72_74(int16_t(c.index - 71))->text().simplified()) +
            QStringLiteral(" [%1]").arg(c.index);
        link.device->injectFault(SimFault{SimFault::ResponseCode, 3, -1, 1, GetParCode(c.index)});
        EXPECT_FALSE(UploadConfigurazione(0));
        const QStringList lines = form<frmOK>().LblStato->text().split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1], QStringLiteral("Not written (the device did not confirm them): ") + name);
    }
}

// The upload's "Waiting" window holds one line, a bar and Abort: it has
// their size, not the size of a new window that was never shown.
TEST_F(DownloadTest, TheUploadsWaitingWindowHasTheSizeOfWhatItHolds)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    ASSERT_TRUE(identifyForUpload());
    EXPECT_TRUE(UploadConfigurazione(0));
    ASSERT_TRUE(formLoaded<FrmWait>());
    FrmWait &wait = form<FrmWait>();
    const QSize shown = wait.size(); // as it was shown: hiding keeps it
    EXPECT_LT(shown.height(), 240) << shown.width() << " x " << shown.height();
    EXPECT_LT(shown.width(), 560) << shown.width() << " x " << shown.height();
    EXPECT_GE(shown.width(), wait.lblAttivita->sizeHint().width());
}

// The line goes silent mid-way through the upload, on either link: the
// writes of curve points 7 to 12 never reach the device (every try of each
// lost on the line), the rest arrive. No store command goes out, so the
// device keeps its stored configuration; the result names what was not
// written and says so.
TEST_F(DownloadTest, UploadCutMidWayStoresNothingAndNamesWhatWasNotWritten)
{
    for (const bool modem : {false, true}) {
        SCOPED_TRACE(modem ? "modem" : "RS232");
        SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), modem, true);
        ASSERT_TRUE(identifyForUpload());
        for (int16_t i = 1; i <= 16; ++i)
            SetUserCurvePoint(i, 50.0 + i); // the device holds the linear curve
        const sim::SimDevice::ParamStore before = link.device->paramStore();
        for (int code = 23 + 6; code <= 23 + 11; ++code)
            link.device->injectFault(SimFault{SimFault::Unheard, 0, 130, 5, code});
        link.device->requests.clear();

        EXPECT_FALSE(UploadConfigurazione(0));
        EXPECT_EQ(form<frmOK>().LblStato->text(),
                  QStringLiteral("Upload failed\r\n"
                                 "Not written (the device did not confirm them): curve points 7 to 12\r\n"
                                 "The store command was not sent: the stored configuration was not changed."));
        // Read back: points 1 to 6 and 13 to 16 new, 7 to 12 as they were;
        // nothing stored.
        for (int i = 1; i <= 16; ++i) {
            const int32_t was = before.at(23 + i - 1).integer;
            EXPECT_EQ(link.device->longValue(23 + i - 1).value_or(-1), i >= 7 && i <= 12 ? was : (50 + i) * 100)
                << "point " << i;
        }
        for (const auto &[cmd, code] : link.seen())
            EXPECT_NE(code, GetParCode(50)) << "store command sent";
        EXPECT_FALSE(link.device->calibration->userCopy.has_value());
        EXPECT_EQ(gPortCom, 1);
        unloadAllForms();
    }
}

// A configuration file changes Kp, the dead band and the 4 mA position;
// the upload writes and stores Kp and says which loaded values it left out
// of the device, and why.
TEST_F(DownloadTest, UploadNamesTheLoadedValuesItDoesNotWrite)
{
    ScriptedMsgBox box; // the file's version differs from the device's
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    ASSERT_TRUE(identifyForUpload());
    const int32_t deadBand = 75; // the file's is 0.50
    link.device->setLong(GetParCode(6), deadBand);
    ASSERT_TRUE(CaricaParametriQZK(QStringLiteral(NMQZ_TEST_SOURCE_DIR "/params/data/hand_qz.qzk")));
    frmMain &w = form<frmMain>();
    w.SetStatoConfigurazione(1, true); // as the file menu does
    ASSERT_EQ(w.TCfg_Param(0)->text(), QStringLiteral("3.75"));
    ASSERT_EQ(w.TDeadBand->text(), QStringLiteral("0.50"));

    EXPECT_TRUE(UploadConfigurazione(0));
    const QStringList lines = form<frmOK>().LblStato->text().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Upload ok"));
    EXPECT_EQ(lines[1], QStringLiteral("Not written, kept as loaded: Dead band, 4 mA position (the upload never "
                                       "writes them: send each from its own field)"));
    // Read back: Kp written and stored, the dead band as it was.
    EXPECT_FLOAT_EQ(link.device->single(GetParCode(0)).value_or(-1), 3.75f);
    ASSERT_TRUE(link.device->calibration->userCopy.has_value());
    EXPECT_FLOAT_EQ(link.device->calibration->userCopy->at(GetParCode(0)).single, 3.75f);
    EXPECT_EQ(link.device->longValue(GetParCode(6)).value_or(-1), deadBand);
}

// Values entered with no device connected (Kp, the dead band, the
// set-point), then a device connected and the configuration uploaded: Kp
// reaches the device; the dead band and the set-point, which the upload
// never writes, do not, and the result's first line names them. They stay
// marked with their tips; Kp no longer is.
TEST_F(DownloadTest, UploadHeadlineNamesTheOfflineEditsItDidNotWrite)
{
    ScriptedMsgBox box;
    frmMain &w = form<frmMain>();
    fillFields(w);
    ASSERT_LT(gPortCom, 1);
    const struct {
        std::function<void()> open;
        QLineEdit *field;
        const char *typed;
    } edits[] = {
        {[&w] { w.TCfg_Param_MouseUp(0); }, w.TCfg_Param(0), "2.5"},
        {[&w] { w.TDeadBand_MouseUp(); }, w.TDeadBand, "1.25"},
        {[&w] { w.TCfg_Param_MouseUp(38); }, w.TCfg_Param(38), "40"},
    };
    for (const auto &e : edits) {
        e.open();
        ASSERT_TRUE(formLoaded<FrmSendPar>()) << e.typed;
        form<FrmSendPar>().TParGen->setText(QString::fromLatin1(e.typed));
        form<FrmSendPar>().CmdInvia_Click();
        ASSERT_TRUE(w.IsEnteredOffline(e.field)) << e.typed;
    }
    const QString deadBandTip = w.TDeadBand->toolTip();
    const QString setPointTip = w.TCfg_Param(38)->toolTip();

    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    link.device->setLong(GetParCode(6), 75);
    InstallActivities(w);
    installVersionDecoder();
    ASSERT_TRUE(IdentificaDispositivo());
    link.device->requests.clear();

    EXPECT_TRUE(UploadConfigurazione(0));
    const QStringList lines = form<frmOK>().LblStato->text().split(QStringLiteral("\r\n"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("Upload ok, but these values entered with no device connected were not "
                                       "written: Dead band, Setpoint [38]"));
    EXPECT_FLOAT_EQ(link.device->single(GetParCode(0)).value_or(-1), 2.5f);
    EXPECT_EQ(link.device->longValue(GetParCode(6)).value_or(-1), 75);
    for (const auto &[cmd, code] : link.seen())
        EXPECT_FALSE(cmd == 130 && (code == GetParCode(6) || code == GetParCode(38))) << code;
    EXPECT_FALSE(w.IsMarkedNotInDevice(w.TCfg_Param(0)));
    EXPECT_TRUE(w.IsEnteredOffline(w.TDeadBand));
    EXPECT_EQ(w.TDeadBand->toolTip(), deadBandTip);
    EXPECT_TRUE(w.IsEnteredOffline(w.TCfg_Param(38)));
    EXPECT_EQ(w.TCfg_Param(38)->toolTip(), setPointTip);
}

// Abort through the wait window ends the upload with "Upload aborted".
TEST_F(DownloadTest, AbortThroughTheWaitWindow)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    InstallActivities(form<frmMain>());
    int answers = 0;
    installVersionDecoder(&answers, [](int n) {
        if (n == 10)
            QTimer::singleShot(0, [] { form<FrmWait>().CmdAbort->click(); });
    });
    ASSERT_TRUE(IdentificaDispositivo());
    fillFields(form<frmMain>());
    EXPECT_FALSE(UploadConfigurazione(0));
    const QString text = form<frmOK>().LblStato->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Upload aborted\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nThe store command was not sent: the stored configuration was not "
                                             "changed.")))
        << text.toStdString();
    EXPECT_FALSE(gAttUpload);
    EXPECT_FALSE(gCmdInCorso);
    EXPECT_EQ(gPortCom, 1); // the port stays open
}

} // namespace
