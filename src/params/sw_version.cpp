/*
 * Turns the device's firmware text into a version record, answers version gates from it, and
 * judges whether this tool suits the firmware. The text and the record are separate state:
 * SetDeviceSWVersion changes only the text, and the gates go on answering from the old record
 * until ReadDeviceSWVersion or a compatibility check parses it. CheckSWCompatibility evaluates,
 * stores the verdict and then passes it to the hooks. The search for a matching executable feeds
 * that verdict with a file name to recommend.
 */
#include "params/sw_version.h"

#include "common/app_paths.h"
#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/vb.h"
#include "link/link_state.h"
#include "params/features.h"

#include <QDir>
#include <QSet>

// Before a first parse the build kind is 0 (unset), so DeviceSWAtLeast passes whatever version it
// is asked for.
SWVersion gDeviceSWVersion;
SWVersion gFileSWVersion;
uint8_t gHartRev = 0;

namespace {

QString gDeviceText;        // the text of the device version field
QString gMinToolText;       // the text of the minimum tool version field
SWCompatibility gLastCheck; // the last verdict
// Only the major decides whether the override is in force; -1 there means the build's own version
// is used.
int16_t gToolMajorOverride = -1, gToolMinorOverride = -1, gToolRevOverride = -1;

// Puts the version state back to its start values. A new global of this kind needs a line here
// too, or its value outlives the reset. The hooks have a reset of their own.
const RunStateReset resetVersions([] {
    gDeviceSWVersion = SWVersion{};
    gFileSWVersion = SWVersion{};
    gHartRev = 0;
    gDeviceText.clear();
    gMinToolText.clear();
    gLastCheck = SWCompatibility{};
    gToolMajorOverride = gToolMinorOverride = gToolRevOverride = -1;
});

// Trims blanks and makes a leading "MZ" "QZM".
QString normaliseVersionText(const QString &text)
{
    // The match is case sensitive and looks only at the start: " MZ_1.2.003" becomes
    // "QZM_1.2.003". A second pass changes nothing, so text that was already normalised can be
    // passed through again.
    QString s = Trim(text);
    if (s.startsWith(QStringLiteral("MZ")))
        s = QStringLiteral("QZM") + s.mid(2);
    return s;
}

SWFieldColour background() { return {SWFieldColour::WindowBackground, 0}; }
SWFieldColour rgb(uint32_t c) { return {SWFieldColour::Rgb, c}; }

// Compares as a whole, the first differing part deciding: 2.0.0 is at least 1.9.5 because 2 > 1,
// and the later parts are not looked at. Equal versions pass.
bool versionAtLeast(int a1, int a2, int a3, int b1, int b2, int b3)
{
    if (a1 != b1)
        return a1 > b1;
    if (a2 != b2)
        return a2 > b2;
    return a3 >= b3;
}

} // namespace

// The -1 numbers fail a plain comparison even with version 0.0, while the unset build kind still
// passes DeviceSWAtLeast.
void InitSWVersion(SWVersion &rec)
{
    rec.Family = FamilyUnset;
    rec.ActType = 0;
    rec.Major = rec.Minor = rec.Build = -1;
    rec.VerType = VerTypeUnset;
    rec.VerStr.clear();
}

