// The turns the line measured: for each good exchange, how long it took
// beyond its bytes' time on the wire (the device's reply delay, the port's
// hand-over of the line, the PC's own delays). The acquisition plans its
// recordings with the recent ones' upper median.
//
// Exchanges on the window's thread and on the live trend's poll thread
// both note theirs; a note is a few atomic stores, no lock.
#pragma once

#include <algorithm>
#include <cstdint>

// Bits a byte takes on the line: start, 8 data, odd parity and stop.
constexpr double kLineBitsPerByte = 11;
// Ms that many bytes take on the wire at that baud rate.
inline double lineWireMs(int32_t bytes, double baud)
{
    return std::max<int32_t>(0, bytes) * kLineBitsPerByte * 1000.0 / baud;
}

// Notes one exchange: bytes sent and received, and the ms it took.
void noteLineTurn(int32_t bytes, int32_t elapsedMs);
// The turn of the recent good exchanges on the line in use (their upper
// median, ms);
// negative when none was noted since the line was set up or forgotten.
double recentLineTurnMs();
// Forgets the turns noted (a line set up anew, another link mode).
void forgetLineTurns();
