// The valve test framework: opening and re-showing the test windows, the
// running-test predicate, the dispatch of a test event by the window's
// status, the recorded test's header in a test window, the duration check
// against the chart's capacity, and the hooks the rest of the tool reaches
// the tests through.
#pragma once

#include "valvetests/ui/test_window.h"

#include <QString>
#include <cstdint>

extern int32_t gDurataTest;  // duration of the prepared run, seconds
extern float gUltimaPosTest; // valve position when the run started, percent

// Opens the window of test type tipo (1 step response, 2 valve signature,
// 3 wave) after asking the other two to close where they are shown; it is
// shown only when both of them are hidden. Any other type does nothing.
void ApriTest(int32_t tipo);
// Brings the first visible test window to the front.
void MostraTestAttivo();
// True while a test runs (gTipoTestInCorso not 0).
bool TestInCorso();
// Hands one event to the window's handler for its status, then updates the
// window's controls. A start on a device without tests is refused first,
// and so is a start while a self-tune runs (kMsgSelfTuneInCorso).
extern const QString kMsgSelfTuneInCorso;
void GestisciEventoTest(TestWindow &frm, int32_t &evento);
// Copies the recorded test's header (dead band, dates, identity, notes)
// from the live trend window into the test window.
void MostraInfoTest(TestWindow &frm);
// Clears that header in the live trend window and in the test window.
void InitInfoTest(TestWindow &frm);
// True when the prepared run fits the chart, or the user accepts a run
// longer than the chart holds.
bool ConfermaDurataTest();

// Clears a test window's shown run for evento as its Ricomincia does
// (restart, without a question), asking first (askUser) only when ask is
// set and the run is not saved: a run in the file saved last is not lost.
// The saved mark goes with a run that is cleared; a load sets it anew.
template <class AskUser, class Restart>
void RestartWithSavedMark(bool &saved, int32_t &evento, bool ask, AskUser askUser, Restart restart)
{
    if (ask && !saved && !askUser())
        return;
    if (evento != EvLoad)
        saved = false;
    restart(evento);
}

// "Medium Date" ("dd-MMM-yy") and "Long Time" ("hh:mm:ss") of a date serial,
// as the test headers and reports show them.
QString mediumDate(double serial);
QString longTime(double serial);

// Installs the framework's answers in the hooks the main window and the
// live trend window reach the tests through (called at start-up).
void InstallTest();