bool ConvertStringSWVersion(QString &text, SWVersion &rec)
{
    // Text, VerStr and family are changed before the numbers are read, so they keep their new
    // values even when the parse later fails.
    const QString s = normaliseVersionText(text);
    text = s;
    rec.VerStr = s;
    // A step that ends the parse early leaves the later fields as they
    // were: a text that says less than a version (QZDEBUG, QZ_2) keeps the
    // numbers and kind it had, so it opens no gate the record did not.

    if (s.startsWith(QStringLiteral("QZM"))) {
        rec.Family = FamilyQZM;
        rec.VerType = VerTypeRelease;
    } else if (s.startsWith(QStringLiteral("QZ"))) {
        rec.Family = FamilyQZ;
        rec.SubKind = 2;
    } else if (s.startsWith(QStringLiteral("PZW"))) {
        rec.Family = FamilyPZ;
        rec.VerType = VerTypeDebug;
    } else if (s.startsWith(QStringLiteral("PZ"))) {
        rec.Family = FamilyPZ;
        rec.VerType = VerTypeRelease;
    } else {
        rec.Family = FamilyQZ;
        rec.VerType = VerTypeDebug;
    }

    // CInt throws on a number beyond 16 bits. Fields stored before that stay: "QZN_2.40000.1" sets
    // Major to 2, then fails with Minor, Build and the build kind untouched.
    try {
        if (s.isEmpty())
            return true;
        const qsizetype under = s.indexOf(u'_');
        if (under < 0) {
            rec.VerType = VerTypeDebug;
            return true;
        }
        const qsizetype dot1 = s.indexOf(u'.');
        // At least one character must stand between the underscore and the first dot; this also
        // turns away a dot that comes before the underscore.
        if (dot1 < 0 || dot1 < under + 2)
            return true;
        // Traced for "QZN_2.4.000 H": the underscore is at 3 and the dot at 5, so the major is
        // "2"; the rest "4.000 H" gives minor "4" and build text "000 H".
        const QString majorText = s.mid(under + 1, dot1 - under - 1);
        if (!IsNumeric(majorText))
            return true;
        rec.Major = CInt(Val(majorText));

        const QString rest = s.mid(dot1 + 1);
        const qsizetype dot2 = rest.indexOf(u'.');
        if (dot2 < 0)
            return true;
        const QString minorText = rest.left(dot2);
        if (!IsNumeric(minorText))
            return true;
        rec.Minor = CInt(Val(minorText));
        // The parity of the minor replaces any kind taken from the prefix: "PZW_1.2.003" starts as
        // DEBUG and ends as release.
        rec.VerType = (rec.Minor % 2 != 0) ? VerTypeWip : VerTypeRelease;

        const QString buildText = rest.mid(dot2 + 1);
        if (IsNumeric(buildText))
            rec.Build = CInt(Val(buildText));
        // With a suffix after a blank, the part before it is the build: "000 H" gives 0. When no
        // number is found, Build keeps its earlier value.
        const qsizetype blank = buildText.indexOf(u' ');
        if (blank >= 0) {
            const QString first = buildText.left(blank);
            if (IsNumeric(first))
                rec.Build = CInt(Val(first));
        }
        return true;
    } catch (...) {
        ErroreInSub(QStringLiteral("ConvertStringSWVersion"));
        return false;
    }
}

QString DeviceSWVersionText() { return gDeviceText; }

// Stores and shows the text without parsing it, so the gates do not see the new version yet.
void SetDeviceSWVersion(const QString &text)
{
    gDeviceText = normaliseVersionText(text);
    callHook(swVersionHooks().showDeviceVersionText, gDeviceText);
}

bool ReadDeviceSWVersion()
{
    // The parser writes the normalised text back into its argument, hence the copy that is stored
    // again afterwards, also when the parse failed.
    QString text = gDeviceText;
    const bool ok = ConvertStringSWVersion(text, gDeviceSWVersion);
    gDeviceText = text;
    return ok;
}

bool DeviceSWAtLeast(int16_t major, int16_t minor)
{
    const SWVersion &d = gDeviceSWVersion;
    if (d.VerType == VerTypeDebug || d.VerType == VerTypeUnset)
        return true;
    // Both builds are passed as 0, so an equal major and minor is enough to pass.
    return versionAtLeast(d.Major, d.Minor, 0, major, minor, 0);
}

bool DeviceSWBuildAtLeast(int16_t major, int16_t minor, int32_t build)
{
    const SWVersion &d = gDeviceSWVersion;
    return versionAtLeast(d.Major, d.Minor, d.Build, major, minor, build);
}

bool DeviceSWVersionIsAtLeast(int16_t major, int16_t minor)
{
    return versionAtLeast(gDeviceSWVersion.Major, gDeviceSWVersion.Minor, 0, major, minor, 0);
}

bool IsDeviceSW1_0() { return gDeviceSWVersion.Major == 1 && gDeviceSWVersion.Minor == 0; }
bool IsDeviceSW1_0or1_1()
{
    return gDeviceSWVersion.Major == 1 && (gDeviceSWVersion.Minor == 0 || gDeviceSWVersion.Minor == 1);
}

bool IsQZMFamily() { return gDeviceSWVersion.Family == FamilyQZM; }
bool IsSingleEffect() { return gDeviceSWVersion.ActType == 1; }
// An unknown actuator type (0) counts as not single effect.
bool IsNotSingleEffect() { return gDeviceSWVersion.ActType != 1; }
bool IsQZFamilyV() { return IsQZFamily(); }

// The parser never touches ActType, so the type set here survives later compatibility checks.
void SetDeviceActType(int32_t code) { gDeviceSWVersion.ActType = (code >= 1 && code <= 3) ? code : 0; }

void ClearDeviceActType()
{
    if (!gOfflineDevice)
        gDeviceSWVersion.ActType = 0;
}

int16_t GetActuatorType() { return int16_t(gDeviceSWVersion.ActType); }

