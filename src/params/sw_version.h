// Software versions: the version record of the connected device and of the
// last loaded configuration file, the parser of firmware version texts, the
// version gates every other module asks before it uses something that only
// some firmware has, the tool's own version, the search for the tool
// executable that matches a firmware, and the compatibility verdict of the
// version window.
//
// Nothing here touches a window. The version window installs the hooks of
// swVersionHooks(); until it does, the texts and the verdict are only kept
// here (DeviceSWVersionText, LastSWCompatibility, ...).
#pragma once

#include "common/vb.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Device family codes of SWVersion::Family.
enum SWFamily : int32_t { FamilyUnset = -1, FamilyQZ = 0, FamilyQZM = 1, FamilyPZ = 2 };
// Build kinds of SWVersion::VerType.
enum SWVerType : int32_t { VerTypeUnset = 0, VerTypeDebug = 1, VerTypeWip = 2, VerTypeRelease = 3 };

// Version record. Copied whole by assignment.
struct SWVersion {
    int32_t Family = 0;  // -1 unset, 0 QZ, 1 QZM, 2 PZ
    int32_t ActType = 0; // 0 unknown, 1 single effect, 2 double effect, 3 double effect with spring
    int16_t Major = 0;   // -1 unset
    int16_t Minor = 0;   // -1 unset; odd = work in progress
    int16_t Build = 0;   // -1 unset
    int32_t VerType = 0; // 0 unset, 1 DEBUG, 2 WIP, 3 release
    int32_t SubKind = 0; // live-graph poll: 0 not known, 1 command 202 answered, 2 refused
    QString VerStr;      // the version text as normalised by the parser
};

extern SWVersion gDeviceSWVersion; // the connected or offline-chosen device (all zero at start)
extern SWVersion gFileSWVersion;   // the version written in the last configuration file read
extern uint8_t gHartRev;           // HART universal command revision of the device

// Family -1, ActType 0, Major/Minor/Build -1, VerType 0, VerStr empty;
// SubKind is left as it is.
void InitSWVersion(SWVersion &rec);

// Parses a firmware version text ("QZN_2.4.000 H") into the record and
// writes the normalised text (trimmed, a leading "MZ" made "QZM") back into
// text and into VerStr. The version fields (family, numbers, build kind)
// are reset first, so a text that stops the parse early never leaves the
// numbers of an earlier device; ActType and SubKind are kept. False only
// after a run-time error (a number beyond 16 bits), which is reported.
bool ConvertStringSWVersion(QString &text, SWVersion &rec);

// The device firmware text as shown in the version window's field
// (frmAbout.TCfg_Param_83); every compatibility check parses it afresh.
QString DeviceSWVersionText();
// Trims the text, makes a leading "MZ" "QZM", keeps it as the device
// firmware text and shows it (hook showDeviceVersionText).
void SetDeviceSWVersion(const QString &text);
// Parses DeviceSWVersionText() into gDeviceSWVersion.
bool ReadDeviceSWVersion();

// Version gates about gDeviceSWVersion. DeviceSWAtLeast also passes every
// DEBUG or unset build kind; DeviceSWBuildAtLeast has no such exception.
bool DeviceSWAtLeast(int16_t major, int16_t minor);
bool DeviceSWBuildAtLeast(int16_t major, int16_t minor, int32_t build);
// Plain comparison of the device (major, minor) with a version, as a whole,
// without the DEBUG exception.
bool DeviceSWVersionIsAtLeast(int16_t major, int16_t minor);
bool IsDeviceSW1_0();
bool IsDeviceSW1_0or1_1();

bool IsQZMFamily();       // device family QZM
bool IsSingleEffect();    // device actuator type 1
bool IsNotSingleEffect(); // device actuator type other than 1
bool IsQZFamilyV();       // the same as IsQZFamily

// The program-wide actuator type (gDeviceSWVersion.ActType), as set by the
// actuator type option of the set-up wizard: a code 1 to 3 is stored, any
// other code stores 0 (unknown).
void SetDeviceActType(int32_t code);
// Clearing the actuator type option: ActType 0 unless the device was chosen
// offline (gOfflineDevice).
void ClearDeviceActType();
// gDeviceSWVersion.ActType.
int16_t GetActuatorType();

// The tool's own version (the build's version number); kind 2 (WIP) for an
// odd minor, else 3 (release).
void GetToolSWVersion(int16_t &major, int16_t &minor, int16_t &revision, int16_t &kind);
// "major.minor.rrr", for example "2.8.009".
QString ToolSWVersionText();
// Shows ToolSWVersionText() (hook showToolVersionText).
void ShowToolSWVersion();
// Tests: pretend the tool has this version; a negative major restores the build's own.
void SetToolSWVersionForTest(int16_t major, int16_t minor, int16_t revision);

