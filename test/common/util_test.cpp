/*
 * Checks the hex, byte, minimum and tick helpers at the edges of their integer types. Most tests
 * walk a table of inputs and expected results. The elapsed-time test first gives the arithmetic
 * bare tick pairs, then swaps in a tick source of its own, and must hand the real one back before
 * it ends.
 */
#include "common/util.h"
#include "common/vb.h"
#include "test_support.h"

TEST(Util, HexTexts)
{
    // HexByte keeps the low 8 bits and HexWord the low 16: 0x1234 gives "34" and "1234", and 65536
    // has neither left.
    const struct { int32_t v; const char *byte; const char *word; } cases[] = {
        {0, "00", "0000"}, {10, "0A", "000A"}, {255, "FF", "00FF"}, {-1, "FF", "FFFF"},
        {200, "C8", "00C8"}, {65536, "00", "0000"}, {0x1234, "34", "1234"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HexByte(int16_t(c.v)), QString::fromLatin1(c.byte)) << c.v;
        EXPECT_EQ(HexWord(c.v), QString::fromLatin1(c.word)) << c.v;
    }
    EXPECT_EQ(Hex6(16777216), QStringLiteral("000000"));
    EXPECT_EQ(Hex6(2.5), QStringLiteral("000002")); // halves to even
    EXPECT_EQ(Hex6(3.5), QStringLiteral("000004"));
    EXPECT_EQ(Hex6(-1), QStringLiteral("FFFFFF"));
    EXPECT_EQ(Hex6(0xABCDEF), QStringLiteral("ABCDEF"));
    EXPECT_THROW(Hex6(3e9), VbError);
}

TEST(Util, BitsBytesAndMinimum)
{
    EXPECT_EQ(BoolToBit(-1), 1);
    EXPECT_EQ(BoolToBit(0), 0);
    EXPECT_TRUE(BitToBool(2));
    EXPECT_FALSE(BitToBool(0));

    int16_t lo, mid, hi;
    // 66051 is 1 * 65536 + 2 * 256 + 3. With -1 the sign stays in the low part and the others are
    // 0.
    LongTo3Bytes(66051, lo, mid, hi);
    EXPECT_EQ((std::array<int16_t, 3>{lo, mid, hi}), (std::array<int16_t, 3>{3, 2, 1}));
    LongTo3Bytes(-1, lo, mid, hi);
    EXPECT_EQ((std::array<int16_t, 3>{lo, mid, hi}), (std::array<int16_t, 3>{-1, 0, 0}));
    LongTo3Bytes(16777215, lo, mid, hi);
    EXPECT_EQ((std::array<int16_t, 3>{lo, mid, hi}), (std::array<int16_t, 3>{255, 255, 255}));

    EXPECT_EQ(MinLong(5, 5), 5);
    EXPECT_EQ(MinLong(-7, 3), -7);
    try {
        // Both values are above 32767, and the call raises overflow, error 6.
        MinLong(40000, 50000);
        ADD_FAILURE();
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, 6);
    }
    EXPECT_EQ(LongToUnsigned(-1), 4294967295LL);
    EXPECT_EQ(LongToUnsigned(7), 7);
    EXPECT_FALSE(InIDE());
    EXPECT_TRUE(NotInIDEVar());
}

TEST(Util, ElapsedMsAcrossTheWrapAndBeyondTheSignedRange)
{
    // Unsigned subtraction survives a wrap: 0x100 - 0xFFFFFF00 is 0x200, or 512 ms. Differences
    // above 2147483647 are capped, not turned negative.
    const struct { uint32_t start, now; int32_t ms; } cases[] = {
        {1000, 1500, 500},
        {0xFFFFFF00u, 0x100, 512},         // the counter wrapped
        {0, 2147483647u, 2147483647},
        {0, 2147483648u, 2147483647},      // 24.9 days: capped
        {100, 100u + 25u * 86400000u, 2147483647},
        {5, 5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ElapsedMsBetween(c.start, c.now), c.ms) << c.start << " " << c.now;

    uint32_t tick = 0xFFFFFFF0u;
    setTickSourceForTest([&] { return tick; });
    const uint32_t stamp = GetTickCount();
    tick = 0x10;
    EXPECT_EQ(ElapsedMs(stamp), 32);
    // The lambda refers to the local tick, so it must be removed before the test returns.
    setTickSourceForTest(nullptr);
    const uint32_t a = GetTickCount();
    EXPECT_GE(ElapsedMs(a), 0);
    EXPECT_LT(ElapsedMs(a), 1000);
}
