/*
 * Checks how a version text becomes the device record and what is decided from that record.
 * ConvertStringSWVersion fills it field by field and keeps what the text does not say, so earlier
 * contents matter. The gates read the record, and the compatibility verdict weighs it against the
 * tool version and the tool files found in the folder. Tests therefore set the tool version and
 * files first, then the device, then ask. Results reach the window through swVersionHooks, which
 * the tests replace with lambdas that record the calls.
 */
#include "common/msg_box_mng.h"
#include "mainwin/run_state.h"
#include "params/sw_version.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

namespace {

class SWVersionTest : public NmqzTest {
protected:
    // Creates an empty file, since the tool search is tested by file name alone. A failed ASSERT
    // leaves only this helper, and the calling test goes on without the file.
    void touch(const QString &name)
    {
        QFile f(tempPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Writes the fields without going through the parser, which allows pairs no single text gives,
    // such as 2.3.50 with kind DEBUG. ActType, SubKind and VerStr keep their values.
    static void setDevice(int family, int major, int minor, int build, int verType)
    {
        gDeviceSWVersion.Family = family;
        gDeviceSWVersion.Major = int16_t(major);
        gDeviceSWVersion.Minor = int16_t(minor);
        gDeviceSWVersion.Build = int16_t(build);
        gDeviceSWVersion.VerType = verType;
    }
};

// Adds the platform's suffix, so the expected names match on systems with and without one.
QString exe(const char *base) { return QString::fromLatin1(base) + ExecutableSuffix(); }

} // namespace

TEST_F(SWVersionTest, VersionTextsOfEveryFamilyGiveTheirFields)
{
    struct Case {
        const char *text;
        // The text after trimming, with a leading MZ turned into QZM; the caller's string and
        // VerStr both get it.
        const char *normalised;
        int family, major, minor, build, verType, subKind;
    };
    // A number is taken only if a dot follows it, except for the build. QZ_2.4 therefore sets
    // major 2 but keeps minor 9, and QZ_2 keeps both. An even minor gives a release and an odd one
    // WIP, while a text without an underscore is DEBUG. SubKind becomes 2 for texts that start
    // with QZ but not QZM, and otherwise stays 7.
    const Case cases[] = {
        {"QZ_2.5.012", "QZ_2.5.012", FamilyQZ, 2, 5, 12, VerTypeWip, 2},
        {"  QZN_2.4.000 H  ", "QZN_2.4.000 H", FamilyQZ, 2, 4, 0, VerTypeRelease, 2},
        {"QZ_2.4.7", "QZ_2.4.7", FamilyQZ, 2, 4, 7, VerTypeRelease, 2},
        {"QZ_2.4.7 ", "QZ_2.4.7", FamilyQZ, 2, 4, 7, VerTypeRelease, 2},
        // A step that ends the parse leaves the later fields as they were
        // (the record held 9.9.99, WIP).
        {"QZ_2.4.abc", "QZ_2.4.abc", FamilyQZ, 2, 4, 99, VerTypeRelease, 2},
        {"QZ_2.4.", "QZ_2.4.", FamilyQZ, 2, 4, 99, VerTypeRelease, 2},
        {"MZ_2.2.019", "QZM_2.2.019", FamilyQZM, 2, 2, 19, VerTypeRelease, 7},
        {"MZN_2.4.000 H", "QZMN_2.4.000 H", FamilyQZM, 2, 4, 0, VerTypeRelease, 7},
        {"MZWN_2.3.001", "QZMWN_2.3.001", FamilyQZM, 2, 3, 1, VerTypeWip, 7},
        {"QZM_2.3.4", "QZM_2.3.4", FamilyQZM, 2, 3, 4, VerTypeWip, 7},
        {"PZN_2.4.000 H", "PZN_2.4.000 H", FamilyPZ, 2, 4, 0, VerTypeRelease, 7},
        {"PZW_2.4.1", "PZW_2.4.1", FamilyPZ, 2, 4, 1, VerTypeRelease, 7},
        {"PZW", "PZW", FamilyPZ, 9, 9, 99, VerTypeDebug, 7},
        {"PZ", "PZ", FamilyPZ, 9, 9, 99, VerTypeDebug, 7},
        {"QZDEBUG", "QZDEBUG", FamilyQZ, 9, 9, 99, VerTypeDebug, 2},
        {"DEBUG", "DEBUG", FamilyQZ, 9, 9, 99, VerTypeDebug, 7},
        {"", "", FamilyQZ, 9, 9, 99, VerTypeDebug, 7},
        {"Q", "Q", FamilyQZ, 9, 9, 99, VerTypeDebug, 7},
        {"MZ", "QZM", FamilyQZM, 9, 9, 99, VerTypeDebug, 7},
        {"QZ_2", "QZ_2", FamilyQZ, 9, 9, 99, VerTypeWip, 2},
        {"QZ_.4.000", "QZ_.4.000", FamilyQZ, 9, 9, 99, VerTypeWip, 2},
        {"QZ.1_2.4.0", "QZ.1_2.4.0", FamilyQZ, 9, 9, 99, VerTypeWip, 2},
        {"QZ_x.4.0", "QZ_x.4.0", FamilyQZ, 9, 9, 99, VerTypeWip, 2},
        {"QZ_2.4", "QZ_2.4", FamilyQZ, 2, 9, 99, VerTypeWip, 2},
        {"QZ_2.y.0", "QZ_2.y.0", FamilyQZ, 2, 9, 99, VerTypeWip, 2},
        {"QZM_3", "QZM_3", FamilyQZM, 9, 9, 99, VerTypeRelease, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SWVersion r;
        // Seeds values that differ from a fresh record, so a field that was kept can be told from
        // one that was reset to 0.
        r.Major = 9;
        r.Minor = 9;
        r.Build = 99;
        r.VerType = VerTypeWip;
        r.ActType = 2;
        r.SubKind = 7;
        // Has to be a variable: the parser takes it by reference and writes the normalised text
        // back.
        QString text = QString::fromLatin1(c.text);
        // True even for an empty or broken text. Ending the parse early is not a failure, so the
        // return value does not tell whether a version was found.
        EXPECT_TRUE(ConvertStringSWVersion(text, r));
        EXPECT_EQ(text, QString::fromLatin1(c.normalised));
        EXPECT_EQ(r.VerStr, QString::fromLatin1(c.normalised));
        EXPECT_EQ(r.Family, c.family);
        EXPECT_EQ(r.Major, c.major);
        EXPECT_EQ(r.Minor, c.minor);
        EXPECT_EQ(r.Build, c.build);
        EXPECT_EQ(r.VerType, c.verType);
        EXPECT_EQ(r.SubKind, c.subKind);
        EXPECT_EQ(r.ActType, 2); // the actuator type is not part of the text
    }
}

TEST_F(SWVersionTest, ANumberBeyondSixteenBitsIsReportedAndFails)
{
    ScriptedMsgBox box;
    SWVersion r;
    // 99999 exceeds 32767, the largest value the 16-bit field holds. The family is stored before
    // the number is converted, so it stays set although the call fails.
    QString text = QStringLiteral("QZ_99999.4.000");
    EXPECT_FALSE(ConvertStringSWVersion(text, r));
    EXPECT_TRUE(box.anyContains(QStringLiteral("ConvertStringSWVersion")));
    EXPECT_EQ(r.Family, FamilyQZ);
    EXPECT_EQ(r.Major, 0); // as it was

    // Without this the message from the first text would still be in the box when the second is
    // checked.
    box.clear();
    // Major and minor are already stored when the build fails; nothing is rolled back, so a false
    // result can leave a half-updated record.
    text = QStringLiteral("QZ_2.4.70000");
    EXPECT_FALSE(ConvertStringSWVersion(text, r));
    EXPECT_TRUE(box.anyContains(QStringLiteral("Overflow")));
    EXPECT_EQ(r.Major, 2);
    EXPECT_EQ(r.Minor, 4);
}

// A text that says less than a version opens no gate the device's earlier
// text did not: a release 2.3 that reports QZ_2 or QZ_3.x stays 2.3 for
// every gate (QZ_3.x.0 would set the major only), and QZDEBUG passes the plain gates but no build gate above
// 2.3.
TEST_F(SWVersionTest, PartialTextsOpenNoGateOfTheirOwn)
{
    // None of these has a number between the underscore and a following dot, so even the major is
    // not taken over.
    const char *partial[] = {"QZ_2", "QZ_.4.000", "QZ_x.4.0", "QZ_3", "QZ_3-4-0"};
    for (const char *t : partial) {
        SCOPED_TRACE(t);
        // Puts 2.2.10 back before each text, so that no round depends on what the one before it
        // left.
        QString text = QStringLiteral("QZ_2.2.010");
        ASSERT_TRUE(ConvertStringSWVersion(text, gDeviceSWVersion));
        text = QString::fromLatin1(t);
        ASSERT_TRUE(ConvertStringSWVersion(text, gDeviceSWVersion));
        // Together the three gates pin the record: 2.2 is open, while the next build, 11, and the
        // later 2.4 are closed, just as for 2.2.10.
        EXPECT_FALSE(DeviceSWAtLeast(2, 4));
        EXPECT_FALSE(DeviceSWBuildAtLeast(2, 2, 11));
        EXPECT_TRUE(DeviceSWAtLeast(2, 2));
    }
    QString text = QStringLiteral("QZ_2.2.010");
    ASSERT_TRUE(ConvertStringSWVersion(text, gDeviceSWVersion));
    text = QStringLiteral("QZDEBUG");
    ASSERT_TRUE(ConvertStringSWVersion(text, gDeviceSWVersion));
    // DEBUG opens the plain gate for any of these numbers, but the stored 2.2.10 is untouched. The
    // build gate compares only numbers, so it passes at 10 and closes at 11.
    EXPECT_TRUE(DeviceSWAtLeast(3, 0));
    EXPECT_TRUE(DeviceSWBuildAtLeast(2, 2, 10));
    EXPECT_FALSE(DeviceSWBuildAtLeast(2, 2, 11));
}

TEST_F(SWVersionTest, InitSWVersionKeepsTheLiveGraphVariant)
{
    // Fills only fields whose survival or reset is of interest. The numbers end at -1, unlike a
    // fresh record, which holds 0; SubKind is the one field that is kept.
    SWVersion r;
    r.SubKind = 1;
    r.ActType = 3;
    r.VerStr = QStringLiteral("x");
    InitSWVersion(r);
    EXPECT_EQ(r.Family, -1);
    EXPECT_EQ(r.ActType, 0);
    EXPECT_EQ(r.Major, -1);
    EXPECT_EQ(r.Minor, -1);
    EXPECT_EQ(r.Build, -1);
    EXPECT_EQ(r.VerType, 0);
    EXPECT_EQ(r.SubKind, 1);
    EXPECT_TRUE(r.VerStr.isEmpty());
}

TEST_F(SWVersionTest, GatesAcrossVersions)
{
    struct Case {
        int major, minor, build, verType;
        bool atLeast2_4;
        bool build2_2_11;
    };
    // The plain gate compares major first and minor second, and passes outright for DEBUG and
    // unset. The build gate adds the build as third key and has no such exception. So 2.3.50
    // passes 2.2.11 by its minor, 3.0.0 by its major despite build 0, and 2.2.10 with DEBUG passes
    // only the plain gate.
    const Case cases[] = {
        {2, 3, 50, VerTypeRelease, false, true},
        {2, 3, 50, VerTypeDebug, true, true},
        {2, 3, 50, VerTypeUnset, true, true},
        {2, 4, 0, VerTypeRelease, true, true},
        {3, 0, 0, VerTypeRelease, true, true}, // 3.0 is later than 2.4
        {1, 9, 0, VerTypeWip, false, false},
        {2, 2, 10, VerTypeRelease, false, false},
        {2, 2, 10, VerTypeDebug, true, false}, // no DEBUG exception with the build
        {2, 2, 11, VerTypeRelease, false, true},
        {0, 0, 0, VerTypeUnset, true, false}, // never identified
        {-1, -1, -1, VerTypeDebug, true, false},
    };
    for (const Case &c : cases) {
        setDevice(FamilyQZ, c.major, c.minor, c.build, c.verType);
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << "." << c.build << " kind " << c.verType);
        EXPECT_EQ(DeviceSWAtLeast(2, 4), c.atLeast2_4);
        EXPECT_EQ(DeviceSWBuildAtLeast(2, 2, 11), c.build2_2_11);
    }
    setDevice(FamilyQZ, 1, 0, 0, VerTypeRelease);
    EXPECT_TRUE(IsDeviceSW1_0());
    EXPECT_TRUE(IsDeviceSW1_0or1_1());
    setDevice(FamilyQZ, 1, 1, 0, VerTypeWip);
    EXPECT_FALSE(IsDeviceSW1_0());
    EXPECT_TRUE(IsDeviceSW1_0or1_1());
    // Minor 0 alone is not enough; the major has to be 1 as well.
    setDevice(FamilyQZ, 2, 0, 0, VerTypeRelease);
    EXPECT_FALSE(IsDeviceSW1_0or1_1());
}

TEST_F(SWVersionTest, ActuatorTypeKeepsOnlyKnownCodes)
{
    for (int code : {1, 2, 3}) {
        SetDeviceActType(code);
        EXPECT_EQ(GetActuatorType(), code);
    }
    for (int code : {0, 4, 5, -1, 255}) {
        // Sets a known code first, so the 0 below proves that an unknown code clears the type and
        // does not just leave it alone.
        SetDeviceActType(3);
        SetDeviceActType(code);
        EXPECT_EQ(gDeviceSWVersion.ActType, 0) << code;
    }
    SetDeviceActType(2);
    ClearDeviceActType();
    EXPECT_EQ(GetActuatorType(), 0);
    SetDeviceActType(2);
    // Offline the type was chosen by the user and no device can report it again, so clearing has
    // to leave it in place.
    gOfflineDevice = true;
    ClearDeviceActType();
    EXPECT_EQ(GetActuatorType(), 2);
    EXPECT_FALSE(IsSingleEffect());
    EXPECT_TRUE(IsNotSingleEffect());
}

TEST_F(SWVersionTest, ToolAndMinimumToolVersionTexts)
{
    SetToolSWVersionForTest(2, 8, 9);
    EXPECT_EQ(ToolSWVersionText(), QStringLiteral("2.8.009"));
    QString shown;
    // The lambda refers to a local variable, so the hook must not be called after this test has
    // returned.
    swVersionHooks().showToolVersionText = [&](const QString &t) { shown = t; };
    ShowToolSWVersion();
    EXPECT_EQ(shown, QStringLiteral("2.8.009"));

    // A negative major drops the test version, and the numbers then come from NMQZ_VERSION again.
    SetToolSWVersionForTest(-1, 0, 0);
    int16_t major, minor, rev, kind;
    GetToolSWVersion(major, minor, rev, kind);
    const QStringList build = QStringLiteral(NMQZ_VERSION).split(u'.');
    EXPECT_EQ(major, build.value(0).toInt());
    EXPECT_EQ(minor, build.value(1).toInt());
    EXPECT_EQ(kind, minor % 2 ? VerTypeWip : VerTypeRelease);

    // The low byte is the revision, the four bits above it the minor, and the rest the major:
    // 0x2803 splits into 2, 8 and 3. The major is not cut to four bits, so 0x30AFF gives 0x30 =
    // 48, then 10 and 255.
    EXPECT_EQ(MinToolVersionText(0x2803), QStringLiteral("2.8.003"));
    EXPECT_EQ(MinToolVersionText(0x2901), QStringLiteral("2.9.001"));
    EXPECT_EQ(MinToolVersionText(0x1400), QStringLiteral("1.4.000"));
    EXPECT_EQ(MinToolVersionText(0x30AFF), QStringLiteral("48.10.255"));
    QString minShown;
    swVersionHooks().showMinToolVersion = [&](const QString &t) { minShown = t; };
    // One call both shows the text through the hook and stores it for CurrentMinToolVersionText.
    SetMinToolVersion(0x2901);
    EXPECT_EQ(minShown, QStringLiteral("2.9.001"));
    EXPECT_EQ(CurrentMinToolVersionText(), QStringLiteral("2.9.001"));
}

// The result is 0 for no file found, 1 for another tool found and 2 for the running tool itself.
// The files pile up from step to step, so the order of the steps matters.
TEST_F(SWVersionTest, RecommendedToolSearch)
{
    SetToolSWVersionForTest(2, 8, 0);
    QString name;
    // Nothing beside the program: the exact name is still offered.
    EXPECT_EQ(FindRecommendedTool(3, 0, name), 0);
    EXPECT_EQ(name, exe("NMQZ_3.0"));
    // Older minors are tried down to 0 for major 2.
    touch(exe("NMQZ_2.1"));
    // Tries 2.6, then 2.5 and so on down to 2.1, the only file there.
    EXPECT_EQ(FindRecommendedTool(2, 6, name), 1);
    EXPECT_EQ(name, exe("NMQZ_2.1"));
    // This very tool is found: no name.
    touch(exe("NMQZ_2.8"));
    // From 2.10 the search passes 2.9 and stops at 2.8, the running tool. The older 2.1 is still
    // present but is never reached.
    EXPECT_EQ(FindRecommendedTool(2, 10, name), 2);
    EXPECT_TRUE(name.isEmpty());
    // Firmware 1.0 looks for 1.1 only.
    touch(exe("NMQZ_1.0"));
    EXPECT_EQ(FindRecommendedTool(1, 0, name), 0);
    EXPECT_EQ(name, exe("NMQZ_1.1"));
    touch(exe("NMQZ_1.1"));
    EXPECT_EQ(FindRecommendedTool(1, 0, name), 1);
    EXPECT_EQ(name, exe("NMQZ_1.1"));
    // Major 1 never goes below minor 1.
    EXPECT_EQ(FindRecommendedTool(1, 0, name), 1);
    QFile::remove(tempPath(exe("NMQZ_1.1")));
    // Only 1.0 is left for major 1. The search tries 1.3, 1.2 and 1.1, then gives up and returns
    // the name it started with.
    EXPECT_EQ(FindRecommendedTool(1, 3, name), 0);
    EXPECT_EQ(name, exe("NMQZ_1.3"));
    // Negative numbers recommend nothing.
    EXPECT_EQ(FindRecommendedTool(-1, 4, name), 0);
    // The name still held NMQZ_1.3 from the step before, so this shows that it is cleared.
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(FindRecommendedTool(2, -3, name), 0);
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(SWVersionTest, CompatibilityVerdicts)
{
    const SWFieldColour unchanged{};
    const SWFieldColour bg{SWFieldColour::WindowBackground, 0};
    const SWFieldColour yellow{SWFieldColour::Rgb, RGB(253, 253, 50)};
    const SWFieldColour red{SWFieldColour::Rgb, RGB(255, 0, 0)};
    const SWFieldColour grey{SWFieldColour::Rgb, RGB(224, 224, 224)};
    const QString notAligned = QStringLiteral("WARNING: NMQZ AND QZ SOFTWARE VERSIONS are not perfectly alligned!");
    const QString clickRun = QStringLiteral("Click 'Run' to start the recommended NMQZ SW VERSION.");
    const QString toolWip = QStringLiteral("WARNING: You are working with a WIP NMQZ SOFTWARE VERSION.");

    struct Case {
        int toolMajor, toolMinor;
        const char *device;
        QStringList files;
        int level;
        SWFieldColour toolColour, deviceColour;
        QStringList messages;
        QString name;
    };
    // A device with a newer minor gives level 1 and one with a newer major level 3; an older or
    // equal one gives 0. Minors compare as numbers, so 2.10 is newer than 2.8. Tool 1.1 with
    // device 1.0 raises no alignment warning, because 1.1 is the tool recommended for 1.0. QZM and
    // PZ devices are not judged and keep their field colour, and a text that fails to parse turns
    // it grey.
    const QList<Case> cases = {
        {2, 8, "QZ_2.8.000", {}, 0, bg, bg, {}, {}},
        {3, 0, "QZ_2.8.000", {}, 0, bg, bg, {}, {}},
        {2, 8, "QZ_2.6.000", {exe("NMQZ_2.6")}, 0, bg, yellow,
         {notAligned, QStringLiteral("You can use this compatible NMQZ SW VERSION or"),
          QStringLiteral("click 'Run' to start the recommended NMQZ SW VERSION.")},
         exe("NMQZ_2.6")},
        // Newer tools are not looked for: this very tool beside a 2.6 device is not found.
        {2, 8, "QZ_2.6.000", {exe("NMQZ_2.8")}, 0, bg, yellow,
         {notAligned, QStringLiteral("You can use this compatible NMQZ SW VERSION or"),
          QStringLiteral("click 'Run' to start the recommended NMQZ SW VERSION.")},
         exe("NMQZ_2.6")},
        {2, 8, "QZ_2.10.000", {exe("NMQZ_2.8")}, 1, bg, yellow,
         {notAligned, QStringLiteral("You can use this recommended NMQZ SW VERSION.")}, {}},
        {2, 8, "QZ_2.10.000", {}, 1, bg, yellow, {notAligned, clickRun}, exe("NMQZ_2.10")},
        {2, 8, "QZ_2.9.001", {}, 1, bg, yellow,
         {QStringLiteral("WARNING: You are working with a WIP QZ SOFTWARE VERSION."), notAligned, clickRun},
         exe("NMQZ_2.9")},
        {2, 8, "QZ_3.0.000", {}, 3, bg, red,
         {QStringLiteral("ERROR: INCOMPATIBLE NMQZ AND QZ SOFTWARE VERSIONS!"), clickRun}, exe("NMQZ_3.0")},
        {2, 9, "QZ_2.8.000", {}, 0, yellow, yellow,
         {toolWip, notAligned, QStringLiteral("You can use this compatible NMQZ SW VERSION or"),
          QStringLiteral("click 'Run' to start the recommended NMQZ SW VERSION.")},
         exe("NMQZ_2.8")},
        {1, 1, "QZ_1.0.000", {}, 0, yellow, bg, {toolWip}, {}},
        {1, 2, "QZ_1.0.000", {exe("NMQZ_1.0")}, 0, bg, yellow,
         {notAligned, QStringLiteral("You can use this compatible NMQZ SW VERSION or"),
          QStringLiteral("click 'Run' to start the recommended NMQZ SW VERSION.")},
         exe("NMQZ_1.1")},
        {2, 8, "QZDEBUG", {}, 1, bg, yellow, {QStringLiteral("WARNING: You are working with a DEBUG QZ SOFTWARE VERSION.")}, {}},
        {2, 8, "", {}, 1, bg, yellow, {QStringLiteral("WARNING: You are working with a DEBUG QZ SOFTWARE VERSION.")}, {}},
        {2, 8, "MZ_3.2.019", {}, 0, bg, unchanged, {}, {}},
        {2, 8, "PZN_2.4.000 H", {}, 0, bg, unchanged, {}, {}},
        {2, 8, "QZ_2", {}, 0, bg, bg, {}, {}},
        {2, 8, "QZ_99999.0.0", {}, 0, bg, grey, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.toolMajor << "." << c.toolMinor << " device " << c.device);
        // Removes the tools of the previous case, which the search would otherwise find.
        for (const QString &f : QDir(folder()).entryList({QStringLiteral("NMQZ_*")}, QDir::Files))
            QFile::remove(tempPath(f));
        for (const QString &f : c.files)
            touch(f);
        SetToolSWVersionForTest(int16_t(c.toolMajor), int16_t(c.toolMinor), 5);
        ScriptedMsgBox box;
        // The parser keeps fields, so without a new record QZ_2 would inherit 2.4.0 from the PZN
        // case before it and be judged as that version.
        gDeviceSWVersion = SWVersion{}; // a device not known before
        SetDeviceSWVersion(QString::fromLatin1(c.device));
        const SWCompatibility r = EvaluateSWCompatibility();
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(r.toolColour, c.toolColour);
        EXPECT_EQ(r.deviceColour, c.deviceColour);
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(r.recommendedExeName, c.name);
        EXPECT_EQ(r.messagesVisible(), !c.messages.isEmpty());
        EXPECT_EQ(r.runVisible(), !c.name.isEmpty());
        EXPECT_EQ(r.toolVersionText, QStringLiteral("%1.%2.005").arg(c.toolMajor).arg(c.toolMinor));
    }
}

TEST_F(SWVersionTest, CheckHandsTheVerdictToTheWindowAndBringsItUpOnlyWhenAsked)
{
    SetToolSWVersionForTest(2, 8, 0);
    int shown = 0, raised = 0;
    SWCompatibility last;
    swVersionHooks().showCompatibility = [&](const SWCompatibility &r) {
        ++shown;
        last = r;
    };
    swVersionHooks().bringAboutToFront = [&] {
        ++raised;
        // Thrown after counting, so the attempt shows in raised. CheckSWCompatibility has to
        // swallow it and still return its level, 3 in the call below.
        throw std::runtime_error("window system refused");
    };
    SetDeviceSWVersion(QStringLiteral("QZ_3.0.000"));
    EXPECT_EQ(CheckSWCompatibility(false), 3);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(last.bringToFront);
    EXPECT_EQ(CheckSWCompatibility(true), 3);
    EXPECT_EQ(raised, 1);
    // The flag records that the window was asked for, even though raising it threw.
    EXPECT_TRUE(LastSWCompatibility().bringToFront);
    EXPECT_EQ(LastSWCompatibility().recommendedExeName, exe("NMQZ_3.0"));

    SetDeviceSWVersion(QStringLiteral("QZ_2.8.000"));
    EXPECT_EQ(CheckSWCompatibility(true), 0);
    // Still 1: a verdict of level 0 does not bring the window up even when asked, though it is
    // handed over like the others.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(last.recommendedExeName.isEmpty());
}

TEST_F(SWVersionTest, OfflineDeviceChoice)
{
    SetToolSWVersionForTest(2, 4, 0);
    QString fieldText;
    int adapted = 0;
    swVersionHooks().showDeviceVersionText = [&](const QString &t) { fieldText = t; };
    swVersionHooks().adaptMainWindow = [&] {
        ++adapted;
        // Checked inside the hook because the order counts: the offline flag has to be set before
        // the main window adapts to it.
        EXPECT_TRUE(gOfflineDevice);
    };
    ApplyOfflineDevice(QStringLiteral("MZN_2.4.000 H"), 2);
    // The hook gets the normalised text, not the one passed in.
    EXPECT_EQ(fieldText, QStringLiteral("QZMN_2.4.000 H"));
    EXPECT_EQ(DeviceSWVersionText(), QStringLiteral("QZMN_2.4.000 H"));
    EXPECT_EQ(gDeviceSWVersion.VerStr, QStringLiteral("QZMN_2.4.000 H"));
    EXPECT_EQ(gDeviceSWVersion.Family, FamilyQZM);
    EXPECT_EQ(gDeviceSWVersion.Major, 2);
    EXPECT_EQ(gDeviceSWVersion.Minor, 4);
    EXPECT_EQ(gDeviceSWVersion.Build, 0);
    EXPECT_EQ(gDeviceSWVersion.ActType, 2);
    EXPECT_TRUE(gOfflineDevice);
    EXPECT_EQ(adapted, 1);

    ApplyOfflineDevice(QStringLiteral("QZN_2.4.000 H"), 1);
    EXPECT_EQ(gDeviceSWVersion.Family, FamilyQZ);
    // Comes from the QZ text; the MZN text before it would have left SubKind as it was.
    EXPECT_EQ(gDeviceSWVersion.SubKind, 2);
    EXPECT_TRUE(IsSingleEffect());
    EXPECT_EQ(LastSWCompatibility().level, 0);
}

// Other tests in the same process write this record, so the zeros depend on it being reset before
// each test.
TEST_F(SWVersionTest, TheDeviceRecordStartsAllZero)
{
    EXPECT_EQ(gDeviceSWVersion.Family, 0);
    EXPECT_EQ(gDeviceSWVersion.Major, 0);
    EXPECT_EQ(gDeviceSWVersion.VerType, 0);
    EXPECT_EQ(gDeviceSWVersion.SubKind, 0);
    // Kind 0 passes the plain gate even for 99.0, whereas the build gate compares 0.0.0 with 0.0.1
    // and stays closed.
    EXPECT_TRUE(DeviceSWAtLeast(99, 0));
    EXPECT_FALSE(DeviceSWBuildAtLeast(0, 0, 1));
    EXPECT_TRUE(IsQZFamilyV());
}
