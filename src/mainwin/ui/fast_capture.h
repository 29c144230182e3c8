// Fast capture on the RS232 link: command 150 with "1" makes the device
// stream position samples, each arriving as an answer of command 160 that
// the tool only receives; "2" stops the stream. The live-graph activity 4
// mirrors the stream: set after a good start, cleared after a good stop. A
// stop that fails keeps the activity, so the graph timer goes on receiving
// and the device is not left streaming into later commands unnoticed.
// frmMain::RunGraph receives one sample; frmMain::WaitMS waits.
#pragma once

#include <cstdint>
#include <functional>

extern int32_t gErrRunGraph; // failed sample receives since the last start

void StartGrafico();
// Starts the stream when the window of the graph kind allows a restart
// (the fixed position graph only while its "Ciclic" box is ticked).
void StartGraficoSeAbilitato();
void StopGrafico();

// The device streams a sample every 31.2 ms, faster than the graph timer
// ticks: after a tick's receive the frames that have already arrived are
// read too, up to max, all but the newest, so the next tick's receive finds
// its frame in and never waits. It stops at a frame that does not decode.
// Returns the frames read. A stream that ended is reported by the next
// tick's receive, as before.
int ReadWaitingFrames(int max);

// Connects the fixed position graph's window (done by the main window when
// it is made).
void InstallFastCapture();
