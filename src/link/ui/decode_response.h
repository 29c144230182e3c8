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
// Sets linkHooks().decodeResponse to DecodeResponse.
void installAnswerDecoder();

// Services of the main window that the decoder calls. Each may be empty; an empty one is skipped. Their
// owners install them.
struct DecoderHooks {
    // CopiaParamMono(index): copies an opening tuning value to its closing
    // twin and writes it (index 18: reads the manual drive value).
    std::function<bool(int16_t index)> copiaParamMono;
    // SetStatoInterfaccia(service mode, password level).
    std::function<void(int16_t mode, int16_t level)> setStatoInterfaccia;
    // SetLimitPosADC(window, which 0 lower / 1 upper, value in ADC counts);
    // called for the main window and for FrmSetupPosSens.
    std::function<void(QWidget &window, int16_t which, double value)> setLimitPosADC;
    // SetSliderPosADC(window, value); called for both windows as above.
    std::function<void(QWidget &window, double value)> setSliderPosADC;
    // SetParamCache(index 75 or 76, value).
    std::function<void(int16_t index, bool value)> setParamCache;
    // SetEtichetteTuning: tuning labels by valve action.
    std::function<void()> setEtichetteTuning;
    // frmMain.SistemaInterfaccia0_100Position.
    std::function<void()> sistemaInterfaccia0_100Position;
    // Seconds since midnight (the history time base); empty: the clock.
    std::function<double()> secondsSinceMidnight;
    // FrmGrafSlow.AddPoint(t): one sample of the historic graph at t ms;
    // called only while the history switch gStoricoAttivo is on.
    std::function<void(float t)> historySample;
    // GraficoSlow.SetCurveDeadBand(2, band, 0): the historic graph's dead
    // band; called only while the history switch is on.
    std::function<void(double band)> historyDeadBand;
};
DecoderHooks &decoderHooks();
