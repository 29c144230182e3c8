// Feature predicates: which parameters, commands, service modes and screen
// elements the connected device offers. Every caller asks the named
// predicate instead of repeating its condition. Each one is evaluated afresh
// from the device version record (gDeviceSWVersion), the password level
// (gPasswordLevel), the port number (gPortCom) and the HART revision
// (gHartRev); nothing is cached.
#pragma once

bool IsQZFamily();              // family QZ
bool HasQuickExit();            // QZ, and firmware 2.4 or later or no device link
bool CanEditQuickExit();        // the same as HasQuickExit
bool HasPressureFallBack();     // (firmware 2.4 or later, or QZM) and single-effect actuator
bool CanEditPressureFallBack(); // the same as HasPressureFallBack
bool HasPressureSSD();          // firmware 2.4 or later and QZ
bool HasSensorCalibration();    // QZM
bool HasSpoolPwmCurves();       // QZM
bool HasSpoolCorrection();      // QZM with firmware 2.2 build 19 or later
bool UsesGraphCmd202();         // the live graph polls with command 202 (SubKind not 2)
bool UsesGraphCmd200();         // QZ from firmware 2.4 on (version as a whole), QZM, PZ
bool HasSpoolOscillDetect();    // password level 2 or more, QZ, firmware 1.3 or later
bool HasDynOffMapBit();         // password level 2 or more, QZ, firmware 1.9 or later
bool HasStabilityControl();     // (QZ and firmware 1.8 or later) or (QZM before 2.2 build 11)
bool IsFw18OrQZM();             // firmware 1.8 or later, or QZM
bool IsQZMFw2_2_11();           // QZM with firmware 2.2 build 11 or later
bool HasFixedSpoolMode();       // the same as IsQZMFw2_2_11 (service mode 5)
bool HasILDacOffset();          // QZM with firmware 2.3 build 0 or later
bool HasBoardType();            // QZM with firmware 2.3 build 3 or later
bool IsDevVar5Delta();          // QZM with firmware 2.3 build 4 or later, actuator not single effect
bool IsOldStatusLayout();       // QZ with a HART revision below 7
bool HasValveTests();           // firmware 1.7 or later (no device version: offered)
