#include "common/util.h"

#include "common/run_state_reset.h"
#include "common/vb.h"

#include <QElapsedTimer>

static std::function<uint32_t()> gTickSource;
static RunStateReset gResetTicks([] { gTickSource = nullptr; });

static QString lowDigits(int64_t v, int digits)
{
    const uint64_t mask = (uint64_t(1) << (4 * digits)) - 1;
    return QStringLiteral("%1").arg(uint64_t(v) & mask, digits, 16, QLatin1Char('0')).toUpper();
}

QString HexByte(int16_t v) { return lowDigits(v, 2); }
QString HexWord(int32_t v) { return lowDigits(v, 4); }
QString Hex6(double v) { return lowDigits(CLng(v), 6); }

int16_t BoolToBit(int16_t b) { return b != 0 ? 1 : 0; }
bool BitToBool(int16_t v) { return v != 0; }

void LongTo3Bytes(int32_t v, int16_t &low, int16_t &middle, int16_t &high)
{
    // C++ division truncates toward zero and the remainder takes the sign of
    // the dividend, as the original's integer division and Mod did.
    low = int16_t(v % 256);
    v /= 256;
    middle = int16_t(v % 256);
    v /= 256;
    high = int16_t(v % 256);
}

bool InIDE()
{
#ifdef NMQZ_DEV_BUILD
    return true;
#else
    return false;
#endif
}

bool NotInIDEVar() { return !InIDE(); }

int16_t MinLong(int32_t a, int32_t b) { return CInt(double(a <= b ? a : b)); }

int64_t LongToUnsigned(int32_t v) { return v >= 0 ? int64_t(v) : int64_t(v) + 4294967296LL; }

uint32_t GetTickCount()
{
    if (gTickSource)
        return gTickSource();
    // The monotonic clock counts from the system start on the platforms we
    // run on, like the original tick counter.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return uint32_t(uint64_t(clock.msecsSinceReference() + clock.elapsed()));
}

int32_t ElapsedMsBetween(uint32_t start, uint32_t now)
{
    const uint64_t d = now >= start ? uint64_t(now - start) : 4294967296ULL - start + now;
    return d <= 2147483647ULL ? int32_t(d) : 2147483647;
}

int32_t ElapsedMs(uint32_t start) { return ElapsedMsBetween(start, GetTickCount()); }

void setTickSourceForTest(std::function<uint32_t()> source) { gTickSource = std::move(source); }
