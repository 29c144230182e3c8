/*
 * Checks the parameter table against a second copy of it, kRows, written out by hand. The tests go
 * from index to code and back, and derive the expected commands from each row's kind, so both
 * directions have to agree with the same row. Further tests probe the gaps between known indexes,
 * count the controls, and convert between device numbers and shown text. The download gate depends
 * on shared state: setTableDevice has to fill the global device record before IsParTransferred is
 * asked.
 */
#include "params/par_table.h"
#include "params/sw_version.h"
#include "test_support.h"

#include <QSet>

namespace {

struct Row {
    int index;
    int code;
    ParKind kind;
    // Device units per shown unit: with scale 20 a shown 2.5 is 50 on the device.
    double scale;
    // Empty where the table gives no format; a value is then shown as a whole number, as index
    // 1001 is with 3.
    const char *format;
};

using K = ParKind;

// The whole table as the device and the configuration files know it.
const Row kRows[] = {
    {0, 17, K::Single, 1, "0.0"},    {1, 18, K::Single, 1, "0.0"},    {2, 19, K::Single, 1, "0"},
    {3, 20, K::Single, 1, "0"},      {4, 21, K::Single, 1, "0"},      {5, 22, K::Single, 1, "0"},
    {6, 50, K::Long, 100, "0.00"},   {7, 60, K::Long, 1, "0"},        {8, 61, K::Long, 1, "0"},
    {9, 68, K::Long, 20, "0.00"},    {10, 69, K::Long, 20, "0.00"},   {11, 70, K::Long, 20, "0.00"},
    {12, 71, K::Long, 20, "0.00"},   {13, 72, K::Long, 20, "0.00"},   {14, 73, K::Long, 20, "0.00"},
    {15, 74, K::Long, 20, "0.00"},   {16, 75, K::Long, 20, "0.00"},   {17, 76, K::Long, 20, "0.00"},
    {18, 109, K::Byte, 1, ""},       {19, 39, K::Byte, 1, ""},        {20, 40, K::Byte, 1, ""},
    {21, 42, K::Byte, 1, ""},        {22, 43, K::Byte, 1, ""},        {23, 44, K::Byte, 1, ""},
    {24, 45, K::Byte, 1, ""},        {25, 41, K::Byte, 1, ""},        {26, 47, K::Byte, 1, ""},
    {27, 51, K::Long, 100, "0.0"},   {28, 52, K::Long, 100, "0.0"},   {29, 55, K::Long, 100, "0.0"},
    {30, 56, K::Long, 100, "0.0"},   {31, 64, K::Long, 100, "0.00"},  {32, 65, K::Long, 100, "0.00"},
    {33, 53, K::Long, 100, "0.00"},  {34, 54, K::Long, 100, "0.00"},  {35, 1, K::Long, 1, "0"},
    {36, 111, K::Long, 1, ""},       {37, 162, K::Long, 1, ""},       {38, 129, K::Long, 100, "0.00"},
    {39, 90, K::Byte, 1, ""},        {40, 58, K::Long, 10, "0.0"},    {41, 59, K::Long, 10, "0.0"},
    {42, 132, K::Byte, 1, "0"},      {43, 118, K::Long, 100, "0.00"}, {44, 119, K::Byte, 10, "0.0"},
    {45, 117, K::Byte, 1, ""},       {46, 131, K::Byte, 1, "0"},      {47, 128, K::Long, 1, "0"},
    {48, 133, K::Byte, 1, ""},       {49, 156, K::Long, 1, ""},       {50, 110, K::Long, 1, "0"},
    {51, 23, K::Long, 100, ""},      {52, 24, K::Long, 100, ""},      {53, 25, K::Long, 100, ""},
    {54, 26, K::Long, 100, ""},      {55, 27, K::Long, 100, ""},      {56, 28, K::Long, 100, ""},
    {57, 29, K::Long, 100, ""},      {58, 30, K::Long, 100, ""},      {59, 31, K::Long, 100, ""},
    {60, 32, K::Long, 100, ""},      {61, 33, K::Long, 100, ""},      {62, 34, K::Long, 100, ""},
    {63, 35, K::Long, 100, ""},      {64, 36, K::Long, 100, ""},      {65, 37, K::Long, 100, ""},
    {66, 38, K::Long, 100, ""},      {67, 149, K::Byte, 1, ""},       {68, 143, K::Long, 1, ""},
    {69, 144, K::Long, 1, ""},       {70, 145, K::Byte, 1, ""},       {71, 146, K::Byte, 1, ""},
    {72, 134, K::Long, 100, "0.00"}, {73, 135, K::Long, 100, "0.00"}, {74, 136, K::Byte, 10, "0.0"},
    {75, 147, K::Long, 1, "0"},      {76, 148, K::Long, 1, "0"},      {77, 157, K::Long, 100, "0.00"},
    {78, 158, K::Long, 100, "0.00"}, {79, 159, K::Byte, 1, ""},       {80, 160, K::Byte, 1, ""},
    {81, 161, K::Byte, 1, ""},       {82, 163, K::Byte, 10, "0.0"},   {83, 165, K::Text, 1, ""},
    {84, 166, K::Byte, 1, ""},       {85, 167, K::Byte, 1, ""},       {86, 173, K::Long, 1, ""},
    {87, 174, K::Long, 1, ""},       {88, 175, K::Long, 1, ""},       {89, 176, K::Long, 1, ""},
    {90, 180, K::Long, 1, ""},       {91, 183, K::Byte, 1, ""},       {92, 46, K::Byte, 1, ""},
    {94, 191, K::Long, 1, "0"},      {95, 193, K::Byte, 1, ""},       {1001, 49, K::Byte, 1, ""},
};

// For Single, Long and Byte the write command is one below the read command. The last branch
// serves Text, which only index 83 has: it is read with 135 and has no write command, hence -1.
// None would also end up in that branch, so absent indexes cannot be checked through these
// helpers.
int readCmdOf(K k) { return k == K::Single ? 129 : k == K::Long ? 131 : k == K::Byte ? 133 : 135; }
int writeCmdOf(K k) { return k == K::Single ? 128 : k == K::Long ? 130 : k == K::Byte ? 132 : -1; }

// Overwrites five fields of the global record and leaves ActType, SubKind and VerStr as they were.
// The numbers are narrowed to 16 bits without a check, so they have to stay within int16_t.
void setTableDevice(int family, int major, int minor, int build, int verType)
{
    gDeviceSWVersion.Family = family;
    gDeviceSWVersion.Major = int16_t(major);
    gDeviceSWVersion.Minor = int16_t(minor);
    gDeviceSWVersion.Build = int16_t(build);
    gDeviceSWVersion.VerType = verType;
}

} // namespace

