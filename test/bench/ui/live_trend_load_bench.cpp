// Whether the live trend keeps up on a busy machine, measured against a
// control on the same machine at the same time.
//
// The trend runs at rate 1 against nmqz-sim on a pseudo-terminal (its
// samples numbered, so that the samples missing from the chart are known)
// with its chart window shown. Beside it, the control: a minimal poller of
// its own, plain C++ on a thread, that sends the same poll frame at the same
// rate to a second nmqz-sim on its own pseudo-terminal, reads the answer
// with the port library's waits (a late or cut answer waited out as the
// library does, not flushed), pauses as the trend's poll thread does and
// counts the samples the device overwrote before a poll took them. Both lines are paced alike: the direct
// RS232 link (57600 baud) or the HART modem (1200 baud, the device answering
// 30 ms after a request); on the modem the trend runs at the lowest rate
// whose block spans a poll, and so does the control. What the machine's
// scheduling costs shows in both; what the program adds shows in the ratio.
//
// Counters: the samples each lost per minute and their ratio (trend over
// control; 1 when neither lost any, infinite when only the trend did), the
// trend's counted and said losses beside the ones missing from its chart,
// the polls each made per minute, the rate, the load average (1 minute) at
// the start and the end. Each case runs three times: the report gives each
// run and the median, min and max of every counter over the runs. Arguments: line (0 RS232, 1 HART modem), busy (1:
// busy_load.sh runs beside; 0: only whatever else runs on the machine).
// NMQZ_TREND_BENCH_SECONDS sets the length of a run (60 by default).
#include "bench_load.h"
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/graph_acq.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/startup.h"
#include "params/sw_version.h"
#include "platform/port_library.h"
#include "sim/sim_process.h"
#include "support/sample_account.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTrendPort = 47;
constexpr int kControlPort = 48;
constexpr int kPauseMs = 5; // between an answer and the next poll, as the trend's poll thread
const std::array<uint8_t, 6> kLongAddress{0x26, 0x51, 0x12, 0x34, 0x56, 0};

