#include "graphs/graph_poll_thread.h"

#include "common/util.h"
#include "graphs/graph_acq.h"
#include "link/hart_frame_rec.h"
#include "link/serial_wrapper.h"
#include "platform/port_library.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace {
constexpr int32_t kReplyLimit = 200; // as the application's own polls
} // namespace

GraphPollThread::Pauses &GraphPollThread::pauses()
{
    static Pauses installed;
    return installed;
}

void GraphPollThread::SetPausesForTest(Pauses pauses) { GraphPollThread::pauses() = std::move(pauses); }

bool TestCommandSettled(const PolledAnswer &a)
{
    if (a.result != PortOk)
        return false;
    HartFrameRec rec;
    ResetFrameRecParser(rec);
    rec.ErrCode = -1;
    rec.RxBuf = a.rx;
    rec.RxCount = std::clamp<int32_t>(a.count, 0, int32_t(a.rx.size()));
    FrameRxRules rules;
    rules.requestedCmd = a.cmd;
    return RunFrameRxParser(rec, rules) && rec.Cmd == 152 && !TestCommandAskedAgain(rec.RespCode);
}

GraphPollThread::~GraphPollThread()
{
    // Nothing runs from a destructor's wait: the thread is ended plainly.
    if (thread_) {
        stop_.store(true);
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    closeWaker();
}

void GraphPollThread::openWaker()
{
    if (context_)
        return;
    context_ = std::make_unique<QObject>();
#ifdef Q_OS_LINUX
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        notifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, context_.get());
        QObject::connect(notifier_, &QSocketNotifier::activated, context_.get(), [this] {
            uint64_t n = 0;
            while (::read(wakeFd_, &n, sizeof n) > 0) {
            }
            if (answered_)
                answered_();
        });
    }
#endif
}

void GraphPollThread::closeWaker()
{
    // The notifier goes with its parent, before its descriptor is closed.
    notifier_ = nullptr;
    context_.reset();
#ifdef Q_OS_LINUX
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
#endif
    wakeFd_ = -1;
}

void GraphPollThread::wake()
{
#ifdef Q_OS_LINUX
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        // Only a full counter (2^64 - 2 wakes unread) refuses the write,
        // and then the reader has a wake waiting anyway.
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
        return;
    }
#endif
    QMetaObject::invokeMethod(context_.get(), [this] {
        if (answered_)
            answered_();
    }, Qt::QueuedConnection);
}

bool GraphPollThread::Start(const Poll &poll, int pauseMs, std::function<void()> answered,
                            std::function<void()> reclaim)
{
    if (thread_)
        return true;
    if (!portLendable())
        return false;
    openWaker();
    if (slots_.empty())
        slots_.resize(static_cast<size_t>(slotCount_));
    Discard();
    poll_ = poll;
    pauseMs_ = pauseMs;
    // A command is handed over to this run of the thread, not an earlier one.
    DropCommand();
    copiedCount_ = commandCount_ = sentCount_ = handCount_.load();
    commandValid_ = false;
    polled_ = false;
    lastWasCommand_ = false;
    commandSincePoll_ = false;
    answered_ = std::move(answered);
    counter_.store(poll.counter);
    stop_.store(false);
    ending_.store(false);
    ended_.store(false);
    QThread *thread = QThread::create([this] { run(); });
    thread->setObjectName(QStringLiteral("graph polls"));
    if (!lendPort(thread, std::move(reclaim))) {
        delete thread;
        return false;
    }
    thread_ = thread;
    thread_->start();
    return true;
}

void GraphPollThread::Stop(StopKind kind)
{
    // A Stop from inside this one's wait (something the keep-alive ran)
    // leaves the ending to it.
    if (!thread_ || stopping_)
        return;
    stopping_ = true;
    // At once: the exchange under way ends at the next slice of its wait
    // (the port library looks at stop_ there), not after a silent device's
    // seconds on the modem. After the exchange: no new one starts (ending_).
    // Meanwhile this thread waits as in an exchange of its own, keeping the
    // windows alive, and starts none until the port is back.
    (kind == StopKind::AtOnce ? stop_ : ending_).store(true);
    QThread *thread = thread_;
    portWaitUntil([thread] { return thread->wait(QDeadlineTimer(kPortKeepAliveMs)); });
    delete thread_;
    thread_ = nullptr;
    stopping_ = false;
}

// The ring's order: each side publishes its index after its slot is done
// (release) and reads the other's with acquire. The writer's "was it empty"
// and the reader's last look for more are sequentially consistent, so that
// when an answer goes in just as the reader finds the ring empty, either
// the reader sees it or the writer sees the ring empty and wakes it.
std::optional<PolledAnswer> GraphPollThread::Take()
{
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (head_.load(std::memory_order_seq_cst) == tail)
        return std::nullopt;
    PolledAnswer a = slots_[tail % uint64_t(slotCount_)];
    tail_.store(tail + 1, std::memory_order_seq_cst);
    return a;
}

void GraphPollThread::Discard() { tail_.store(head_.load(std::memory_order_seq_cst), std::memory_order_seq_cst); }

bool GraphPollThread::push(const PolledAnswer &a)
{
    // Room was seen before the poll went out, and only this thread fills.
    const uint64_t head = head_.load(std::memory_order_relaxed);
    slots_[head % uint64_t(slotCount_)] = a;
    head_.store(head + 1, std::memory_order_seq_cst);
    return tail_.load(std::memory_order_seq_cst) == head;
}

