/*
 * Checks the texts and contents of the option lists and the calls that pass list operations on to
 * a window. Texts are looked up by index and code, while the items on offer also depend on the
 * device in gDeviceSWVersion and, for the service modes, on the login level. Tests of list
 * contents therefore set the device before they ask. The last test replaces the window by hooks
 * that record or answer the calls.
 */
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "test_support.h"

namespace {

class OptionTextsTest : public NmqzTest {
protected:
    // Sets only the parts of the version record that are given here; the others, such as ActType,
    // stay as they are.
    static void setDevice(int family, int major, int minor, int build, int verType)
    {
        gDeviceSWVersion.Family = family;
        gDeviceSWVersion.Major = int16_t(major);
        gDeviceSWVersion.Minor = int16_t(minor);
        gDeviceSWVersion.Build = int16_t(build);
        gDeviceSWVersion.VerType = verType;
    }
};

// Keeps the order of the list, so the comparisons below check the sequence of the items as well as
// which ones are there. textsOf does the same for the texts.
QList<int16_t> codesOf(const OptionList &l)
{
    QList<int16_t> c;
    for (const OptionItem &i : l)
        c << i.code;
    return c;
}

QStringList textsOf(const OptionList &l)
{
    QStringList t;
    for (const OptionItem &i : l)
        t << i.text;
    return t;
}

} // namespace

