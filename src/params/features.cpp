/*
 * Answers each question about the connected device by testing the version record, and where needed
 * the password level, port number or HART revision, at the moment of the call. Answers can
 * therefore change after a new connection or login, and a caller that keeps one must ask again.
 * Some predicates build on others, so a changed condition in IsQZFamily or IsQZMFw2_2_11 reaches
 * all that call them.
 */
#include "params/features.h"

#include "link/link_state.h"
#include "params/password_level.h"
#include "params/sw_version.h"

bool IsQZFamily() { return gDeviceSWVersion.Family == FamilyQZ; }

// The port test replaces only the version condition: with gPortCom at 0, firmware 2.3 qualifies,
// but the family must still be QZ.
bool HasQuickExit() { return IsQZFamily() && (DeviceSWAtLeast(2, 4) || gPortCom < 1); }
bool CanEditQuickExit() { return HasQuickExit(); }

bool HasPressureFallBack() { return (DeviceSWAtLeast(2, 4) || IsQZMFamily()) && IsSingleEffect(); }
bool CanEditPressureFallBack() { return HasPressureFallBack(); }

bool HasPressureSSD() { return DeviceSWAtLeast(2, 4) && IsQZFamily(); }

bool HasSensorCalibration() { return IsQZMFamily(); }
bool HasSpoolPwmCurves() { return IsQZMFamily(); }

bool HasSpoolCorrection() { return DeviceSWBuildAtLeast(2, 2, 19) && IsQZMFamily(); }

bool UsesGraphCmd202() { return gDeviceSWVersion.SubKind != 2; }

// Major and minor are compared each by itself, as the device firmware
// decides which graph command it answers: 2.4 and 3.5 qualify, 3.0 and
// 2.3 do not; a DEBUG build gets no exception here.
bool UsesGraphCmd200()
{
    const SWVersion &v = gDeviceSWVersion;
    return (v.Family == FamilyQZ && v.Major >= 2 && v.Minor >= 4) || v.Family == FamilyQZM || v.Family == FamilyPZ;
}

bool HasSpoolOscillDetect() { return gPasswordLevel >= 2 && IsQZFamily() && DeviceSWAtLeast(1, 3); }
bool HasDynOffMapBit() { return gPasswordLevel >= 2 && IsQZFamily() && DeviceSWAtLeast(1, 9); }

// For QZM this ends where HasFixedSpoolMode begins: 2.2 build 10 has stability control, build 11
// has the fixed spool mode instead. Both limits must move together.
bool HasStabilityControl()
{
    return (IsQZFamily() && DeviceSWAtLeast(1, 8)) || (IsQZMFamily() && !DeviceSWBuildAtLeast(2, 2, 11));
}

bool IsFw18OrQZM() { return DeviceSWAtLeast(1, 8) || IsQZMFamily(); }

bool IsQZMFw2_2_11() { return DeviceSWBuildAtLeast(2, 2, 11) && IsQZMFamily(); }
bool HasFixedSpoolMode() { return IsQZMFw2_2_11(); }

bool HasILDacOffset() { return DeviceSWBuildAtLeast(2, 3, 0) && IsQZMFamily(); }
bool HasBoardType() { return DeviceSWBuildAtLeast(2, 3, 3) && IsQZMFamily(); }
bool IsDevVar5Delta() { return DeviceSWBuildAtLeast(2, 3, 4) && IsNotSingleEffect() && IsQZMFamily(); }

bool IsOldStatusLayout() { return IsQZFamily() && gHartRev < 7; }

bool HasValveTests() { return DeviceSWAtLeast(1, 7); }
