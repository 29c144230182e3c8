// What the user may change, by the device's service mode, the login level,
// a running self-tune or valve test and what the device supports.
// SetStatoInterfaccia applies every rule at once to the main window, the
// live-graph windows, the characterization-curve window, the digital-output
// window and the set-up wizard pages; it keeps no state of its own, so the
// last call wins. It is called after anything that changes one of its
// inputs (login, service mode shown, file load, self-tune and test start
// and end, download and upload end, the wizard pages).
#pragma once

#include <QComboBox>
#include <cstdint>
#include <functional>

// Applies the rules. mode: the service mode selected in the main window
// (GetCmbCfgParamValue(18); -1 when not known); level: the login level.
void SetStatoInterfaccia(int16_t mode, int16_t level);

// Whether the self-tune page may start a run and go back (the last
// self-tune did not fail). Integer holding a Boolean (-1 True, 0 False).
extern int16_t gTuningOk;
void SetTuningOk(bool ok);
bool GetTuningOk();

// The main window's caption: gTitolo and "  (Pwd Level: n)".
void AggiornaCaption();
// Moves the main window's pages away from a page the level does not allow:
// level 0 shows page 0; level 1 shows page 0 when page 3 or higher is shown.
void LimitaTabPerLivello(int16_t level);

// The valve-test predicate as the rules see it (hook or gTipoTestInCorso).
bool UiTestInCorso();
