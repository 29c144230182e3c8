// The recording's clock, from the blocks' poll times on the tick count:
// each block's newest sample was taken when its poll reached the device or
// up to a period before, so (the poll's tick - the sample's time) is the
// recording's zero or up to a period after it. A block timed early (a
// poll stamped before a wait for an earlier answer, records timed at a
// period they were not taken at) does not take the clock with it.
#include "graphs/recording_session.h"

#include "common/util.h"
#include "test_support.h"

#include <vector>

namespace {

class RecordingClock : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        setTickSourceForTest([this] { return now; });
    }
    void TearDown() override
    {
        setTickSourceForTest(nullptr);
        NmqzTest::TearDown();
    }
    uint32_t now = 0;
};

struct Block {
    uint32_t pollTick; // when its poll went on the line
    double newestMs;   // its newest sample's time on the chart
};

TEST_F(RecordingClock, ZeroIsTheBlocksEarliestUnlessABlockWasTimedEarly)
{
    constexpr double kPeriodMs = 100;
    const struct {
        const char *name;
        std::vector<Block> blocks;
        uint32_t zero; // the tick of the recording's time zero
    } cases[] = {
        // Zeros 10000, 10030, 10080: the freshest sample gives it.
        {"every block timed on the line", {{10000, 0}, {11030, 1000}, {12080, 2000}}, 10000},
        // Zeros 10000 and 10099, within a period: the earliest.
        {"the blocks a period apart", {{10000, 0}, {11099, 1000}}, 10000},
        // Zeros 10000, 10030, then 8080 (a poll stamped 1.9 s before it
        // went out): the latest less a period, 9930.
        {"a later block stamped early", {{10000, 0}, {11030, 1000}, {10180, 2100}}, 9930},
        // Zeros 8100 (early), 10000, 10060: 10060 less a period.
        {"the first block stamped early", {{8100, 0}, {11000, 1000}, {12060, 2000}}, 9960},
        // A first block whose records were timed at a period they were not
        // taken at (the newest 800 ms later on the chart than it is):
        // zeros 9200, 10010, 10040, so 9940.
        {"the first block timed at the wrong period", {{10000, 800}, {11010, 1000}, {12040, 2000}}, 9940},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GraphAcquisition acquisition;
        acquisition.m_TimeInterval = kPeriodMs;
        const bool running = true;
        RecordingSession session(acquisition, running);
        session.Begin();
        session.ClockFromNextBlock();
        EXPECT_EQ(session.TimeMs(), -1);
        for (const Block &b : c.blocks) {
            now = b.pollTick;
            session.PollWentOut(b.pollTick);
            now = b.pollTick + 900; // its answer decoded
            session.BlockDecoded(true, b.newestMs);
        }
        now = 20000;
        EXPECT_EQ(session.TimeMs(), double(20000 - c.zero));
    }
}

} // namespace
