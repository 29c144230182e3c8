// The current login level, program-wide: 0 not logged in, 1 user,
// 2 advanced, 3 advanced extra. The login window (frmLogin.PasswordLevel)
// keeps it up to date; window-free code such as the feature predicates
// reads it here.
#pragma once

#include <cstdint>

extern int16_t gPasswordLevel; // current password level 0..3 (0 at start)
