// nmqz-sim: the simulated positioner on a pseudo-terminal. It prints the
// path of the terminal's device on its first output line and answers HART
// requests there until it is ended (SIGTERM or SIGINT end it at once,
// whatever it is doing).
//
//   nmqz-sim [--family QZ|QZM] [--version TEXT] [--address N]
//            [--status N] [--no-cold-start] [--link PATH]
//            [--dead-time MS] [--tau MS] [--second-order ZETA:OMEGA]
//            [--travel MIN:MAX] [--friction BAR]
//            [--fault KIND[:COMMAND[:COUNT[:CODE]]]]... [--events N[:OLDEST]]
//            [--tune-ms MS[:FAST_MS]] [--stuck-valve] [--mode N]
//            [--graph 202|200|151] [--numbered-samples] [--tell-polls]
//            [--baud N] [--turnaround MS] [--answer-log PATH]
//
// The valve options (dead time, lags, travel stops, friction) are in
// sim_options.h; --help describes them.
// --link PATH keeps a symbolic link at PATH to the terminal while the
// program runs, so that a port mapping ("COM7=/tmp/nmqz-sim") stays the
// same from one run to the next. A symbolic link already at PATH (left by
// an earlier run) is replaced; any other file there is left alone and the
// program refuses to start. The link is removed when the program ends.
//
// KIND is no-answer, checksum, other-command, busy, cut, code=N (answer
// with response code N), refuse=N (refuse with response code N without
// carrying the request out), unheard (the request lost on the line: not
// carried out, no answer), split=MS[/BYTES] (the answer's first BYTES, 8
// when left out, then the rest MS later), late=MS (the whole answer MS
// late) or held=MS[/BYTES] (the answer on the line in time, but its bytes
// from BYTES on delivered MS late, those due by then at once, as a loaded
// PC or a converter delivers them). A fault applies to every answer (or to those of
// COMMAND, and of a parameter command only to those of the device code
// CODE) COUNT times, every time when COUNT is left out or 0. --events puts
// N sample events (at most 32) into the device's event log, the oldest in
// slot OLDEST (0 when left out). --graph sets the newest live-graph command
// the firmware answers (by default the one of its family and version).
// --numbered-samples makes every live-graph sample carry its own number and
// its sampling tick in place of its two actuator pressures (sim_graph.h);
// --tell-polls prints "heard poll N" as soon as the device has the whole
// of its Nth live-graph poll (before the turnaround and its answer), and
// "graph poll N" once the device has answered its Nth
// live-graph poll: a test sees what the device did and when.
// Like a real device just started, it raises the cold-start flag in its
// first answer to each master; --no-cold-start starts it without.
// --tune-ms sets how long a self tune (and a fast one) runs, --stuck-valve
// makes the valve stick so that a self tune fails, --mode sets the service
// mode the device starts in. --baud paces what the device sends to the
// line's speed (sim_wire.h), --turnaround adds its reply delay.
// --answer-log PATH writes a line to PATH for every answer the device
// sends, before it goes on the line, and for every request it hears and
// leaves unanswered: the request it answers (its index
// among the requests received, 0 first), that request's command, device
// code (-1 when none) and data, the answer's bytes, in hexadecimal
// ("-" for none), and the device's clock (ms since it started) when the
// request was whole; a frame the device sends by itself has the index -1
// and no time (sim::answerLogLine, read back by sim::readAnswerLog).
#include "sim/sim_calibration.h"
#include "sim/sim_device.h"
#include "sim/sim_event_log.h"
#include "sim/sim_graph.h"
#include "sim/sim_options.h"
#include "sim/sim_wire.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// The link made by --link and the terminal it points to, kept where the
// signal handler can reach them without allocating.
char gLinkPath[4096] = {};
char gPtyPath[4096] = {};

// Removes the link when it still points to this program's terminal (a
// newer run may have taken the path over).
void removeLink()
{
    if (!gLinkPath[0])
        return;
    char target[sizeof gPtyPath] = {};
    const ssize_t n = ::readlink(gLinkPath, target, sizeof target - 1);
    if (n > 0 && std::strcmp(target, gPtyPath) == 0)
        ::unlink(gLinkPath);
}

// Ends the program at once: the device may be in the middle of anything
// (a write that the line does not take, a long computation), and a
// terminating signal must never wait for it. Only async-signal-safe calls.
void onSignal(int)
{
    removeLink();
    ::_exit(0);
}

