// Every read of the configuration download is checked, on either link: a
// read the line stalls through all its tries (the request and the first
// 8 bytes of each answer pass, the rest is held 4 s) ends the download
// with "Download failed" and the name of what was not read, never with
// "Download ok". The simulated positioner runs in-process on a line paced
// to the link's speed, with the line's time on a simulated clock.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_ok.h"
#include "link/ui/download.h"
#include "mainwin/ui/startup_fixture.h"
#include "params/par_table.h"
#include "test_support.h"

#include <algorithm>

namespace {

struct DownloadLine {
    const char *name;
    int mode; // 0 RS232, 1 HART modem
    int baud, turnaroundMs;
};

// A read after the parameters: command (0: the digital-output window's
// own reads, which a download after the first one does not need to send),
// device code (-1: none) and the name the download gives it when it was
// not read.
struct LastRead {
    int cmd, code;
    const char *name;
};

struct DownloadDevice {
    sim::Family family;
    const char *firmware;
    std::vector<LastRead> last; // in the download's order, RS232
};

// The reads after the parameters of the two families' newest firmware
// (the modem link leaves out command 7).
const DownloadDevice kDevices[] = {
    {sim::Family::QZ,
     "QZN_2.4.000 H",
     {{7, -1, "Polling address"},
      {133, 188, "Quick exit at 100%"},
      {133, 195, "Quick exit at 0%"},
      {131, 196, "Quick exit 0% value"},
      {131, 197, "Quick exit 100% value"},
      {133, 198, "Pressure fall-back"},
      {133, 201, "Pressure safety shut-down"},
      {131, 77, "calibration T4mAAdc"},
      {131, 78, "calibration T20mAAdc"},
      {131, 81, "calibration TPB0bar"},
      {131, 82, "calibration TPB3bar"},
      {131, 83, "calibration TPI0bar"},
      {131, 84, "calibration TPI3bar"},
      {131, 85, "calibration TPA0bar"},
      {131, 86, "calibration TPA3bar"},
      {131, 87, "calibration TPIL0bar"},
      {131, 88, "calibration TPIL3bar"},
      {0, -1, "Digital outputs"}}},
    {sim::Family::QZM,
     "MZN_2.4.000 H",
     {{7, -1, "Polling address"},
      {133, 198, "Pressure fall-back"},
      {131, 206, "calibration TSpoolCorrection"},
      {131, 77, "calibration T4mAAdc"},
      {131, 78, "calibration T20mAAdc"},
      {131, 81, "calibration TPB0bar"},
      {131, 82, "calibration TPB3bar"},
      {131, 83, "calibration TPI0bar"},
      {131, 84, "calibration TPI3bar"},
      {131, 85, "calibration TPA0bar"},
      {131, 86, "calibration TPA3bar"},
      {131, 87, "calibration TPIL0bar"},
      {131, 88, "calibration TPIL3bar"},
      {131, 164, "Friction"},
      {131, 203, "calibration TILDacOffset"},
      {133, 207, "Board type"}}},
};

using Seen = std::vector<std::pair<int, int>>;

class DownloadEveryReadTest : public StartupFixture, public ::testing::WithParamInterface<DownloadLine> {
protected:
    double lineMs = 0; // the simulated clock

    // The device of that family on the paced line, the start-up done on
    // the link of the test (with a fault armed before, when given).
    void start(const DownloadDevice &d, const std::function<void()> &beforeStartUp = {})
    {
        device = std::make_shared<sim::SimDevice>(d.family, QString::fromLatin1(d.firmware));
        auto backend = std::make_unique<sim::SimPortBackend>(device, std::vector<int>{1});
        port = backend.get();
        setPortBackend(std::move(backend));
        device->setClock([this] { return lineMs; });
        port->spend = [this](int ms) { lineMs += ms; };
        port->pace = sim::WirePace{GetParam().baud, GetParam().turnaroundMs};
        linkSteps = {confirm(1, GetParam().mode)};
        if (beforeStartUp)
            beforeStartUp();
        Main();
        if (formLoaded<frmMain>())
            form<frmMain>().TimerRefresh->stop();
    }

    // The line goes quiet: what it still holds is dropped.
    void settle()
    {
        device->tick = nullptr;
        device->clearFaults();
        port->restartDevice(device);
    }

    Seen seen() const
    {
        Seen out;
        for (const sim::SimRequest &r : device->requests) {
            const bool coded = r.command >= 128 && r.command <= 135 && r.data.size() >= 2;
            out.emplace_back(r.command, coded ? (r.data[0] << 8 | r.data[1]) : -1);
        }
        return out;
    }

    // The reads after the parameters on this link.
    static std::vector<LastRead> lastReads(const DownloadDevice &d)
    {
        std::vector<LastRead> out;
        for (const LastRead &r : d.last)
            if (r.cmd != 7 || GetParam().mode == 0)
                out.push_back(r);
        return out;
    }

    // Every try of that read stalls on the line: its request and the first
    // 8 bytes of the answer pass, the rest is held 4 s.
    static sim::SimFault stalled(int cmd, int code)
    {
        sim::SimFault f;
        f.kind = sim::SimFault::Split;
        f.command = cmd;
        f.code = code;
        f.count = 5;
        f.splitAt = 8;
        f.delayMs = 4000;
        return f;
    }

