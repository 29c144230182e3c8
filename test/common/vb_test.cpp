#include "common/vb.h"

#include <gtest/gtest.h>

TEST(VbRules, CIntRoundsHalvesToEven)
{
    const struct { double in; int out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768.0, -32768},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CInt(c.in), c.out) << c.in;
}

TEST(VbRules, ConversionsOutsideTheRangeRaiseOverflow)
{
    const double bad16[] = {32767.5, -32768.6, 1e10, std::nan("")};
    for (double v : bad16) {
        try {
            CInt(v);
            ADD_FAILURE() << v;
        } catch (const VbError &e) {
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.description, QStringLiteral("Overflow"));
        }
    }
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_THROW(CLng(2147483647.5), VbError);
    EXPECT_EQ(CLng(-2147483648.0), INT32_MIN);
    EXPECT_THROW(CByte(-1), VbError);
    EXPECT_EQ(CByte(255.4), 255);
}
