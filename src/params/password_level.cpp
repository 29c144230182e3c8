/*
 * Defines the shared login level and registers its reset to 0.
 */
#include "params/password_level.h"

#include "common/run_state_reset.h"

int16_t gPasswordLevel = 0;

namespace {
const RunStateReset resetPasswordLevel([] { gPasswordLevel = 0; });
}
