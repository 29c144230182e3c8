// Fast capture on the RS232 link: command 150 with "1" makes the device
// stream position samples, each arriving as an answer of command 160 that
// the tool only receives; "2" stops the stream. The live-graph activity 4
// mirrors the stream: set after a good start, cleared after a good stop. A
// stop that fails keeps the activity, so the graph timer goes on receiving
// and the device is not left streaming into later commands unnoticed.
// frmMain::RunGraph receives one sample; frmMain::WaitMS waits.
#pragma once

#include <cstdint>
#include <QString>
#include <functional>

extern int32_t gErrRunGraph; // failed sample receives since the last start
extern const QString kCaptureCommLost; // "Communication Lost"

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

// A capture that ended without an answer (the device silent, its port
// failed) while its window still wants one: the position trend started and
// not stopped, the fixed graph's "Ciclic" ticked. A failed port is closed;
// a silent device is asked to start once more, as at the normal end of a
// capture. When that brings no capture, the window's error line reads
// "Communication Lost", one event-log line is written, and once a second
// (FastCaptureRetry_Timer) the port is set up again if it is closed and
// the device is asked to identify itself, quietly; when it answers, the
// capture starts again (the trend goes on in the same chart, after a gap
// as long as the silence) and "communication restored" is logged.
void FastCaptureNoAnswer(bool portFailed);
void FastCaptureRetry_Timer();
bool FastCaptureLost();
// Tries made while lost since the last loss.
int FastCaptureRetries();
// The clock of the silence, ms (tests put their own here).
std::function<int64_t()> &fastCaptureClock();
// A tick that read a frame: the clock of the last sample heard.
void FastCaptureHeard();
constexpr int kFastCaptureRetryMs = 1000;

// Connects the fixed position graph's window (done by the main window when
// it is made).
void InstallFastCapture();