// Needs no device: a code has its text even where the current firmware would not offer it in the
// list.
TEST(OptionTexts, EveryCodeOfEveryListHasItsText)
{
    struct Case {
        int index, code;
        const char *text;
    };
    // The codes of index 26 have gaps: 5 is followed by 9, and 10 by 15. Similar lists also
    // differ: code 3 exists for index 70 but not for 71. Index 81 is unknown to this lookup,
    // because its texts belong to GetOptCfgParText.
    const Case cases[] = {
        {18, 0, "Out Of Service"}, {18, 1, "Out Of Service (FIXED PWM)"}, {18, 2, "Out Of Service (FIXED DP)"},
        {18, 3, "In Service"}, {18, 4, "Out Of Service (Manual)"}, {18, 5, "Out Of Service (FIXED SPOOL)"},
        {26, 0, "Linear"}, {26, 1, "Standard curve 1-50"}, {26, 2, "Standard curve 50-1"}, {26, 3, "User curve"},
        {26, 4, "Standard curve 1-25"}, {26, 5, "Standard curve 25-1"}, {26, 9, "Standard curve 1-30"},
        {26, 10, "Standard curve 30-1"}, {26, 15, "Feedback Linearization"},
        {48, 0, "Close"}, {48, 1, "Open"},
        {67, 0, "Actuator Position"}, {67, 1, "'Reverse' Actuator Position"},
        {70, 0, "Off"}, {70, 1, "Shut Down"}, {70, 2, "Pressurize PORT 'A'"}, {70, 3, "Close From Freeze"},
        {71, 0, "Off"}, {71, 1, "Shut Down"}, {71, 2, "Pressurize PORT 'A'"},
        {79, 0, "Off"}, {79, 1, "Limit"}, {79, 2, "Cut Off"}, {79, 3, "Soft CutOff"},
        {80, 0, "Off"}, {80, 1, "Limit"}, {80, 2, "Cut Off"}, {80, 3, "Soft CutOff"},
        // Pairs outside the table.
        {71, 3, "- Unknown -"}, {18, 6, "- Unknown -"}, {18, -1, "- Unknown -"}, {26, 6, "- Unknown -"},
        {26, 7, "- Unknown -"}, {26, 8, "- Unknown -"}, {26, 11, "- Unknown -"}, {26, 14, "- Unknown -"},
        {26, 16, "- Unknown -"}, {48, 2, "- Unknown -"}, {67, 2, "- Unknown -"}, {70, 4, "- Unknown -"},
        {79, 4, "- Unknown -"}, {19, 0, "- Unknown -"}, {81, 1, "- Unknown -"}, {-1, 0, "- Unknown -"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetCfgParOptionText(int16_t(c.index), int16_t(c.code)), QString::fromLatin1(c.text))
            << c.index << "/" << c.code;
}

TEST(OptionTexts, WizardTexts)
{
    // A second lookup with its own indices. Codes for 81 begin at 1, so 0 is unknown, while 85
    // begins at 0. Index 18, which the other lookup knows, is unknown here.
    EXPECT_EQ(GetOptCfgParText(81, 1), QStringLiteral("Single Acting"));
    EXPECT_EQ(GetOptCfgParText(81, 2), QStringLiteral("Double Acting"));
    EXPECT_EQ(GetOptCfgParText(81, 3), QStringLiteral("Double Acting with spring"));
    EXPECT_EQ(GetOptCfgParText(81, 0), QStringLiteral("- Unknown -"));
    EXPECT_EQ(GetOptCfgParText(85, 0), QStringLiteral("No"));
    EXPECT_EQ(GetOptCfgParText(85, 1), QStringLiteral("Yes"));
    EXPECT_EQ(GetOptCfgParText(85, 2), QStringLiteral("- Unknown -"));
    EXPECT_EQ(GetOptCfgParText(18, 0), QStringLiteral("- Unknown -"));
    // The sizes are grouped, and the rows test the ends of each group: 1 and 3 are SMALL, 4 and 7
    // MEDIUM, 8 and 10 LARGE. Outside them the answers differ: -1 gives the unknown text, but 11
    // gives an empty one.
    const struct {
        int size;
        const char *text;
    } sizes[] = {{-1, "- Unknown -"}, {0, "Don't Know"}, {1, "SMALL"}, {3, "SMALL"}, {4, "MEDIUM"},
                 {7, "MEDIUM"},       {8, "LARGE"},      {10, "LARGE"}, {11, ""}};
    for (const auto &s : sizes)
        EXPECT_EQ(GetActSizeText(int16_t(s.size)), QString::fromLatin1(s.text)) << s.size;
}

TEST_F(OptionTextsTest, ListContentsFollowFirmwareAndFamily)
{
    struct Case {
        int family, major, minor, verType;
        int index;
        QList<int16_t> codes;
    };
    // Single codes come and go with the device. Index 26 gains code 15 with QZ 1.6 or a DEBUG
    // version, and 79 and 80 gain code 3 with QZ 1.7 or on a QZM. QZ 1.6 thus has the first but
    // not yet the second. Index 70 offers code 3 only for QZ. The codes of index 18 are expected
    // as 4, 3, so a list need not be sorted. Indices without a list, 19 and 81, give no items.
    const QList<Case> cases = {
        {FamilyQZ, 1, 5, VerTypeWip, 26, {0, 1, 2, 3, 4, 5, 9, 10}},
        {FamilyQZ, 1, 6, VerTypeRelease, 26, {0, 1, 2, 3, 4, 5, 9, 10, 15}},
        {FamilyQZ, 1, 5, VerTypeDebug, 26, {0, 1, 2, 3, 4, 5, 9, 10, 15}},
        {FamilyQZ, 1, 6, VerTypeRelease, 79, {0, 1, 2}},
        {FamilyQZ, 1, 7, VerTypeWip, 80, {0, 1, 2, 3}},
        {FamilyQZM, 2, 2, VerTypeRelease, 79, {0, 1, 2, 3}},
        {FamilyQZ, 2, 4, VerTypeRelease, 70, {0, 1, 2, 3}},
        {FamilyQZM, 2, 4, VerTypeRelease, 70, {0, 1, 2}},
        {FamilyPZ, 2, 4, VerTypeRelease, 70, {0, 1, 2}},
        {FamilyQZ, 2, 4, VerTypeRelease, 71, {0, 1, 2}},
        {FamilyQZ, 2, 4, VerTypeRelease, 48, {0, 1}},
        {FamilyQZ, 2, 4, VerTypeRelease, 67, {0, 1}},
        {FamilyQZ, 2, 4, VerTypeRelease, 18, {4, 3}},
        {FamilyQZ, 2, 4, VerTypeRelease, 19, {}},
        {FamilyQZ, 2, 4, VerTypeRelease, 81, {}},
    };
    for (const Case &c : cases) {
        // The device has to be set first, as the list is built for the version in force at the
        // time of the call.
        setDevice(c.family, c.major, c.minor, 0, c.verType);
        const OptionList l = CfgParOptionItems(int16_t(c.index));
        EXPECT_EQ(codesOf(l), c.codes) << "family " << c.family << " " << c.major << "." << c.minor << " index "
                                       << c.index;
        // Ties the two sources together: the text in the list must be the one that the lookup
        // gives for the same code.
        for (const OptionItem &i : l)
            EXPECT_EQ(i.text, GetCfgParOptionText(int16_t(c.index), i.code));
        // An index counts as a list exactly when it has items, so 19 and 81 must be refused here.
        EXPECT_EQ(IsCfgParListIndex(int16_t(c.index)), !c.codes.isEmpty());
    }
    setDevice(FamilyQZ, 1, 6, 0, VerTypeRelease);
    EXPECT_EQ(CfgParOptionItems(26).last(), (OptionItem{QStringLiteral("Feedback Linearization"), 15}));
    // 26 and 80 change with the firmware and count as refilled. 70 does not, although its content
    // differs between families.
    EXPECT_TRUE(CfgParListIsRefilled(26));
    EXPECT_TRUE(CfgParListIsRefilled(80));
    EXPECT_FALSE(CfgParListIsRefilled(18));
    EXPECT_FALSE(CfgParListIsRefilled(70));
}

TEST_F(OptionTextsTest, ServiceModesByLoginLevel)
{
    setDevice(FamilyQZ, 2, 4, 0, VerTypeRelease);
    // Levels 0 and 1 get the same two modes, with code 4 ahead of code 3.
    for (int16_t level : {int16_t(0), int16_t(1)}) {
        const OptionList l = ServiceModeItems(level);
        EXPECT_EQ(textsOf(l), (QStringList{QStringLiteral("Out Of Service (Manual)"), QStringLiteral("In Service")}));
        EXPECT_EQ(codesOf(l), (QList<int16_t>{4, 3}));
    }
    const OptionList l2 = ServiceModeItems(2);
    EXPECT_EQ(codesOf(l2), (QList<int16_t>{0, 1, 2, 4, 3}));
    // Position 3 holds code 4 and position 4 holds code 3. Selecting by position where a code is
    // meant would swap manual and in service.
    EXPECT_EQ(l2[3].code, 4); // position and code differ
    EXPECT_EQ(codesOf(ServiceModeItems(3)), (QList<int16_t>{0, 1, 2, 4, 3}));

    // The fixed spool mode comes with QZM firmware 2.2 build 11.
    setDevice(FamilyQZM, 2, 2, 10, VerTypeRelease);
    EXPECT_EQ(ServiceModeItems(3).size(), 5);
    setDevice(FamilyQZM, 2, 2, 11, VerTypeRelease);
    // The new mode is added at the end, so the positions of the other five do not move.
    EXPECT_EQ(codesOf(ServiceModeItems(2)), (QList<int16_t>{0, 1, 2, 4, 3, 5}));
    EXPECT_EQ(ServiceModeItems(2).last().text, QStringLiteral("Out Of Service (FIXED SPOOL)"));
    // A low login level still gets only two modes, whatever the firmware offers.
    EXPECT_EQ(ServiceModeItems(1).size(), 2);
    setDevice(FamilyQZ, 2, 4, 0, VerTypeDebug);
    // A DEBUG version of QZ does not get the sixth mode; it depends on the family.
    EXPECT_EQ(ServiceModeItems(3).size(), 5);
}

TEST_F(OptionTextsTest, ListOperationsReachTheWindowThroughItsHooks)
{
    // These calls come before any hook is set. Without a window the value is -1 and the text
    // empty, and the init and set calls must simply return.
    EXPECT_EQ(GetCmbCfgParamValue(18), -1);
    EXPECT_TRUE(GetCmbCfgParamText(18).isEmpty());
    InitCmbCfgParam(26);
    SetData_CmbCfg_Param(18, 3);

    QStringList calls;
    OptionListHooks &h = optionListHooks();
    h.initCmbCfgParam = [&](int16_t i) { calls << QStringLiteral("init %1").arg(i); };
    h.initCmbServiceMode = [&](int16_t l) { calls << QStringLiteral("mode %1").arg(l); };
    h.initCmbLimitCutoff = [&](int16_t i) { calls << QStringLiteral("cut %1").arg(i); };
    // The two getters answer with something made from the index, 19 for 18 and "text 70" for 70,
    // which shows that both the argument and the result pass through unchanged.
    h.getCmbCfgParamText = [](int16_t i) { return QStringLiteral("text %1").arg(i); };
    h.getCmbCfgParamValue = [](int16_t i) { return int16_t(i + 1); };
    h.setDataCmbCfgParam = [&](int16_t i, int16_t c) { calls << QStringLiteral("set %1 %2").arg(i).arg(c); };
    InitCmbCfgParam(26);
    InitCmbServiceMode(2);
    InitCmbLimitCutoff(79);
    SetData_CmbCfg_Param(48, 1);
    // The recorded calls must match in number, order and arguments. The getters do not record, so
    // they are checked by their results.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("init 26"), QStringLiteral("mode 2"), QStringLiteral("cut 79"),
                                  QStringLiteral("set 48 1")}));
    EXPECT_EQ(GetCmbCfgParamValue(18), 19);
    EXPECT_EQ(GetCmbCfgParamText(70), QStringLiteral("text 70"));
}
