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

// Puts the calling thread ahead of ordinary programs where the system
// allows it, for a thread whose only work is to keep a device's buffer from
// overrunning: it sleeps between short exchanges, and a late wake-up loses
// samples that nothing can fetch again. On Linux the lowest real-time
// round-robin priority (not passed on to processes it starts), on Windows
// the time-critical thread priority. Unlike the process classes above, this
// concerns one thread that spends its time waiting, so a wake-up comes
// first without the machine's other work being starved. False where the
// system refuses (the thread then keeps the process's priority).
bool SetThisThreadTimeCritical();
