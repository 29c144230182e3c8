// Fields of six parameters that live on the set-up wizard's pages and in
// the digital-output window: actuator type (81), booster (85), nominal
// supply pressure (82), actuator size (84) and the digital-output limits
// (72, 73, 74). The answer decoder, the configuration file, the upload and
// the wizard reach them only through these accessors, which hide which
// window holds the value and convert between device value and text.
// The program-wide actuator type is gDeviceSWVersion.ActType
// (GetActuatorType, params/sw_version.h).
#pragma once

#include <QString>
#include <cstdint>

// Digital-output limits: 1 position limit 1 (%), 2 position limit 2 (%),
// 3 minimum supply pressure (bar).
float GetCfgPar72_74(int16_t n);            // 0 for any other n
void SetCfgPar72_74(int16_t n, double value); // "0.00" for 1 and 2, "0.0" for 3

// Option buttons of 81 (actuator type, options 1..3) and 85 (booster, 0..1).
void InitOptCfgPar(int16_t index);            // captions from GetOptCfgParText
void ClearOptCfgPar(int16_t index);           // no option selected (81: actuator type unknown unless chosen offline)
int16_t GetOptCfgParValue(int16_t index);     // the selected option, -1 when none
// Selects the option of the code (when there is one). For 81 the
// program-wide actuator type follows: a code 1..3 is kept, any other code
// leaves it unknown (0).
void SetOptCfgParValue(int16_t index, int16_t code);

// Nominal supply pressure (bar).
void ClearNSupplyPress();
double GetNSupplyPress();
void SetNSupplyPress(double value); // "0.0"
bool IsNSupplyPressValid();         // a number from 0 to 10

// Actuator size: slider 1..10 and the "Don't know" box with the states
// 0 cleared (size on the slider), 1 checked (size 0), 2 greyed (not chosen).
void InitActSizeSlider();
void SetActSize(int16_t size);
int16_t GetActSize();
bool IsActSizeValid();
void SetActSizeCheck(int16_t state); // with the event-blocking flag set
void SetActSizeCaption(int16_t size); // the size class as the slider's text