    // The result's line that names what was not read: the read the
    // download stopped at, and how many it left.
    static QString notRead(const char *name, size_t after)
    {
        QString text = QStringLiteral("Not read (the device did not give them): ") + QString::fromLatin1(name);
        if (after > 0)
            text += QStringLiteral(" and the %1 values after it").arg(after);
        return text;
    }
};

// A download again (the configuration read before, the link kept), with
// each of the reads after the parameters stalled in turn: "Download
// failed" and its name, and the download went no further.
TEST_P(DownloadEveryReadTest, AStalledLastReadFailsTheDownloadAndIsNamed)
{
    ScriptedMsgBox boxes;
    for (const DownloadDevice &d : kDevices) {
        SCOPED_TRACE(d.firmware);
        resetRunState();
        start(d);
        ASSERT_TRUE(gConfigLetta);
        const std::vector<LastRead> last = lastReads(d);

        // A clean download ends with these reads.
        settle();
        device->requests.clear();
        ASSERT_TRUE(DownloadConfigurazione(0).ok());
        const Seen clean = seen();
        ASSERT_GT(clean.size(), last.size());
        Seen want;
        for (const LastRead &r : last)
            if (r.cmd != 0)
                want.emplace_back(r.cmd, r.code);
        const Seen tail(clean.end() - std::ptrdiff_t(want.size()), clean.end());
        ASSERT_EQ(tail, want);
        const size_t lastFrom = clean.size() - want.size();

        for (size_t k = 0; k < last.size(); ++k) {
            const LastRead &r = last[k];
            if (r.cmd == 0)
                continue;
            SCOPED_TRACE(r.name);
            settle();
            device->requests.clear();
            // Armed once the parameters are read, so that a parameter of the
            // same device code is not the one stalled.
            device->tick = [lastFrom, f = stalled(r.cmd, r.code), armed = true](sim::SimDevice &dev) mutable {
                if (armed && dev.requests.size() >= lastFrom) {
                    armed = false;
                    dev.injectFault(f);
                }
            };
            EXPECT_FALSE(DownloadConfigurazione(0).ok());
            EXPECT_EQ(form<frmOK>().LblStato->text().toStdString(),
                      (QStringLiteral("Download failed\r\n") + notRead(r.name, last.size() - k - 1)).toStdString());
            // It stopped at the stalled read: nothing after it was asked.
            const Seen got = seen();
            const auto at = std::find(got.begin() + std::ptrdiff_t(std::min(lastFrom, got.size())), got.end(),
                                      std::make_pair(r.cmd, r.code));
            ASSERT_NE(at, got.end());
            for (auto it = at; it != got.end(); ++it)
                EXPECT_TRUE(*it == std::make_pair(r.cmd, r.code) || it->first == 0)
                    << "asked " << it->first << " " << it->second << " after it";
            EXPECT_EQ(gPortCom, 1) << "the link is kept";
        }
        unloadAllForms();
    }
}

// The start-up's download with one read stalled: the calibration point of
// device code 84 (QZM), and the digital-output window's own read of a
// mask the parameters' read said not implemented (QZ). The box says the
// download failed and what was not read, the link dialog comes again, and
// no configuration is taken as read.
TEST_P(DownloadEveryReadTest, AStalledReadAtStartUpIsSaidInTheBox)
{
    const struct {
        const DownloadDevice &device;
        const char *name;
        size_t after;
        std::function<void(sim::SimDevice &)> fault;
    } cases[] = {
        {kDevices[1], "calibration TPI3bar", 7,
         [](sim::SimDevice &dev) {
             // Armed by the read just before the calibration points, so
             // that a parameter of device code 84 is not the one stalled.
             dev.tick = [armed = true](sim::SimDevice &d) mutable {
                 if (!armed || d.requests.empty())
                     return;
                 const sim::SimRequest &r = d.requests.back();
                 if (r.command == 131 && r.data.size() >= 2 && (r.data[0] << 8 | r.data[1]) == 206) {
                     armed = false;
                     d.injectFault(stalled(131, 84));
                 }
             };
         }},
        {kDevices[0], "Digital outputs", 0,
         [](sim::SimDevice &dev) {
             sim::SimFault lacks;
             lacks.kind = sim::SimFault::ResponseCode;
             lacks.responseCode = 64;
             lacks.command = 131;
             lacks.code = GetParCode(68);
             dev.injectFault(lacks);
             dev.injectFault(stalled(131, GetParCode(68)));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetRunState();
        ScriptedMsgBox boxes;
        linkShown = 0;
        // Identified, then the download meets the stall.
        const auto download = startupDialogHooks().download;
        startupDialogHooks().download = [&] {
            c.fault(*device);
            download();
        };
        start(c.device);
        startupDialogHooks().download = download;
        EXPECT_EQ(linkShown, 2);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text.toStdString(),
                  (QStringLiteral("Download failed\r\nThe device on port COM1 did not answer every read of the "
                                  "configuration.\r\n") +
                   notRead(c.name, c.after))
                      .toStdString());
        EXPECT_FALSE(gConfigLetta);
        EXPECT_EQ(gPortCom, -1);
        unloadAllForms();
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DownloadEveryReadTest,
                         ::testing::Values(DownloadLine{"modem", 1, 1200, 30}, DownloadLine{"RS232", 0, 57600, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
