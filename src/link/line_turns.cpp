#include "link/line_turns.h"

#include "common/run_state_reset.h"
#include "link/link_state.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

namespace {

// The last turns noted, in a ring; -1 an empty slot.
constexpr size_t kKept = 8;
std::array<std::atomic<int32_t>, kKept> gTurns{-1, -1, -1, -1, -1, -1, -1, -1};
std::atomic<uint32_t> gNext{0};

const RunStateReset resetLineTurns([] { forgetLineTurns(); });

} // namespace

void noteLineTurn(int32_t bytes, int32_t elapsedMs)
{
    const double baud = gModCom == 1 ? 1200.0 : 57600.0;
    const double wire = lineWireMs(bytes, baud);
    const int32_t turn = std::max(0, int32_t(elapsedMs - wire + 0.5));
    gTurns[gNext.fetch_add(1) % kKept].store(turn);
}

double recentLineTurnMs()
{
    // The upper median: a write the device takes its time over (a mode
    // stored in its memory) does not stand for the line's turn; the plan's
    // margin is there for the slower ones.
    std::vector<int32_t> turns;
    for (const auto &t : gTurns)
        if (const int32_t v = t.load(); v >= 0)
            turns.push_back(v);
    if (turns.empty())
        return -1;
    std::sort(turns.begin(), turns.end());
    return turns[turns.size() / 2];
}

void forgetLineTurns()
{
    for (auto &t : gTurns)
        t.store(-1);
}
