/*
 * Checks the predicates that tell which functions a device offers, depending on family, firmware
 * version, actuator, login level, port and HART revision. The predicates take no arguments and
 * read global state, so each table row describes a device as a Dev, apply copies it into the
 * globals and the predicate is then called through a pointer. The last two tests leave the table
 * aside: one asks about a device that was never identified, the other sets the version from its
 * text.
 */
#include "mainwin/run_state.h"
#include "params/features.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "test_support.h"

namespace {

// The device of one table row. The defaults describe a QZ release with ActType 1, login level 0, a
// port in use and HART 7, so that a row only has to name what differs. A member added here must
// also be copied in apply, or it has no effect.
struct Dev {
    int family = FamilyQZ;
    int major = 0, minor = 0, build = 0;
    int verType = VerTypeRelease;
    int actType = 1;
    int subKind = 0;
    int level = 0;
    int portCom = 3;
    int hartRev = 7;
};

// Leaves the build at 0. Rows that need a QZ build, such as 2.2.19, set it through with().
Dev qz(int major, int minor, int verType = VerTypeRelease)
{
    Dev d;
    d.major = major;
    d.minor = minor;
    d.verType = verType;
    return d;
}
Dev qzm(int major, int minor, int build, int actType = 1)
{
    Dev d;
    d.family = FamilyQZM;
    d.major = major;
    d.minor = minor;
    d.build = build;
    d.actType = actType;
    return d;
}
Dev pz(int major, int minor)
{
    Dev d = qz(major, minor);
    d.family = FamilyPZ;
    return d;
}
// Changes a copy of the device in the middle of a table row. The parameter is a plain function
// pointer, so only lambdas without captures can be passed.
Dev with(Dev d, void (*change)(Dev &))
{
    change(d);
    return d;
}

// Writes every member of Dev, including those a row left at their defaults. Otherwise a port or
// login level from one row would still be in force in the next. The casts narrow to the types of
// the globals, so table values must fit them.
void apply(const Dev &d)
{
    gDeviceSWVersion.Family = d.family;
    gDeviceSWVersion.Major = int16_t(d.major);
    gDeviceSWVersion.Minor = int16_t(d.minor);
    gDeviceSWVersion.Build = int16_t(d.build);
    gDeviceSWVersion.VerType = d.verType;
    gDeviceSWVersion.ActType = d.actType;
    gDeviceSWVersion.SubKind = d.subKind;
    gPasswordLevel = int16_t(d.level);
    gPortCom = d.portCom;
    gHartRev = uint8_t(d.hartRev);
}

// The predicate is held twice, as a name for the failure message and as a pointer for the call.
// The reason is only printed and decides nothing.
struct Case {
    const char *predicate;
    bool (*fn)();
    Dev dev;
    bool expected;
    const char *why;
};

// Yields two initialisers, the name as text and the address of the function, so the two cannot
// drift apart. It makes sense only as the start of a Case in braces.
#define P(name) #name, &name

class FeaturesTest : public NmqzTest {};

} // namespace