TEST(ParTable, EveryIndexHasItsCodeKindCommandsScaleAndFormat)
{
    QList<int16_t> expectedIndexes;
    for (const Row &r : kRows) {
        // Names the index in each failure below; the EXPECT checks do not stop the loop, so one
        // run lists each wrong row.
        SCOPED_TRACE(r.index);
        expectedIndexes << int16_t(r.index);
        EXPECT_EQ(GetParCode(int16_t(r.index)), r.code);
        // Holds only while no two rows share a code, since the reverse lookup can return just one
        // index.
        EXPECT_EQ(GetParIndex(r.code), r.index);
        EXPECT_EQ(GetParKind(int16_t(r.index)), r.kind);
        EXPECT_EQ(GetParReadCmd(int16_t(r.index)), readCmdOf(r.kind));
        EXPECT_EQ(GetParWriteCmd(int16_t(r.index)), writeCmdOf(r.kind));
        EXPECT_EQ(GetParScale(int16_t(r.index)), r.scale);
        EXPECT_EQ(GetParFormat(int16_t(r.index)), QString::fromLatin1(r.format));
    }
    // The loop visits only kRows, so an extra row in the real table would go unnoticed there.
    // Comparing the lists catches it, and also fixes the order: ascending, with 93 left out and
    // 1001 last.
    EXPECT_EQ(ParIndexes(), expectedIndexes);
}