bool copyPath(char (&dst)[4096], const QByteArray &src)
{
    if (src.size() >= int(sizeof dst))
        return false;
    std::memcpy(dst, src.constData(), size_t(src.size()));
    dst[src.size()] = 0;
    return true;
}

// Points a symbolic link at path to the terminal, replacing an earlier
// link there (made under a temporary name and renamed over it, so the path
// never names nothing while an old link is replaced).
bool makeLink(const char *path, const char *pty)
{
    struct stat st {};
    if (::lstat(path, &st) == 0 && !S_ISLNK(st.st_mode)) {
        std::fprintf(stderr, "nmqz-sim: %s exists and is not a symbolic link\n", path);
        return false;
    }
    const QByteArray tmp = QByteArray(path) + ".tmp" + QByteArray::number(qint64(::getpid()));
    ::unlink(tmp.constData());
    if (::symlink(pty, tmp.constData()) != 0 || ::rename(tmp.constData(), path) != 0) {
        std::perror("nmqz-sim: link");
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

// What each device option does and the values that make sense.
const char kDeviceOptionsHelp[] =
    "--family QZ|QZM         device family (default QZ)\n"
    "--version TEXT          firmware version text (default QZN_2.4.000 H, or MZN_2.4.000 H\n"
    "                        with --family QZM). Below 1.7 (QZN_1.6.000 H; with --family QZM\n"
    "                        MZN_1.6.000 H) the tool shows the fast-capture graph and no valve\n"
    "                        tests; PZN_2.4.000 H is the QZ Compact edition\n"
    "--address N             polling address, 0 to 63 (default 0; the HART modem link asks it)\n"
    "--status N              device status byte of every answer, 0 to 255 (default 0; for\n"
    "                        example 16: more status available); the first answer to each\n"
    "                        master adds the cold-start flag 32 unless --no-cold-start\n"
    "--link PATH             keep a symbolic link at PATH to the terminal while running\n"
    "                        (for example /tmp/nmqz-sim, mapped as COM7=/tmp/nmqz-sim)\n"
    "--fault KIND[:COMMAND[:COUNT[:CODE]]]\n"
    "                        answer wrongly: KIND no-answer, checksum, other-command, busy,\n"
    "                        cut, code=N (response code N), refuse=N (response code N and\n"
    "                        the request not carried out), unheard (the request lost on\n"
    "                        the line: not carried out, no answer), split=MS[/BYTES] (the\n"
    "                        answer's first BYTES, default 8, then the rest MS later, 1 to\n"
    "                        60000), late=MS (the whole answer MS late) or held=MS[/BYTES]\n"
    "                        (the answer in time on the line, its bytes from BYTES on\n"
    "                        delivered MS late, those due by then at once); only for COMMAND (0 to 255),\n"
    "                        of a parameter command only for device code CODE; COUNT times\n"
    "                        (every time when 0 or left out). May be given again\n"
    "--events N[:OLDEST]     N sample events, 0 to 32, in the event log, the oldest in slot\n"
    "                        OLDEST, 0 to 31 (default 0 events)\n"
    "--tune-ms MS[:FAST_MS]  how long a self tune runs, ms, 100 to 3600000 (default 8000; a\n"
    "                        fast one half of MS unless FAST_MS is given)\n"
    "--stuck-valve           the valve does not move during a self tune, which then fails\n"
    "--mode N                service mode the device starts in: 0 to 4, 5 only for QZM\n"
    "                        (default 0)\n"
    "--graph 202|200|151     newest live-graph command the firmware answers (default: that of\n"
    "                        its family and version)\n"
    "--answer-log PATH       write every answer sent, with the request it answers, to PATH\n"
    "--numbered-samples      each live-graph sample carries its number (low 16 bits) as its\n"
    "                        first pressure and its sampling tick (time / 15.6 ms, low 16\n"
    "                        bits) as its second\n"
    "--tell-polls            print \"heard poll N\" on the Nth live-graph poll, \"graph poll N\" after answering it\n"
    "--no-cold-start         no cold-start flag in the first answer to each master (a device\n"
    "                        that did not just start)\n";

[[noreturn]] void usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "nmqz-sim: %s\n", why);
    std::fprintf(stderr,
                 "usage: nmqz-sim [--family QZ|QZM] [--version TEXT] [--address N] [--status N]\n"
                 "                [--no-cold-start] [--link PATH] %s\n"
                 "                [--fault KIND[:COMMAND[:COUNT[:CODE]]]]... [--events N[:OLDEST]]\n"
                 "                [--tune-ms MS[:FAST_MS]] [--stuck-valve] [--mode N]\n"
                 "                [--graph 202|200|151] [--numbered-samples] [--tell-polls] %s\n"
                 "                [--answer-log PATH]\n"
                 "%s%s%s",
                 sim::kValveOptionsUsage, sim::kWireOptionsUsage, kDeviceOptionsHelp, sim::kValveOptionsHelp,
                 sim::kWireOptionsHelp);
    std::exit(why ? 2 : 0);
}

