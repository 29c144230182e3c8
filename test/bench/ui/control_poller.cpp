#include "control_poller.h"

#include "graphs/graph_acq.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

std::optional<std::vector<uint8_t>> answerData(const std::vector<uint8_t> &frame)
{
    // Preambles, delimiter (long-frame answer), 5 address bytes, command,
    // byte count, data (response code first), checksum.
    size_t at = 0;
    while (at < frame.size() && frame[at] == 0xFF)
        ++at;
    if (!(at + 8 < frame.size() && frame[at] == 0x86 && at + 8 + frame[at + 7] <= frame.size()))
        return std::nullopt;
    return std::vector<uint8_t>(frame.begin() + long(at + 8), frame.begin() + long(at + 8 + frame[at + 7]));
}

std::vector<NumberedSample> numberedSamples(int command, const std::vector<uint8_t> &data)
{
    // Response code, status, counter, records, then (not 151) the block's
    // supply; each record starts with the actual and the requested
    // position, then the two pressures that carry the number and the tick.
    std::vector<NumberedSample> out;
    if (data.size() < 4 || data[0] != 0 || data[3] == 0)
        return out;
    const size_t first = command == 151 ? 4 : 6;
    const size_t n = data[3];
    if (data.size() < first)
        return out;
    const size_t recLen = (data.size() - first) / n;
    if (recLen < 8)
        return out;
    auto u16 = [&data](size_t at) { return uint16_t((data[at] << 8) | data[at + 1]); };
    for (size_t k = 0; k < n; ++k) {
        const size_t r = first + k * recLen;
        out.push_back({u16(r + 4), u16(r + 6), int16_t(u16(r + 2))});
    }
    return out;
}

bool SampleTally::take(const std::vector<NumberedSample> &answer)
{
    if (answer.empty())
        return false;
    if (!newest_) {
        newest_ = answer.back().number;
        return true;
    }
    bool any = false;
    for (const NumberedSample &s : answer) {
        const long step = numberStep(*newest_, s.number);
        if (step < 1)
            continue; // taken already
        lost += step - 1;
        ++samples;
        newest_ = s.number;
        any = true;
    }
    return any;
}

namespace {

constexpr int kPauseMs = 5; // between an answer and the next poll, as the recording's poll thread

int msUntil(std::chrono::steady_clock::time_point t)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now()).count());
}

bool wholeFramesOnly(const std::vector<uint8_t> &bytes)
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

} // namespace

ControlPoller::~ControlPoller()
{
    stop();
    if (fd_ >= 0)
        ::close(fd_);
}

bool ControlPoller::open(const QString &path)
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

void ControlPoller::start(uint8_t cmd, uint8_t rate, const std::array<uint8_t, 6> &longAddress, const PortWaits &waits)
{
    cmd_ = cmd;
    rate_ = rate;
    longAddress_ = longAddress;
    waits_ = waits;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
}

void ControlPoller::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

// Reads what comes within ms milliseconds (nothing when ms <= 0 and
// nothing is there) onto got; whether anything came.
bool ControlPoller::readSome(std::vector<uint8_t> &got, int ms)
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

// The answer to the poll sent at `sent`: its frame once whole, empty when a
// wait ran out first (what came is then the start of the answer owed). An
// answer that did not come whole is still owed, and before the next poll the
// line is given the rest of that poll's overall bound, or less once whole
// frames came and the line stayed quiet for the gap.
std::vector<uint8_t> ControlPoller::answer(Clock::time_point sent)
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
void ControlPoller::waitOutOwedAnswer()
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

void ControlPoller::run()
{
    uint8_t counterByte = 0;
    SampleTally tally;
    std::array<uint8_t, 18> frame{};
    while (!stop_) {
        const int len = GraphAcquisition::BuildPollFrame(frame, longAddress_, cmd_, counterByte, rate_);
        waitOutOwedAnswer();
        ::tcflush(fd_, TCIFLUSH); // stale bytes, as the port library drops them
        const auto sent = Clock::now();
        if (::write(fd_, frame.data(), size_t(len)) != len)
            break;
        ++polls;
        const std::optional<std::vector<uint8_t>> data = answerData(answer(sent));
        if (!data || data->size() < 4 || (*data)[0] != 0) {
            ++unanswered;
        } else {
            // Judged by the samples' own numbers, not by the 8-bit counter:
            // after unanswered polls an answer may carry an older counter,
            // which is no wrap of it.
            if (tally.take(numberedSamples(cmd_, *data)))
                counterByte = (*data)[2];
            samples = tally.samples;
            lost = tally.lost;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
}