TEST_F(FeaturesTest, PredicatesEitherSideOfTheirThresholds)
{
    // Most groups put one device just below a threshold and one on it: HasBoardType is false for
    // QZM 2.3.2 and true for 2.3.3. Further rows change one other condition. HasQuickExit, for
    // instance, refuses QZ 2.3 on port 3 but accepts it with port 0 or as a DEBUG version, and
    // stays false for QZM either way. UsesGraphCmd200 looks at the minor number by itself for QZ
    // from 2 up, so 3.0 and 4.3 fail while 3.5 passes; 2.10 passes because its minor is ten.
    const Case cases[] = {
        {P(IsQZFamily), qz(2, 4), true, "QZ"},
        {P(IsQZFamily), qzm(2, 4, 0), false, "QZM"},
        {P(IsQZFamily), pz(2, 4), false, "PZ"},

        {P(HasQuickExit), qz(2, 3), false, "QZ 2.3 with a link"},
        {P(HasQuickExit), with(qz(2, 3), [](Dev &d) { d.portCom = 0; }), true, "QZ 2.3 without a link"},
        {P(HasQuickExit), qz(2, 4), true, "QZ 2.4"},
        {P(HasQuickExit), qz(3, 0), true, "QZ 3.0"},
        {P(HasQuickExit), qz(2, 3, VerTypeDebug), true, "QZ 2.3 DEBUG"},
        {P(HasQuickExit), qzm(2, 4, 0), false, "QZM"},
        {P(HasQuickExit), with(qzm(2, 4, 0), [](Dev &d) { d.portCom = 0; }), false, "QZM offline"},
        {P(CanEditQuickExit), qz(2, 3), false, "QZ 2.3"},
        {P(CanEditQuickExit), qz(2, 4), true, "QZ 2.4"},

        {P(HasPressureFallBack), qz(2, 3), false, "QZ 2.3 single effect"},
        {P(HasPressureFallBack), qz(2, 4), true, "QZ 2.4 single effect"},
        {P(HasPressureFallBack), with(qz(2, 4), [](Dev &d) { d.actType = 2; }), false, "QZ 2.4 double effect"},
        {P(HasPressureFallBack), qzm(1, 0, 0, 1), true, "QZM single effect, any version"},
        {P(HasPressureFallBack), qzm(2, 2, 19, 2), false, "QZM double effect"},
        {P(HasPressureFallBack), with(pz(2, 4), [](Dev &d) { d.actType = 0; }), false, "actuator unknown"},
        {P(CanEditPressureFallBack), qz(2, 4), true, "QZ 2.4 single effect"},
        {P(CanEditPressureFallBack), qz(2, 3), false, "QZ 2.3 single effect"},

        {P(HasPressureSSD), qz(2, 3), false, "QZ 2.3"},
        {P(HasPressureSSD), qz(2, 3, VerTypeDebug), true, "QZ 2.3 DEBUG"},
        {P(HasPressureSSD), qz(3, 0), true, "QZ 3.0"},
        {P(HasPressureSSD), qzm(2, 4, 0), false, "QZM"},

        {P(HasSensorCalibration), qzm(1, 0, 0), true, "QZM"},
        {P(HasSensorCalibration), qz(2, 4), false, "QZ"},
        {P(HasSpoolPwmCurves), qzm(1, 0, 0), true, "QZM"},
        {P(HasSpoolPwmCurves), pz(2, 4), false, "PZ"},

        {P(HasSpoolCorrection), qzm(2, 2, 18), false, "QZM 2.2.18"},
        {P(HasSpoolCorrection), qzm(2, 2, 19, 2), true, "QZM 2.2.19"},
        {P(HasSpoolCorrection), qzm(3, 0, 0), true, "QZM 3.0.0"},
        {P(HasSpoolCorrection), with(qz(2, 2), [](Dev &d) { d.build = 19; }), false, "QZ 2.2.19"},

        {P(UsesGraphCmd202), qz(2, 4), true, "SubKind 0"},
        {P(UsesGraphCmd202), with(qz(2, 4), [](Dev &d) { d.subKind = 1; }), true, "SubKind 1"},
        {P(UsesGraphCmd202), with(qz(2, 4), [](Dev &d) { d.subKind = 2; }), false, "SubKind 2"},

        {P(UsesGraphCmd200), qz(2, 3), false, "QZ 2.3"},
        {P(UsesGraphCmd200), qz(2, 3, VerTypeDebug), false, "QZ 2.3 DEBUG: no exception"},
        {P(UsesGraphCmd200), qz(2, 4), true, "QZ 2.4"},
        {P(UsesGraphCmd200), qz(3, 0), false, "QZ 3.0: minor 0 below 4"},
        {P(UsesGraphCmd200), qz(3, 5), true, "QZ 3.5"},
        {P(UsesGraphCmd200), qz(4, 3), false, "QZ 4.3: minor 3 below 4"},
        {P(UsesGraphCmd200), qz(2, 10), true, "QZ 2.10"},
        {P(UsesGraphCmd200), qz(1, 9), false, "QZ 1.9"},
        {P(UsesGraphCmd200), qzm(1, 0, 0), true, "QZM"},
        {P(UsesGraphCmd200), pz(1, 0), true, "PZ"},

        {P(HasSpoolOscillDetect), with(qz(1, 3), [](Dev &d) { d.level = 2; }), true, "QZ 1.3 level 2"},
        {P(HasSpoolOscillDetect), with(qz(1, 3), [](Dev &d) { d.level = 1; }), false, "QZ 1.3 level 1"},
        {P(HasSpoolOscillDetect), with(qz(1, 2), [](Dev &d) { d.level = 3; }), false, "QZ 1.2 level 3"},
        {P(HasSpoolOscillDetect), with(qzm(2, 4, 0), [](Dev &d) { d.level = 3; }), false, "QZM level 3"},

        {P(HasDynOffMapBit), with(qz(1, 9), [](Dev &d) { d.level = 1; }), false, "QZ 1.9 level 1"},
        {P(HasDynOffMapBit), with(qz(1, 9), [](Dev &d) { d.level = 2; }), true, "QZ 1.9 level 2"},
        {P(HasDynOffMapBit), with(qz(1, 8), [](Dev &d) { d.level = 2; }), false, "QZ 1.8 level 2"},
        {P(HasDynOffMapBit), with(qz(2, 0), [](Dev &d) { d.level = 3; }), true, "QZ 2.0 level 3"},

        {P(HasStabilityControl), qz(1, 7), false, "QZ 1.7"},
        {P(HasStabilityControl), qz(1, 8), true, "QZ 1.8"},
        {P(HasStabilityControl), qzm(2, 2, 10), true, "QZM 2.2.10"},
        {P(HasStabilityControl), qzm(2, 2, 11), false, "QZM 2.2.11"},
        {P(HasStabilityControl), pz(2, 4), false, "PZ"},

        {P(IsFw18OrQZM), qz(1, 7), false, "QZ 1.7"},
        {P(IsFw18OrQZM), qz(1, 8), true, "QZ 1.8"},
        {P(IsFw18OrQZM), qzm(1, 0, 0), true, "QZM 1.0"},
        {P(IsFw18OrQZM), pz(1, 7), false, "PZ 1.7"},

        {P(IsQZMFw2_2_11), qzm(2, 2, 10), false, "QZM 2.2.10"},
        {P(IsQZMFw2_2_11), qzm(2, 2, 11), true, "QZM 2.2.11"},
        {P(IsQZMFw2_2_11), with(qz(2, 2), [](Dev &d) { d.build = 11; }), false, "QZ 2.2.11"},
        {P(HasFixedSpoolMode), qzm(2, 2, 10), false, "QZM 2.2.10"},
        {P(HasFixedSpoolMode), qzm(2, 3, 0), true, "QZM 2.3.0"},

        {P(HasILDacOffset), qzm(2, 2, 99), false, "QZM 2.2.99"},
        {P(HasILDacOffset), qzm(2, 3, 0), true, "QZM 2.3.0"},
        {P(HasBoardType), qzm(2, 3, 2), false, "QZM 2.3.2"},
        {P(HasBoardType), qzm(2, 3, 3), true, "QZM 2.3.3"},
        {P(HasBoardType), with(qz(2, 3), [](Dev &d) { d.build = 3; }), false, "QZ 2.3.3"},

        {P(IsDevVar5Delta), qzm(2, 3, 3, 2), false, "QZM 2.3.3 double effect"},
        {P(IsDevVar5Delta), qzm(2, 3, 4, 2), true, "QZM 2.3.4 double effect"},
        {P(IsDevVar5Delta), qzm(2, 3, 4, 1), false, "QZM 2.3.4 single effect"},
        {P(IsDevVar5Delta), qzm(2, 3, 4, 0), true, "QZM 2.3.4 actuator unknown"},

        {P(IsOldStatusLayout), with(qz(2, 4), [](Dev &d) { d.hartRev = 6; }), true, "QZ HART 6"},
        {P(IsOldStatusLayout), with(qz(2, 4), [](Dev &d) { d.hartRev = 7; }), false, "QZ HART 7"},
        {P(IsOldStatusLayout), with(qzm(2, 4, 0), [](Dev &d) { d.hartRev = 5; }), false, "QZM HART 5"},
    };
    for (const Case &c : cases) {
        // The globals must be set before the call, since they are the predicate's only input. No
        // reset is needed between rows.
        apply(c.dev);
        EXPECT_EQ(c.fn(), c.expected) << c.predicate << ": " << c.why;
    }
}

