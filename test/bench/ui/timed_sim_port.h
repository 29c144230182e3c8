// The simulated positioner behind the port, noting the requests the
// program sends, the longest time it took from an answer to its next
// request (its own work between two exchanges) and after which request.
#pragma once

#include "sim/sim_port_backend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>

// Time this thread has waited on a run queue for a processor, ms (0 where
// the scheduler does not count it): taken from a time measured on a loaded
// machine, what is left is the program's own.
inline double threadQueuedMs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() >= 2 ? fields[1].toDouble() / 1e6 : 0;
}

class TimedSimPort : public sim::SimPortBackend {
public:
    using SimPortBackend::SimPortBackend;
    int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity) override
    {
        if (answered_.isValid() && txLen > 0) {
            const qint64 gap = answered_.elapsed();
            if (gap > maxGap) {
                maxGap = gap;
                maxGapAfter = requests;
            }
            const double own = double(gap) - (threadQueuedMs() - queuedAtAnswer_);
            if (own > maxOwnGap) {
                maxOwnGap = own;
                maxOwnGapAfter = requests;
            }
        }
        if (txLen > 0)
            ++requests;
        const int32_t r = SimPortBackend::sendReceive(tx, txLen, rx, rxCount, capacity);
        answered_.start();
        queuedAtAnswer_ = threadQueuedMs();
        return r;
    }
    void startPhase()
    {
        maxGap = 0;
        maxGapAfter = 0;
        maxOwnGap = 0;
        maxOwnGapAfter = 0;
        requests = 0;
        answered_.invalidate();
    }
    qint64 maxGap = 0;
    int maxGapAfter = 0;
    // The same less the time the thread waited for a processor.
    double maxOwnGap = 0;
    int maxOwnGapAfter = 0;
    int requests = 0;

private:
    QElapsedTimer answered_;
    double queuedAtAnswer_ = 0;
};
