// What the valve tests send to the positioner: the switch to manual mode
// before a test and back in service after it, the position set-point, and
// the test command (HART command 152) that starts or stops a run inside
// the device, built in gTestFrame and sent by the acquisition manager.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The test type whose start made this module switch the device to manual
// mode; empty when it did not (or the device is back in service).
extern std::optional<int32_t> gManualeDaTest;
extern std::array<uint8_t, 6> gLongAddr; // the device long address the test command uses
extern bool gLongAddrOk;                 // gLongAddr has been read
extern bool gDispositivoPerso;           // a run ended because its device was lost: the mode shown may be stale
extern bool gInServiceRefused;        // the user answered No to "Put System In Service?" (the exit asks no more)

// The device's service mode values (program parameter 18).
constexpr int16_t kModoInServizio = 3;
constexpr int16_t kModoManuale = 4;

// Test codes of command 152.
constexpr uint8_t kTestCodeWave = 1;
constexpr uint8_t kTestCodeValveSignature = 2;
constexpr uint8_t kTestCodeStep = 3;

// Makes sure the device is in manual mode, asking the user first; True
// when it is. After a run that lost its device the mode shown is not
// trusted: the question is asked and manual mode written again. tipo is
// the test that asks (its window alone offers the device back in service).
bool ImpostaManuale(int32_t tipo = 0);
// After a test: offers to put the device back in service when
// ImpostaManuale switched it for test tipo (0: for any test) and it is
// still not in service; then the live trend window goes back to its time
// view. A device found in service clears the mark. While a self-tune runs
// nothing is asked or written (the tune drives the device; the mark stays
// for a later exit).
void ImpostaInServizio(int32_t tipo = 0);
// The device was found in the service mode modo (the main window's list):
// in service, the mark of a switch to manual mode is cleared.
void NotaModoDispositivo(int16_t modo);
// Writes the current valve position as the position set-point.
void ScriviSetPoint();
// Copies the long address the packet object uses into gLongAddr.
void LeggiIndirizzoLungo();

// Builds the command-152 frame with the test code and payload in
// gTestFrame (gTestFrameLen), reading the long address again first so that
// a device connected since the last run is addressed. False (nothing
// built) when the payload does not fit the frame.
bool ComponiComandoTest(uint8_t testCode, std::span<const uint8_t> payload);
// Builds the frame as above and hands it to the acquisition manager.
bool InviaComandoTest(uint8_t testCode, std::span<const uint8_t> payload);
