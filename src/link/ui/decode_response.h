// The answer decoder: turns the data of every good answer that the packet
// object receives into the program's state (stores, the main window's
// fields and the fields of the other windows).
//
// The packet object calls it through linkHooks().decodeResponse for each
// answer whose checksum is good and whose response code is 0 or 8;
// installAnswerDecoder() puts it there.
//
// Every decoded answer sets gCommOk and restarts frmMain.TimeTMOutComm.
// While the decoder fills controls it holds gBloccoEventi; the flag goes
// back to the value it had before, also after an error or a nested
// exchange (a tuning twin written from inside the decoder, the restart of
// fast capture with SendCommand), so change handlers are never left silent and never send.
//
// Each answer is read from a copy of the receive record taken on entry, so
// a nested exchange that overwrites the record cannot change what the rest
// of the answer decodes. A value whose bytes lie beyond the answer's byte
// count is never read: an answer too short for its layout changes no field
// and no store.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;
class clsPacket;

void DecodeResponse(clsPacket &packet);

// Latest actual and requested position (%) of a dynamic-variable answer
// (command 3); the valve tests read them.
extern float gActPosition;
extern float gReqPosition;
// Shows the device's set-point (parameter 38, hundredths of a percent)
// where an answer for it goes: the main window's field and the curve
// editor's. A valve test that moved the set-point with its own commands
// shows with it what the device reported last once the run ends.
void ShowSetPoint(double hundredths);
// Sets linkHooks().decodeResponse to DecodeResponse.
void installAnswerDecoder();

// The clock the decoder reads, for tests to stand in for.
struct DecoderHooks {
    // Seconds since midnight (the history time base); empty: the clock.
    std::function<double()> secondsSinceMidnight;
};
DecoderHooks &decoderHooks();
