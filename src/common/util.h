// Small stateless helpers: hexadecimal text of bytes and words, bit and
// byte conversions, the development-build test, a checked minimum and the
// elapsed time since a tick stamp.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// The low byte as two upper-case hexadecimal digits (10 gives "0A", -1 "FF").
QString HexByte(int16_t v);
// The low 16 bits as four digits (200 gives "00C8").
QString HexWord(int32_t v);
// v rounded to a 32-bit integer (halves to even; overflow error 6 outside
// the range), then its low 24 bits as six digits.
QString Hex6(double v);

int16_t BoolToBit(int16_t b);
bool BitToBool(int16_t v);
// The three low bytes of v, low first; each remainder takes the sign of v
// (for v in 0..16777215 these are the plain bytes).
void LongTo3Bytes(int32_t v, int16_t &low, int16_t &middle, int16_t &high);

// True only in a development build (NMQZ_DEV_BUILD); False in every
// delivered run.
bool InIDE();
bool NotInIDEVar();

// The smaller of a and b as a 16-bit integer; overflow error 6 when it does
// not fit.
int16_t MinLong(int32_t a, int32_t b);
// v read as an unsigned 32-bit number.
int64_t LongToUnsigned(int32_t v);

// The system tick counter in milliseconds (32 bits, wraps after 49.7 days).
uint32_t GetTickCount();
// Milliseconds from the tick stamp start to now, both read as unsigned, the
// wrap of the counter handled; 2147483647 when the difference does not fit
// a signed 32-bit integer.
int32_t ElapsedMs(uint32_t start);
// The same from start to a given now (the rule itself, for tests and for
// callers that already hold the current tick).
int32_t ElapsedMsBetween(uint32_t start, uint32_t now);
// Replaces the tick counter (tests); an empty function restores the system's.
void setTickSourceForTest(std::function<uint32_t()> source);
