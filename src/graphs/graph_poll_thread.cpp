#include "graphs/graph_poll_thread.h"

#include "common/util.h"
#include "graphs/graph_acq.h"
#include "link/serial_wrapper.h"
#include "platform/port_library.h"

#include <QThread>

namespace {
constexpr int32_t kReplyLimit = 200; // as the application's own polls
} // namespace

GraphPollThread::~GraphPollThread() { Stop(); }

bool GraphPollThread::Start(const Poll &poll, int pauseMs, std::function<void()> answered,
                            std::function<void()> reclaim)
{
    if (thread_)
        return true;
    if (!portLendable())
        return false;
    Discard();
    poll_ = poll;
    pauseMs_ = pauseMs;
    answered_ = std::move(answered);
    counter_.store(poll.counter);
    stop_.store(false);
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

void GraphPollThread::Stop()
{
    if (!thread_)
        return;
    stop_.store(true);
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

std::optional<PolledAnswer> GraphPollThread::Take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_.empty())
        return std::nullopt;
    PolledAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

void GraphPollThread::Discard()
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
}

void GraphPollThread::run()
{
    while (!stop_.load()) {
        PolledAnswer a;
        a.cmd = poll_.cmd;
        a.frameLen = GraphAcquisition::BuildPollFrame(a.frame, poll_.longAddr, uint8_t(poll_.cmd), counter_.load(),
                                                      poll_.rate);
        a.sentTick = GetTickCount();
        a.result = ExchangeOnLine(a.frame, a.frameLen, a.rx, a.count, kReplyLimit);
        a.endTick = GetTickCount();
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = answers_.empty();
            answers_.push_back(a);
        }
        if (first && answered_)
            answered_();
        if (a.result == PortLost || a.result == PortNotOpen)
            break;
        if (pauseMs_ > 0 && !stop_.load())
            QThread::msleep(static_cast<unsigned long>(pauseMs_));
    }
    givePortBack();
    ended_.store(true);
}