int number(const char *text, int lo, int hi, const char *what)
{
    bool ok = false;
    const int v = QString::fromLocal8Bit(text).toInt(&ok);
    if (!ok || v < lo || v > hi)
        usage(what);
    return v;
}

sim::SimFault parseFault(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    sim::SimFault f;
    f.count = -1;
    const QString kind = parts.value(0);
    if (kind == QLatin1String("no-answer"))
        f.kind = sim::SimFault::NoAnswer;
    else if (kind == QLatin1String("checksum"))
        f.kind = sim::SimFault::BadChecksum;
    else if (kind == QLatin1String("other-command"))
        f.kind = sim::SimFault::OtherCommand;
    else if (kind == QLatin1String("busy"))
        f.kind = sim::SimFault::Busy;
    else if (kind == QLatin1String("cut"))
        f.kind = sim::SimFault::CutFrame;
    else if (kind == QLatin1String("unheard"))
        f.kind = sim::SimFault::Unheard;
    else if (kind.startsWith(QLatin1String("split="))) {
        // split=MS or split=MS/BYTES: the first BYTES (8) of the answer, the
        // rest MS later.
        const QStringList v = kind.mid(6).split(QLatin1Char('/'));
        f.kind = sim::SimFault::Split;
        f.delayMs = number(v[0].toLocal8Bit().constData(), 1, 60000, "bad split delay");
        if (v.size() > 1)
            f.splitAt = number(v[1].toLocal8Bit().constData(), 1, 255, "bad split byte count");
    } else if (kind.startsWith(QLatin1String("held="))) {
        // held=MS or held=MS/BYTES: the answer on the line in time, its
        // bytes from BYTES (8) on delivered MS late, those due by then at once.
        const QStringList v = kind.mid(5).split(QLatin1Char('/'));
        f.kind = sim::SimFault::Held;
        f.delayMs = number(v[0].toLocal8Bit().constData(), 1, 60000, "bad held delay");
        if (v.size() > 1)
            f.splitAt = number(v[1].toLocal8Bit().constData(), 1, 255, "bad held byte count");
    } else if (kind.startsWith(QLatin1String("late="))) {
        f.kind = sim::SimFault::Late;
        f.delayMs = number(kind.mid(5).toLocal8Bit().constData(), 1, 60000, "bad late delay");
    } else if (kind.startsWith(QLatin1String("code="))) {
        f.kind = sim::SimFault::ResponseCode;
        f.responseCode = uint8_t(number(kind.mid(5).toLocal8Bit().constData(), 0, 255, "bad response code"));
    } else if (kind.startsWith(QLatin1String("refuse="))) {
        f.kind = sim::SimFault::Refused;
        f.responseCode = uint8_t(number(kind.mid(7).toLocal8Bit().constData(), 1, 255, "bad response code"));
    } else
        usage("unknown fault kind");
    if (parts.size() > 1)
        f.command = number(parts[1].toLocal8Bit().constData(), 0, 255, "bad fault command");
    if (parts.size() > 2) {
        f.count = number(parts[2].toLocal8Bit().constData(), 0, 1000000, "bad fault count");
        if (f.count == 0)
            f.count = -1;
    }
    if (parts.size() > 3)
        f.code = number(parts[3].toLocal8Bit().constData(), 0, 65535, "bad fault parameter code");
    return f;
}