void GetToolSWVersion(int16_t &major, int16_t &minor, int16_t &revision, int16_t &kind)
{
    if (gToolMajorOverride >= 0) {
        major = gToolMajorOverride;
        minor = gToolMinorOverride;
        revision = gToolRevOverride;
    } else {
        const QStringList parts = QStringLiteral(NMQZ_VERSION).split(u'.');
        // A part missing from the version string reads as 0, since value() then gives an empty
        // text and toInt() gives 0.
        major = int16_t(parts.value(0).toInt());
        minor = int16_t(parts.value(1).toInt());
        revision = int16_t(parts.value(2).toInt());
    }
    kind = (minor % 2 != 0) ? int16_t(VerTypeWip) : int16_t(VerTypeRelease);
}

QString ToolSWVersionText()
{
    int16_t major, minor, rev, kind;
    GetToolSWVersion(major, minor, rev, kind);
    return QString::number(major) + u'.' + QString::number(minor) + u'.' + Format(rev, QStringLiteral("000"));
}

void ShowToolSWVersion()
{
    callHook(swVersionHooks().showToolVersionText, ToolSWVersionText());
}

void SetToolSWVersionForTest(int16_t major, int16_t minor, int16_t revision)
{
    gToolMajorOverride = major < 0 ? int16_t(-1) : major;
    gToolMinorOverride = minor;
    gToolRevOverride = revision;
}

QString ExecutableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString ToolExeName(int16_t major, int16_t minor)
{
    return QStringLiteral("NMQZ_") + QString::number(major) + u'.' + QString::number(minor) + ExecutableSuffix();
}

int16_t FindRecommendedTool(int16_t major, int16_t minor, QString &name)
{
    if (major < 0 || minor < 0) {
        name.clear();
        return 0;
    }
    // Firmware 1.0 is matched with tool 1.1, as the search for major 1 never goes below minor 1.
    int m = (major == 1 && minor == 0) ? 1 : minor;
    const int lowest = major >= 2 ? 0 : 1;
    // Set before the search so that a result of 0 still names the wanted file. For firmware 2.4
    // with only a 2.2 tool in the folder, the loop tries 2.4 and 2.3, then returns 1 with the 2.2
    // name.
    name = ToolExeName(major, int16_t(m));

    // The program's folder is listed once; the search then only looks names up.
#ifdef Q_OS_WIN
    const auto key = [](const QString &s) { return s.toLower(); };
#else
    // File names are compared without regard to case on Windows, and exactly elsewhere.
    const auto key = [](const QString &s) { return s; };
#endif
    QSet<QString> present;
    const QStringList files = QDir(programFolder()).entryList({QStringLiteral("NMQZ_*")}, QDir::Files);
    for (const QString &f : files)
        present.insert(key(f));

    int16_t toolMajor, toolMinor, toolRev, toolKind;
    GetToolSWVersion(toolMajor, toolMinor, toolRev, toolKind);
    for (; m >= lowest; --m) {
        const QString candidate = ToolExeName(major, int16_t(m));
        // The running tool is recognised as itself only if a file with its standard name is in the
        // folder.
        if (present.contains(key(candidate))) {
            if (major == toolMajor && m == toolMinor) {
                name.clear();
                return 2;
            }
            name = candidate;
            return 1;
        }
    }
    return 0;
}