uint32_t GraphPollThread::HandCommand(const Command &command)
{
    const std::lock_guard<std::mutex> lock(handMutex_);
    handed_ = command;
    handed_.len = std::clamp(handed_.len, 0, int(handed_.frame.size()));
    handedValid_ = true;
    return handCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GraphPollThread::DropCommand()
{
    const std::lock_guard<std::mutex> lock(handMutex_);
    handedValid_ = false;
    handCount_.fetch_add(1, std::memory_order_relaxed);
}

bool GraphPollThread::commandWaiting()
{
    // The application's thread holds the lock only for the copy of one
    // command, but it may be preempted meanwhile on a busy machine: the
    // thread never waits for it. A hand-over under way replaces the
    // command this thread holds, which is not sent meanwhile; the new
    // one is copied at the next turn.
    if (handCount_.load(std::memory_order_relaxed) != copiedCount_) {
        const std::unique_lock<std::mutex> lock(handMutex_, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        command_ = handed_;
        commandValid_ = handedValid_;
        copiedCount_ = commandCount_ = handCount_.load(std::memory_order_relaxed);
        triesLeft_ = std::max(command_.tries, 1);
    }
    return commandValid_ && commandCount_ != sentCount_;
}

int32_t GraphPollThread::exchange(PolledAnswer &a)
{
    // Timed from when the request went on the line: after the wait for an
    // answer an earlier exchange still owes, which on the modem can take
    // seconds, the device's newest sample is the one of this request's
    // arrival, and the turns count from there.
    const uint32_t called = GetTickCount();
    const int64_t cameWhole = owedAnswerWaits().completed;
    const int32_t result = ExchangeOnLine(a.frame, a.frameLen, a.rx, a.count, kReplyLimit);
    a.lateAnswerDropped = owedAnswerWaits().completed > cameWhole;
    a.sentTick = RequestTickSince(called);
    a.endTick = GetTickCount();
    return result;
}

std::optional<int32_t> GraphPollThread::sendCommand()
{
    PolledAnswer a;
    a.command = true;
    a.handOver = commandCount_;
    a.cmd = poll_.cmd;
    a.frameLen = command_.len;
    std::copy_n(command_.frame.begin(), command_.len, a.frame.begin());
    a.result = exchange(a);
    if (a.result == PortStopped)
        return std::nullopt; // stopped before it went out: not sent
    // A repeat goes after the next poll, not at a time of its own.
    command_.planned = false;
    a.final = --triesLeft_ <= 0 || TestCommandSettled(a);
    if (a.final)
        sentCount_ = commandCount_;
    lastWasCommand_ = true;
    commandSincePoll_ = true;
    if (push(a))
        wake();
    return a.result;
}

void GraphPollThread::run()
{
    // A stop ends the exchange under way at its next slice (the answer of a
    // poll that went out is then owed, as after any time-out).
    setPortStopRequest(&stop_);
    const auto ending = [this] { return stop_.load() || ending_.load(); };
    const auto pause = [&ending](int ms) {
        if (pauses())
            pauses()(ms, ending);
        else if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    };
    pause(0);
    while (!ending()) {
        if (head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire) >= uint64_t(slotCount_)) {
            // The application's thread has not taken half a minute of
            // answers: no poll goes out until there is room for its answer.
            wake();
            pause(std::max(pauseMs_, 1));
            continue;
        }
        LineTurn turn = LineTurn::Poll;
        if (commandWaiting()) {
            if (!command_.planned)
                turn = lastWasCommand_ ? LineTurn::Poll : LineTurn::Command;
            else if (polled_)
                turn = command_.turns.plannedTurn(double(int32_t(command_.dueTick - GetTickCount())),
                                                  double(ElapsedMs(pollTick_)), commandSincePoll_);
            // else: the thread's first poll gives the turns their start
        }
        if (turn == LineTurn::Hold) {
            pause(int(LinePlan::kTimerMs));
            continue;
        }
        if (turn == LineTurn::Command) {
            const std::optional<int32_t> result = sendCommand();
            if (!result || *result == PortLost || *result == PortNotOpen)
                break; // stopped before it went out, or the port failed
            // The poll after it goes at once when waiting would make it late.
            const bool wait =
                pauseMs_ > 0 && !ending() && !command_.turns.pollAtOnceAfterCommand(double(ElapsedMs(pollTick_)));
            pause(wait ? pauseMs_ : 0);
            continue;
        }
        PolledAnswer a;
        a.cmd = poll_.cmd;
        a.frameLen = GraphAcquisition::BuildPollFrame(a.frame, poll_.longAddr, uint8_t(poll_.cmd), counter_.load(),
                                                      poll_.rate);
        a.result = exchange(a);
        if (a.result == PortStopped)
            break; // stopped before the poll went out: nothing to queue
        pollTick_ = a.sentTick;
        polled_ = true;
        lastWasCommand_ = false;
        commandSincePoll_ = false;
        if (push(a))
            wake();
        if (a.result == PortLost || a.result == PortNotOpen)
            break;
        pause(pauseMs_ > 0 && !ending() ? pauseMs_ : 0);
    }
    setPortStopRequest(nullptr);
    givePortBack();
    ended_.store(true);
}