// The control: polls a device on a pseudo-terminal of its own, one poll
// after the other from a thread, and counts what the device's counter says
// was overwritten before a poll took it. It faces the line as the port
// library does: an answer is waited for with the library's waits of that
// line (first byte, gap after the last byte, overall bound), timed by when
// the bytes came; an answer that did not come whole is still owed, and
// before the next poll the line is given the rest of that poll's overall
// bound, or less once whole frames came and the line stayed quiet for the
// gap. What is left on the line then is dropped.
class ControlPoller {
public:
    ~ControlPoller()
    {
        stop();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool open(const QString &path)
    {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return false;
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0)
            return false;
        ::cfmakeraw(&tio);
        return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
    }
    void start(uint8_t cmd, uint8_t rate, const PortWaits &waits)
    {
        cmd_ = cmd;
        rate_ = rate;
        waits_ = waits;
        thread_ = std::thread([this] { run(); });
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::atomic<long> polls{0}, unanswered{0}, samples{0}, lost{0};

private:
    using Clock = std::chrono::steady_clock;
    static int msUntil(Clock::time_point t)
    {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count());
    }
    // Reads what comes within ms milliseconds (nothing when ms <= 0 and
    // nothing is there) onto got; whether anything came.
    bool readSome(std::vector<uint8_t> &got, int ms)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, std::max(ms, 0)) <= 0)
            return false;
        uint8_t buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0)
            return false;
        got.insert(got.end(), buf, buf + n);
        return true;
    }
    static bool wholeFramesOnly(const std::vector<uint8_t> &bytes)
    {
        int at = 0;
        while (at < int(bytes.size())) {
            const int n = frameCompleteLength(bytes.data() + at, int(bytes.size()) - at);
            if (n <= 0)
                return false;
            at += n;
        }
        return !bytes.empty();
    }
    // The answer to the poll sent at `sent`: its frame once whole, empty
    // when a wait ran out first (what came is then owed's start).
    std::vector<uint8_t> answer(Clock::time_point sent)
    {
        std::vector<uint8_t> got;
        const auto overallBy = sent + std::chrono::milliseconds(waits_.overallMs);
        auto by = sent + std::chrono::milliseconds(waits_.firstByteMs);
        for (;;) {
            if (const int n = frameCompleteLength(got.data(), int(got.size())); n > 0)
                return std::vector<uint8_t>(got.begin(), got.begin() + n);
            if (readSome(got, msUntil(std::min(by, overallBy)))) {
                by = Clock::now() + std::chrono::milliseconds(waits_.gapMs);
                continue;
            }
            if (Clock::now() >= std::min(by, overallBy)) {
                owedUntil_ = overallBy;
                owedHead_ = got;
                return {};
            }
        }
    }
    // The rest of an answer that did not come whole, read and dropped.
    void waitOutOwedAnswer()
    {
        std::vector<uint8_t> late;
        late.swap(owedHead_);
        Clock::time_point lastAt{};
        while (Clock::now() < owedUntil_) {
            if (wholeFramesOnly(late) && Clock::now() - lastAt >= std::chrono::milliseconds(waits_.gapMs))
                break;
            if (readSome(late, std::min(msUntil(owedUntil_), waits_.gapMs)))
                lastAt = Clock::now();
        }
        owedUntil_ = {};
    }
    void run()
    {
        uint8_t counterByte = 0;
        long last = 0; // the device's counter of the last block, extended past its wraps; 0 none yet
        std::array<uint8_t, 18> frame{};
        while (!stop_) {
            const int len = GraphAcquisition::BuildPollFrame(frame, kLongAddress, cmd_, counterByte, rate_);
            waitOutOwedAnswer();
            ::tcflush(fd_, TCIFLUSH); // stale bytes, as the port library drops them
            const auto sent = Clock::now();
            if (::write(fd_, frame.data(), size_t(len)) != len)
                break;
            ++polls;
            const std::vector<uint8_t> whole = answer(sent);
            // Preambles, delimiter (long-frame answer), 5 address bytes,
            // command, byte count, data (response code first), checksum.
            size_t at = 0;
            while (at < whole.size() && whole[at] == 0xFF)
                ++at;
            std::vector<uint8_t> data;
            if (at + 8 < whole.size() && whole[at] == 0x86 && at + 8 + whole[at + 7] <= whole.size())
                data.assign(whole.begin() + long(at + 8), whole.begin() + long(at + 8 + whole[at + 7]));
            if (data.size() < 4 || data[0] != 0) {
                ++unanswered;
            } else {
                long c = data[2];
                const long n = data[3];
                if (c < last)
                    c += (last - c + 255) / 256 * 256;
                if (last > 0) {
                    const long d = c - last;
                    if (d > n)
                        lost += d - n;
                    samples += std::min(d, n);
                }
                last = c;
                counterByte = data[2];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
        }
    }
    int fd_ = -1;
    uint8_t cmd_ = 202, rate_ = 1;
    PortWaits waits_{300, 30, 600};
    Clock::time_point owedUntil_{};
    std::vector<uint8_t> owedHead_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_LiveTrendBesideAControl(benchmark::State &state)
{
    const bool modem = state.range(0) != 0;
    const bool busy = state.range(1) != 0;
    const int seconds = qEnvironmentVariableIsSet("NMQZ_TREND_BENCH_SECONDS")
                            ? std::max(5, qEnvironmentVariableIntValue("NMQZ_TREND_BENCH_SECONDS"))
                            : 60;
    const QString version = QStringLiteral("QZM_2.2.011 H");
    QStringList simArgs{QStringLiteral("--family"), QStringLiteral("QZM"), QStringLiteral("--version"), version,
                        QStringLiteral("--numbered-samples")};
    simArgs << QStringLiteral("--baud") << (modem ? QStringLiteral("1200") : QStringLiteral("57600"));
    if (modem)
        simArgs << QStringLiteral("--turnaround") << QStringLiteral("30");
    state.SetLabel(QGuiApplication::platformName().toStdString());

    QProcess load;
    if (busy) {
        load.start(QStringLiteral("bash"), {QStringLiteral(NMQZ_BUSY_LOAD)});
        if (!load.waitForStarted(5000)) {
            state.SkipWithError("the load did not start");
            return;
        }
        QThread::sleep(5); // the load settles before the run
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        resetRunStateForTest();
        setProgramFolderForTest(dir.path());
        setSettingsFolderForTest(dir.path());
        gFileLog = dir.filePath(QStringLiteral("NMQZ.log"));
        QStringList events;
        reportHooks().messageLog = [](const QString &) {};
        reportHooks().eventLog = [&events](const QString &text, int, const QString &) { events << text; };
        ScriptedMsgBox boxes;

        QProcess trendSim, controlSim;
        const QString controlPath = startSimOnPort(controlSim, simArgs, kControlPort);
        if (startSimOnPort(trendSim, simArgs, kTrendPort).isEmpty() || controlPath.isEmpty()) {
            state.SkipWithError("nmqz-sim did not start");
            break;
        }
        ControlPoller control;
        if (!control.open(controlPath)) {
            state.SkipWithError("the control's terminal did not open");
            break;
        }

        // The trend as after the identification of the device, its chart
        // window shown.
        gModCom = modem ? 1 : 0;
        gPortCom = kTrendPort;
        gTipoGrafico = 2;
        gPacket = std::make_unique<clsPacket>();
        ApriPorta();
        if (gPortHandle != 0) {
            state.SkipWithError("the trend's port did not open");
            break;
        }
        QString text = version;
        ConvertStringSWVersion(text, gDeviceSWVersion);
        gDeviceSWVersion.SubKind = 0;
        installGrafMng();
        FrmGrafMng &m = form<FrmGrafMng>();
        m.Init();
        m.m_Acq.m_LongAddr = kLongAddress;
        m.m_Acq.m_bLongAddrOk = true;
        FrmGraf &g = form<FrmGraf>();
        g.resize(1000, 700);
        g.show();
        QApplication::processEvents();
        m.TRate->setText(QStringLiteral("1"));

        state.counters["load_at_start"] = loadAverage();
        m.StartGrafico(true);
        g.Grafico.MaxPunti(200000); // the whole run on the chart
        const int rate = m.m_Acq.m_Rate;
        control.start(202, uint8_t(rate), portWaits(modem ? PortLinkMode::HartModem : PortLinkMode::Rs232));
        QElapsedTimer t;
        t.start();
        QEventLoop run;
        QTimer::singleShot(seconds * 1000, &run, &QEventLoop::quit);
        run.exec();
        m.StopGrafico();
        control.stop();
        const double minutes = double(t.elapsed()) / 60000.0;
        state.counters["load_at_end"] = loadAverage();

        const ChartAccount a = accountChart(g.Grafico, m.m_TimeInterval);
        const SaidLosses said = saidLosses(events);
        const double trendLost = double(a.missing + a.breakMissing) / minutes;
        const double controlLost = double(control.lost.load()) / minutes;
        state.counters["rate"] = rate;
        state.counters["trend_lost_per_min"] = trendLost;
        state.counters["control_lost_per_min"] = controlLost;
        state.counters["lost_ratio"] = controlLost > 0 ? trendLost / controlLost
                                       : trendLost > 0 ? std::numeric_limits<double>::infinity()
                                                       : 1.0;
        state.counters["trend_counted_lost_per_min"] = double(said.count + m.m_Acq.m_GapSamples) / minutes;
        state.counters["trend_unaccounted"] =
            double(unaccounted(a, said, m.m_Acq.m_LostTotal, m.m_Acq.m_GapSamples, m.m_Acq.m_Rate == rate).size());
        state.counters["trend_samples_per_min"] = double(a.samples.size()) / minutes;
        state.counters["control_samples_per_min"] = double(control.samples.load()) / minutes;
        state.counters["trend_polls_per_min"] = double(m.m_Acq.m_Polls) / minutes;
        state.counters["control_polls_per_min"] = double(control.polls.load()) / minutes;
        state.counters["control_unanswered"] = double(control.unanswered.load());
        state.counters["sim_realtime"] = simRealTime(trendSim) && simRealTime(controlSim) ? 1 : 0;

        g.hide();
        unloadAllForms();
        ClosePort();
        gPacket.reset();
        trendSim.kill();
        controlSim.kill();
        trendSim.waitForFinished(2000);
        controlSim.waitForFinished(2000);
    }
    if (busy) {
        load.terminate();
        load.waitForFinished(5000);
    }
    resetRunStateForTest();
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
}

} // namespace

BENCHMARK(BM_LiveTrendBesideAControl)
    ->ArgNames({"modem", "busy"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kSecond);