// Replaces gDeviceSWVersion as a side effect, because it parses the held text. Level and device
// colour keep their defaults (0, Unchanged) unless a branch sets them, as for release and WIP
// builds of families other than QZ.
SWCompatibility EvaluateSWCompatibility()
{
    SWCompatibility r;
    int16_t toolMajor, toolMinor, toolRev, toolKind;
    GetToolSWVersion(toolMajor, toolMinor, toolRev, toolKind);
    r.toolVersionText = ToolSWVersionText();
    // A WIP tool adds a message but leaves the level at 0, so it does not bring the window up by
    // itself.
    if (toolKind == VerTypeWip) {
        r.toolColour = rgb(kSWColourYellow);
        r.messages << QStringLiteral("WARNING: You are working with a WIP NMQZ SOFTWARE VERSION.");
    } else {
        r.toolColour = background();
    }

    const bool ok = ReadDeviceSWVersion();
    const SWVersion &d = gDeviceSWVersion;
    if (!ok) {
        r.deviceColour = rgb(kSWColourLightGrey);
    } else if (d.VerType == VerTypeUnset) {
        // Tested before the family, so a DEBUG build gets the same warning in every family and its
        // numbers are not compared.
        r.deviceColour = background();
    } else if (d.VerType == VerTypeDebug) {
        r.deviceColour = rgb(kSWColourYellow);
        r.messages << QStringLiteral("WARNING: You are working with a DEBUG QZ SOFTWARE VERSION.");
        r.level = 1;
    } else if (d.Family == FamilyQZ) {
        const bool wip = d.VerType == VerTypeWip;
        if (wip) {
            r.deviceColour = rgb(kSWColourYellow);
            r.messages << QStringLiteral("WARNING: You are working with a WIP QZ SOFTWARE VERSION.");
        }
        if (toolMajor < d.Major) {
            QString name;
            if (FindRecommendedTool(d.Major, d.Minor, name) != 2) {
                r.deviceColour = rgb(kSWColourRed);
                r.messages << QStringLiteral("ERROR: INCOMPATIBLE NMQZ AND QZ SOFTWARE VERSIONS!")
                           << QStringLiteral("Click 'Run' to start the recommended NMQZ SW VERSION.");
                // The name is offered even when the search found no such file.
                r.recommendedExeName = name;
                r.level = 3;
            } else {
                r.deviceColour = rgb(kSWColourOrange);
                r.messages << QStringLiteral("ATTENTION: NMQZ AND QZ SOFTWARE VERSIONS are NOT compatible!")
                           << QStringLiteral("Try to use this NMQZ SW VERSION.");
                r.level = 2;
            }
        } else if (toolMajor == d.Major && toolMinor != d.Minor) {
            if (d.Major == 1 && d.Minor == 0 && toolMinor == 1) {
                // Firmware 1.0 with tool 1.1 counts as aligned.
                if (!wip)
                    r.deviceColour = background();
            } else {
                QString name;
                const int16_t found = FindRecommendedTool(d.Major, d.Minor, name);
                r.deviceColour = rgb(kSWColourYellow);
                r.messages << QStringLiteral("WARNING: NMQZ AND QZ SOFTWARE VERSIONS are not perfectly alligned!");
                // Firmware older than the tool leaves the level at 0, newer firmware raises it to
                // 1: with tool 2.8, firmware 2.4 gives 0 and 2.10 gives 1.
                const bool older = d.Minor < toolMinor;
                if (found != 2) {
                    r.recommendedExeName = name;
                    if (older) {
                        r.messages << QStringLiteral("You can use this compatible NMQZ SW VERSION or")
                                   << QStringLiteral("click 'Run' to start the recommended NMQZ SW VERSION.");
                    } else {
                        r.messages << QStringLiteral("Click 'Run' to start the recommended NMQZ SW VERSION.");
                        r.level = 1;
                    }
                } else if (older) {
                    r.messages << QStringLiteral("You can use this compatible NMQZ SW VERSION.");
                } else {
                    // Reached when the folder has no tool closer to the newer firmware than this
                    // one; the recommended name stays empty, so no Run button is shown.
                    r.messages << QStringLiteral("You can use this recommended NMQZ SW VERSION.");
                    r.level = 1;
                }
            }
        } else if (!wip) {
            // Also covers a tool whose major is above the device's: no message, level 0. A WIP
            // device keeps the yellow set earlier.
            r.deviceColour = background();
        }
    }
    return r;
}

int16_t CheckSWCompatibility(bool show)
{
    gLastCheck = EvaluateSWCompatibility();
    // Must be set before showCompatibility is called, as that hook receives the whole verdict.
    gLastCheck.bringToFront = show && gLastCheck.level > 0;
    SWVersionHooks &h = swVersionHooks();
    callHook(h.showCompatibility, gLastCheck);
    if (gLastCheck.bringToFront) {
        try {
            callHook(h.bringAboutToFront);
        } catch (...) {
            // Bringing the window up is a courtesy; a failure changes nothing.
        }
    }
    return gLastCheck.level;
}

const SWCompatibility &LastSWCompatibility() { return gLastCheck; }

QString MinToolVersionText(int32_t packed)
{
    // Unsigned, so the shift fills with zeros and a set top bit cannot give a negative major. The
    // masks limit the minor to 15 and the revision to 255.
    const uint32_t v = uint32_t(packed);
    return QString::number(v >> 12) + u'.' + QString::number((v & 0xF00u) >> 8) + u'.' +
           Format(double(v & 0xFFu), QStringLiteral("000"));
}

void SetMinToolVersion(int32_t packed)
{
    gMinToolText = MinToolVersionText(packed);
    callHook(swVersionHooks().showMinToolVersion, gMinToolText);
}

QString CurrentMinToolVersionText() { return gMinToolText; }

void ApplyOfflineDevice(const QString &text, int32_t actuatorKind)
{
    // The text must be in place before the check, which parses it. The offline flag is set after
    // the check but before adaptMainWindow, so that hook already sees an offline device.
    SetDeviceSWVersion(text);
    SetDeviceActType(actuatorKind);
    CheckSWCompatibility(true);
    gOfflineDevice = true;
    callHook(swVersionHooks().adaptMainWindow);
}

SWVersionHooks &swVersionHooks()
{
    // Built on the first call, so static initialisers in other units can use it whatever their
    // order. Callers share this one object and install a hook by assigning to its member.
    static SWVersionHooks h;
    return h;
}

// Tests start without any hook installed.
static const RunStateReset reset_swVersionHooks([] { swVersionHooks() = {}; });