TEST_F(FeaturesTest, ADeviceNeverIdentified)
{
    // All-zero record: family QZ, version unknown.
    gPortCom = 3;
    // Nothing is applied in this test, so it depends on the version record being as the fixture
    // leaves it.
    EXPECT_TRUE(IsQZFamily());
    // With port 3 the exception for a missing link does not apply, so the yes comes from the
    // unknown version. Compared as a number, 0.0 would lie below 2.4 and give no.
    EXPECT_TRUE(HasQuickExit());
    EXPECT_TRUE(HasPressureSSD());
    EXPECT_FALSE(HasSpoolCorrection());
    EXPECT_FALSE(HasBoardType());
    EXPECT_TRUE(UsesGraphCmd202());
    // An unknown version gets no exception here; its minor number 0 is below 4. The table shows
    // the same strictness for a DEBUG version.
    EXPECT_FALSE(UsesGraphCmd200());
}

TEST_F(FeaturesTest, PredicatesFollowANewVersionText)
{
    // The tool version is set first, as the compatibility check is run after each new device
    // version and before the predicates are asked.
    SetToolSWVersionForTest(2, 2, 0);
    // The build is written with three digits: 010 is ten, one below the threshold of eleven. The
    // answers are those of the table rows for QZM 2.2.10.
    SetDeviceSWVersion(QStringLiteral("MZ_2.2.010"));
    CheckSWCompatibility(false);
    EXPECT_TRUE(HasStabilityControl());
    EXPECT_FALSE(HasFixedSpoolMode());
    // One build higher, both answers turn round. They must follow the new text, with nothing kept
    // from the first version.
    SetDeviceSWVersion(QStringLiteral("MZ_2.2.011"));
    CheckSWCompatibility(false);
    EXPECT_FALSE(HasStabilityControl());
    EXPECT_TRUE(HasFixedSpoolMode());
}
