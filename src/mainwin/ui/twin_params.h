// Paired tuning parameters: with MONO tuning the closing twin of an opening
// parameter is kept equal to it (copied in the main window and written to
// the device), and the captions of the paired fields and the position-axis
// captions follow the valve's fail position.
#pragma once

#include <cstdint>

// Copies the opening value of index 0, 2, 4, 32, 42 or 24 into its closing
// twin (1, 3, 5, 31, 46, 23) and writes the twin to the device; index 18
// reads the manual drive value (index 47) instead. Returns whether the
// device command succeeded; False for any other index and when the source
// field holds no number (nothing is written then).
bool CopiaParamMono(int16_t index);

// Captions of the paired fields and the axis captions gAsseXTabella and
// gAsseXGrafico for the fail position selected in the main window; nothing
// changes while none is selected.
void SetEtichetteTuning();
