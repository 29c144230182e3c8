#include "params/password_level.h"

#include "mainwin/run_state.h"

int16_t gPasswordLevel = 0;

namespace {
const RunStateReset resetPasswordLevel([] { gPasswordLevel = 0; });
}