TEST(ParTable, IndexesAndCodesOutsideTheTableGiveMinusOne)
{
    // Picks the edges of the table: below 0, the hole at 93, the first index after 95, both
    // neighbours of 1001, and the two ends of int16_t.
    for (int16_t index : {int16_t(-1), int16_t(93), int16_t(96), int16_t(1000), int16_t(1002), int16_t(-32768),
                          int16_t(32767)}) {
        EXPECT_EQ(GetParCode(index), -1) << index;
        EXPECT_EQ(GetParInfo(index), nullptr) << index;
        EXPECT_EQ(GetParKind(index), ParKind::None) << index;
        EXPECT_EQ(GetParReadCmd(index), -1) << index;
        EXPECT_FALSE(IsParTransferred(index)) << index;
    }
    // These codes lie in the holes between used ones, such as 48 between 47 and 49. 65535 has the
    // same low 16 bits as -1, so a lookup that narrowed the code would treat both alike.
    for (int code : {0, 2, 16, 48, 57, 62, 63, 66, 67, 77, 65535, -1})
        EXPECT_EQ(GetParIndex(code), -1) << code;
    EXPECT_EQ(GetParIndex(1), 35);
    EXPECT_EQ(GetParCode(1001), 49);
    EXPECT_EQ(GetParIndex(49), 1001);
    // Neighbouring codes belong to unrelated indexes.
    EXPECT_EQ(GetParIndex(47), 26);
    EXPECT_EQ(GetParIndex(46), 92);
}

TEST(ParTable, NoCodeOccursTwice)
{
    QSet<int32_t> codes;
    // Walks the table's own index list, not kRows, so a row added to the table alone is covered
    // too.
    for (int16_t i : ParIndexes()) {
        const int32_t c = GetParCode(i);
        EXPECT_FALSE(codes.contains(c)) << "code " << c << " again at " << i;
        // Has to follow the check; inserted earlier, each code would be reported as its own
        // duplicate.
        codes.insert(c);
        EXPECT_EQ(GetParIndex(c), i);
    }
}

TEST(ParTable, CaptionsAndControlArrays)
{
    // Captions are compared to the blank: leading, trailing and double blanks are part of the
    // text.
    EXPECT_EQ(GetParCaption(0), QStringLiteral(" Kp opening"));
    EXPECT_EQ(GetParCaption(30), QStringLiteral(" Open  point (%)"));
    EXPECT_EQ(GetParCaption(42), QStringLiteral(" Damping factor open "));
    EXPECT_EQ(GetParCaption(9), QStringLiteral("10.0%"));
    EXPECT_EQ(GetParCaption(17), QStringLiteral("90.0%"));
    EXPECT_EQ(GetParCaption(89), QStringLiteral("ST3"));
    EXPECT_EQ(GetParCaption(94), QStringLiteral(" Stability Control Factor"));

    int text = 0, check = 0, list = 0, label = 0;
    // Runs past both ends of the gap, from -1 to the last index, so indexes without a row are
    // asked as well and have to answer without failing. Each true answer adds 1 to its sum.
    for (int i = -1; i <= 1001; ++i) {
        text += HasTCfgParam(i);
        check += HasCckCfgParam(i);
        list += HasCmbCfgParam(i);
        label += HasLCfgParam(i);
    }
    // The totals catch a control gained or lost at an index that has no check of its own. One
    // gained and one lost would cancel out, which the single checks below catch for the indexes
    // they name.
    EXPECT_EQ(text, 48);
    EXPECT_EQ(check, 12);
    EXPECT_EQ(list, 7);
    EXPECT_EQ(label, 56);
    EXPECT_TRUE(HasTCfgParam(94));
    EXPECT_FALSE(HasTCfgParam(6)); // the dead band has its own field
    EXPECT_FALSE(HasTCfgParam(45));
    EXPECT_TRUE(HasCckCfgParam(2));
    EXPECT_FALSE(HasCmbCfgParam(48)); // the fail position list is the wizard's
    EXPECT_FALSE(HasLCfgParam(20));
}

class ParTableGates : public NmqzTest {};

