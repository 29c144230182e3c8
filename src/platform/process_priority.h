// Process priority of the tool. The tool asks for a higher priority while
// it talks to the device and for the normal one at exit. Priority classes
// keep the values the tool uses (32 normal, 128 high, 256 real time), but a
// real-time class is never granted: any class above normal raises the
// process modestly where the system allows it (on POSIX systems a nice
// value 5 below the one the process started with, for every thread of it;
// on Windows the above-normal class) and is silently left normal where it
// does not. The normal class puts the start value back.
#pragma once

#include <cstdint>

constexpr int32_t kPriorityNormal = 32;
constexpr int32_t kPriorityHigh = 128;
constexpr int32_t kPriorityRealTime = 256;

// Applies a priority class to the own process. Returns False only when
// the class is not one of the three above (nothing is changed then); a
// raise that the system refuses is not a failure.
bool SetOwnProcessPriorityClass(int32_t priorityClass);

// True while the process runs above its start priority.
bool OwnProcessPriorityRaised();