bool writeAll(int fd, const uint8_t *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                ::usleep(1000);
                continue;
            }
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Sends bytes at the line's pace: byte i is complete at start + (i + 1)
// byte times. Unpaced, all at once.
// A line delay holds back the bytes from its byte on for its time.
bool writePaced(int fd, const uint8_t *p, size_t n, const sim::WirePace &pace,
                std::chrono::steady_clock::time_point start, std::optional<sim::SimLineDelay> delay = std::nullopt)
{
    const size_t heldFrom = delay ? std::min(size_t(std::max(delay->atByte, 0)), n) : n;
    const auto held = std::chrono::microseconds(delay ? int64_t(delay->delayMs * 1000) : 0);
    if (!pace.paced()) {
        if (!writeAll(fd, p, heldFrom))
            return false;
        std::this_thread::sleep_until(start + held);
        return writeAll(fd, p + heldFrom, n - heldFrom);
    }
    // Held back on the PC: the held bytes go once the first of them is
    // delayMs late, at once while their time on the line has passed.
    const auto released = start + std::chrono::microseconds(int64_t(pace.bytesMs(int(heldFrom) + 1) * 1000)) + held;
    for (size_t i = 0; i < n; ++i) {
        const auto due = start + std::chrono::microseconds(int64_t(pace.bytesMs(int(i) + 1) * 1000));
        if (i >= heldFrom && delay->catchUp)
            std::this_thread::sleep_until(std::max(due, released));
        else
            std::this_thread::sleep_until(i >= heldFrom ? due + held : due);
        if (!writeAll(fd, p + i, 1))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    sim::Family family = sim::Family::QZ;
    QByteArray linkPath;
    QString version;
    int address = 0, status = 0;
    std::vector<std::pair<QString, QString>> valveOptions;
    std::vector<sim::SimFault> faults;
    int events = 0, oldest = 0;
    double tuneMs = -1, fastTuneMs = -1;
    bool stuck = false;
    int mode = -1;
    int graphCommand = 0;
    bool numberedSamples = false, tellPolls = false, coldStart = true;
    sim::WirePace pace;
    QByteArray answerLogPath;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage("missing value");
            return argv[++i];
        };
        if (a == QLatin1String("--help")) {
            usage(nullptr);
        } else if (a == QLatin1String("--family")) {
            const QString v = QString::fromLocal8Bit(value()).toUpper();
            if (v == QLatin1String("QZ"))
                family = sim::Family::QZ;
            else if (v == QLatin1String("QZM"))
                family = sim::Family::QZM;
            else
                usage("family must be QZ or QZM");
        } else if (a == QLatin1String("--version")) {
            version = QString::fromLocal8Bit(value());
        } else if (a == QLatin1String("--address")) {
            address = number(value(), 0, 63, "address must be 0 to 63");
        } else if (a == QLatin1String("--status")) {
            status = number(value(), 0, 255, "status must be 0 to 255");
        } else if (sim::isValveOption(a)) {
            valveOptions.emplace_back(a, QString::fromLocal8Bit(value()));
        } else if (sim::isWireOption(a)) {
            const QString why = sim::applyWireOption(pace, a, QString::fromLocal8Bit(value()));
            if (!why.isEmpty())
                usage(why.toLocal8Bit().constData());
        } else if (a == QLatin1String("--link")) {
            linkPath = value();
            if (linkPath.isEmpty())
                usage("empty link path");
        } else if (a == QLatin1String("--answer-log")) {
            answerLogPath = value();
            if (answerLogPath.isEmpty())
                usage("empty answer log path");
        } else if (a == QLatin1String("--fault")) {
            faults.push_back(parseFault(QString::fromLocal8Bit(value())));
        } else if (a == QLatin1String("--events")) {
            const QStringList parts = QString::fromLocal8Bit(value()).split(QLatin1Char(':'));
            events = number(parts[0].toLocal8Bit().constData(), 0, sim::SimEventLog::kSlots, "events must be 0 to 32");
            if (parts.size() > 1)
                oldest = number(parts[1].toLocal8Bit().constData(), 0, sim::SimEventLog::kSlots - 1,
                                "oldest event slot must be 0 to 31");
        } else if (a == QLatin1String("--tune-ms")) {
            const QStringList parts = QString::fromLocal8Bit(value()).split(QLatin1Char(':'));
            tuneMs = number(parts[0].toLocal8Bit().constData(), 100, 3600000, "bad self-tune time");
            fastTuneMs = parts.size() > 1
                             ? number(parts[1].toLocal8Bit().constData(), 100, 3600000, "bad fast self-tune time")
                             : tuneMs / 2;
        } else if (a == QLatin1String("--stuck-valve")) {
            stuck = true;
        } else if (a == QLatin1String("--mode")) {
            mode = number(value(), 0, 5, "mode must be 0 to 5");
        } else if (a == QLatin1String("--numbered-samples")) {
            numberedSamples = true;
        } else if (a == QLatin1String("--tell-polls")) {
            tellPolls = true;
        } else if (a == QLatin1String("--no-cold-start")) {
            coldStart = false;
        } else if (a == QLatin1String("--graph")) {
            graphCommand = number(value(), 151, 202, "graph command must be 202, 200 or 151");
            if (graphCommand != 151 && graphCommand != 200 && graphCommand != 202)
                usage("graph command must be 202, 200 or 151");
        } else {
            usage("unknown argument");
        }
    }

    sim::SimDevice device(family, version);
    device.pollingAddress = uint8_t(address);
    device.deviceStatus = uint8_t(status);
    device.setColdStart(coldStart);
    for (const auto &[name, text] : valveOptions) {
        const QString why = sim::applyValveOption(device, name, text);
        if (!why.isEmpty())
            usage(why.toLocal8Bit().constData());
    }
    for (const auto &f : faults)
        device.injectFault(f);
    device.eventLog->preload(oldest, sim::sampleEvents(events));
    if (tuneMs > 0) {
        device.calibration->tuneMs = tuneMs;
        device.calibration->fastTuneMs = fastTuneMs;
    }
    device.calibration->stuckValve = stuck;
    if (mode >= 0)
        device.setServiceMode(uint8_t(mode));
    device.graph->highestCommand = graphCommand;
    device.graph->numberedSamples = numberedSamples;

    std::FILE *answerLog = nullptr;
    if (!answerLogPath.isEmpty() && !(answerLog = std::fopen(answerLogPath.constData(), "w"))) {
        std::perror("nmqz-sim: answer log");
        return 1;
    }
    // What the device sent since the last call goes to the log (written
    // through before it reaches the line); the record is kept no longer.
    auto logAnswers = [&device, answerLog] {
        if (answerLog) {
            for (const sim::SimSentAnswer &a : device.answersSent)
                std::fprintf(answerLog, "%s\n", sim::answerLogLine(a).toLatin1().constData());
            std::fflush(answerLog);
        }
        device.answersSent.clear();
    };

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("nmqz-sim: pseudo-terminal");
        return 1;
    }
    // Raw line: the bytes of a frame pass unchanged.
    termios tio{};
    if (::tcgetattr(master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const char *path = ::ptsname(master);
    if (!path) {
        std::perror("nmqz-sim: ptsname");
        return 1;
    }
    if (!linkPath.isEmpty()) {
        // Both paths are in place before the link exists, so a signal
        // that comes meanwhile still removes it.
        if (!copyPath(gPtyPath, QByteArray(path)) || !copyPath(gLinkPath, linkPath)) {
            std::fprintf(stderr, "nmqz-sim: path too long\n");
            return 2;
        }
        if (!makeLink(gLinkPath, gPtyPath)) {
            gLinkPath[0] = 0;
            return 1;
        }
    }
    std::printf("%s\n", path);
    std::fflush(stdout);

    uint8_t buf[512];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        const int r = ::poll(&p, 1, 10);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (r == 0) {
            // Frames the device sends by itself (a streaming command).
            const std::vector<uint8_t> out = device.takeOutput();
            logAnswers();
            if (!out.empty())
                writePaced(master, out.data(), out.size(), pace, std::chrono::steady_clock::now());
            continue;
        }
        if (!(p.revents & POLLIN)) {
            // No program has the terminal open: wait for one.
            device.takeOutput();
            logAnswers();
            ::usleep(10000);
            continue;
        }
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) {
            ::usleep(10000);
            continue;
        }
        // Paced, the request took its own time on the line before the
        // device saw its end; the answer follows the turnaround.
        const auto requestEnd = std::chrono::steady_clock::now() +
                                std::chrono::microseconds(int64_t(pace.bytesMs(int(n)) * 1000));
        const int pollsBefore = device.graph->polls;
        const std::vector<uint8_t> answer = device.feed(buf, int(n));
        logAnswers();
        if (tellPolls && device.graph->polls != pollsBefore) {
            std::printf("heard poll %d\n", device.graph->polls);
            std::fflush(stdout);
        }
        if (!answer.empty())
            writePaced(master, answer.data(), answer.size(), pace,
                       requestEnd + std::chrono::milliseconds(pace.paced() ? pace.turnaroundMs : 0),
                       device.takeLineDelay());
        if (tellPolls && device.graph->polls != pollsBefore) {
            std::printf("graph poll %d\n", device.graph->polls);
            std::fflush(stdout);
        }
    }
    removeLink();
    ::close(master);
    return 0;
}