TEST_F(ParTableGates, TheDownloadReadsEachIndexFromItsFirmware)
{
    struct Case {
        int family, major, minor, build, verType;
        int index;
        bool read;
    };
    // The rows sit on both sides of each limit: 86 opens at 1.2, 90 at 1.3, 92 and 94 at 1.8, 95
    // at 1.9. A QZM device passes the limit for 94 with 1.0, and the DEBUG and unset kinds pass
    // with 0.0. Indexes 83 and 1001 stay out even at 3.0, so a new version cannot open them.
    const Case cases[] = {
        {FamilyQZ, 1, 1, 0, VerTypeWip, 0, true},
        {FamilyQZ, 1, 1, 0, VerTypeWip, 86, false},
        {FamilyQZ, 1, 2, 0, VerTypeRelease, 86, true},
        {FamilyQZ, 1, 2, 0, VerTypeRelease, 90, false},
        {FamilyQZ, 1, 3, 0, VerTypeWip, 90, true},
        {FamilyQZ, 1, 3, 0, VerTypeWip, 91, true},
        {FamilyQZ, 1, 7, 0, VerTypeWip, 92, false},
        {FamilyQZ, 1, 8, 0, VerTypeRelease, 92, true},
        {FamilyQZ, 1, 7, 0, VerTypeWip, 94, false},
        {FamilyQZ, 1, 8, 0, VerTypeRelease, 94, true},
        {FamilyQZM, 1, 0, 0, VerTypeRelease, 94, true},
        {FamilyQZ, 1, 8, 0, VerTypeRelease, 95, false},
        {FamilyQZ, 1, 9, 0, VerTypeWip, 95, true},
        {FamilyQZ, 3, 0, 0, VerTypeRelease, 95, true},
        {FamilyQZ, 0, 0, 0, VerTypeDebug, 95, true},
        {FamilyQZ, 0, 0, 0, VerTypeUnset, 94, true},
        {FamilyQZ, 3, 0, 0, VerTypeRelease, 83, false},   // read on its own before the walk
        {FamilyQZ, 3, 0, 0, VerTypeRelease, 1001, false}, // never downloaded
    };
    for (const Case &c : cases) {
        setTableDevice(c.family, c.major, c.minor, c.build, c.verType);
        EXPECT_EQ(IsParTransferred(int16_t(c.index)), c.read)
            << "family " << c.family << " " << c.major << "." << c.minor << " kind " << c.verType << " index " << c.index;
    }
}

TEST(ParTable, ShownTextAndDeviceTextConvertByTheRow)
{
    // Scaled and integer values go out as VB's Str writes them (leading blank).
    struct Case { int16_t index; double device; const char *shown; const char *typed; const char *sent; };
    // Shown text is the device number divided by the scale, then rounded to the format: 1234 / 100
    // = 12.34 gives 12.3, and 12.25 rounds up to 12.3. The way back multiplies: 2,5 * 20 = 50,
    // with a comma accepted as decimal sign. Kind matters as well as scale: index 7 is a Long with
    // scale 1 and is still converted, so its blanks are normalised, while the Byte at 42 goes out
    // untouched.
    const Case cases[] = {
        {0, 12.25, "12.3", "12,5", "12,5"},          // single: sent as typed
        {6, 125, "1.25", "1.25", " 125"},             // dead band, scale 100
        {7, 4095, "4095", " 17 ", " 17"},             // long, scale 1
        {9, 50, "2.50", "2,5", " 50"},                // DP map, scale 20
        {27, 1234, "12.3", "12.34", " 1234"},         // lower limit, "0.0"
        {40, 15, "1.5", "1.5", " 15"},                // scale 10
        {42, 7, "7", "7", "7"},                      // unscaled byte: sent as typed
        {44, 35, "3.5", "3.5", " 35"},                // scaled byte
        {1001, 3, "3", "3", "3"},                    // no format given: whole number
        {93, 3.6, "4", "x", " 0"},                   // not in the table: whole number; no number is 0
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParShownText(c.index, c.device), QString::fromLatin1(c.shown)) << c.index;
        EXPECT_EQ(ParDeviceText(c.index, QString::fromLatin1(c.typed)), QString::fromLatin1(c.sent)) << c.index;
    }
    // Starts true so that the failed parse has to clear it; the second call then has to set it
    // again.
    bool ok = true;
    EXPECT_EQ(ParseShownNumber(QStringLiteral("abc"), &ok), 0.0f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseShownNumber(QStringLiteral(" 2,5 "), &ok), 2.5f);
    EXPECT_TRUE(ok);
}
