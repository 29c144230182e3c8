// Small routines that show the run state: the position bars of the main
// window, the self-tune bar of the set-up wizard, the position-sensor
// slider with its limit markers (main window and the wizard's position
// sensor page), the cold-start indicator, the start and end of a self-tune
// run, the read flags of the analog-output limits, the choice of the
// live-graph window, the fail-position list index and the device clock.
// The event log writer ScriviLog lives in common/ui/scrivi_log.h.
#pragma once

#include "mainwin/self_tune_end.h"

#include <QString>
#include <QVariant>
#include <cstdint>

class QWidget;

// Position bars of frmMain: range 0..10000, value 0.
void InitProgBarActPos();
void InitProgBarReqPos();
// Value clamped to the bar's range; errors ignored.
void SetProgBarActPos(double value);
void SetProgBarReqPos(double value);
// Self-tune bar of FrmSetupTune: range 0..1000, value 0; setter clamped.
void InitProgBarSetupTune();
void SetProgBarSetupTune(double value);

// Position-sensor display of a window that has SliderPosADC, PicturePosADC,
// PictureLimitPosADC(0..1) and PictureValidLimitPosADC(0..1) (frmMain and
// FrmSetupPosSens); other windows are left alone.
void InitSliderPosADC(QWidget &form);
void SetSliderPosADC(QWidget &form, double value);
// Marker index (0 lower, 1 upper) centred under the bar at value (ADC
// counts, 0..4095 across the bar). An index without a marker raises error 340.
void SetLimitPosADC(QWidget &form, int16_t index, double value);
// Valid-range band: 0 from the bar's left edge to value, 1 from value to
// the right edge; other indexes change nothing. Errors ignored.
void SetValidLimitPosADC(QWidget &form, int16_t index, double value);

// The cold-start indicator of frmMain (LbColdStart and PictureColdStart);
// shown, it marks the configuration shown as read before the restart.
void ShowColdStart(bool show);
// The configuration shown read before the device's last restart (stale),
// or read since: the main window says so, File > Save waits for the read,
// and the polling cycle reads it again once (gConfigReadDue).
void ShowConfigStale(bool stale);

// Starts and ends a self-tune run (activity 5) and sets the wizard's buttons.
void StartSetupTune();
void EndSetupTune(const SelfTuneEnd &end);

// Read flags of the analog-output limits, parameter indexes 75 and 76.
int16_t GetParamCache(int16_t index);
void SetParamCache(int16_t index, int16_t value);

// Shows the live-graph window of the graph kind gTipoGrafico (forTest:
// always the live trend window FrmGraf) and hides or closes the others.
void MostraGraficoScelto(bool forTest = false);

// 1 when gFailPosition is 0, 0 when it is 1, -1 otherwise.
QVariant GetFailPositionIndex();

// The ten bytes of HART command 89 (set the real-time clock), one character
// per byte: 1, day, month, year - 1900, the time of day in 1/32 ms (three
// most significant bytes; the fourth and bytes 8-9 are 0).
void PreparaDatiRtc(uint8_t day, uint8_t month, int16_t year, uint8_t hour, uint8_t minute, uint8_t second,
                    QString &data);
// Sends the PC's date and time to a QZM device (the family with a clock)
// with command 89; nothing for other families.
void InviaDataOra();