// File name suffix of executables on this platform (".exe" on Windows, none elsewhere).
QString ExecutableSuffix();
// File name of the tool of a version: "NMQZ_" major "." minor and the suffix.
QString ToolExeName(int16_t major, int16_t minor);
// Looks beside the program for the tool executable that matches a firmware
// (major, minor): tries minor, minor - 1, ... down to 0 (major 2 or more)
// or 1. Returns 1 with name = the file found, 2 with an empty name when the
// file found is this very tool, 0 with name = the exact file name (not
// there) when none was found. A negative major or minor finds nothing and
// gives 0 with an empty name.
int16_t FindRecommendedTool(int16_t major, int16_t minor, QString &name);

// Colours of the version window's fields, 0x00BBGGRR.
constexpr uint32_t kSWColourYellow = RGB(253, 253, 50);
constexpr uint32_t kSWColourRed = RGB(255, 0, 0);
constexpr uint32_t kSWColourOrange = RGB(255, 128, 0);
constexpr uint32_t kSWColourLightGrey = RGB(224, 224, 224);

// A field colour of the verdict: leave it, the system window background, or an RGB value.
struct SWFieldColour {
    enum Kind { Unchanged, WindowBackground, Rgb } kind = Unchanged;
    uint32_t rgb = 0; // 0x00BBGGRR when kind is Rgb
    bool operator==(const SWFieldColour &) const = default;
};

// The compatibility verdict, as the version window shows it.
struct SWCompatibility {
    int16_t level = 0;              // 0 fine, 1 warning, 2 attention, 3 incompatible
    QString toolVersionText;        // txtNMVersion
    SWFieldColour toolColour;       // background of txtNMVersion
    SWFieldColour deviceColour;     // background of TCfg_Param_83
    QStringList messages;           // lines of LstMessage, in order
    QString recommendedExeName;     // txtRecommNMExeName (bare file name, or empty)
    bool bringToFront = false;      // the window is to come up in front

    // LstMessage is visible only with at least one line.
    bool messagesVisible() const { return !messages.isEmpty(); }
    // LbRecommNMExeName, txtRecommNMExeName and cmdRUN are visible, and the
    // button enabled, only with a recommended name.
    bool runVisible() const { return !recommendedExeName.trimmed().isEmpty(); }
};

// Works out the verdict for the device text now held (parses it into
// gDeviceSWVersion) without telling any window.
SWCompatibility EvaluateSWCompatibility();
// The compatibility check: evaluates, keeps the verdict, hands it to the
// hook showCompatibility and, when the level is above 0 and show is True,
// asks the version window to come up in front. Returns the level.
int16_t CheckSWCompatibility(bool show);
// The verdict of the last CheckSWCompatibility.
const SWCompatibility &LastSWCompatibility();

// The minimum tool version that the device asks for, packed (major from bit
// 12, minor bits 8..11, revision bits 0..7), as text: 0x2803 gives "2.8.003".
QString MinToolVersionText(int32_t packed);
// Keeps and shows that text (hook showMinToolVersion, field TCfg_Param_90).
void SetMinToolVersion(int32_t packed);
// The text last set by SetMinToolVersion ("" before).
QString CurrentMinToolVersionText();

// Applies the device chosen offline: SetDeviceSWVersion(text), the actuator
// kind, CheckSWCompatibility(True), gOfflineDevice True, then the hook
// adaptMainWindow (frmMain.SetDifferenzeVersioni).
void ApplyOfflineDevice(const QString &text, int32_t actuatorKind);

// What the windows install to show the results. Each may be empty.
struct SWVersionHooks {
    std::function<void(const QString &)> showDeviceVersionText;  // frmAbout.TCfg_Param_83 := text
    std::function<void(const QString &)> showToolVersionText;    // frmAbout.txtNMVersion := text
    std::function<void(const QString &)> showMinToolVersion;     // frmAbout.TCfg_Param_90 := text
    std::function<void(const SWCompatibility &)> showCompatibility; // colours, LstMessage, recommended name, Run
    std::function<void()> bringAboutToFront;                     // hide and show frmAbout non-modal
    std::function<void()> adaptMainWindow;                       // frmMain.SetDifferenzeVersioni
};
SWVersionHooks &swVersionHooks();
