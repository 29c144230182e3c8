/*
 * Defines the link's variables in their offline, idle state and registers a reset that restores
 * it.
 */
#include "link/link_state.h"

#include "common/run_state_reset.h"

int16_t gModCom = 0;
int32_t gPortCom = -1;
int32_t gPortHandle = -1;
uint8_t gPolAdr = 0;
bool gOfflineDevice = false;
bool gCommOk = false;
bool gCmdInCorso = false;
bool gRefreshInCorso = false;
bool gLogDownload = false;

// Must repeat the initial values above: a variable left out here would carry its old value through
// a reset.
static const RunStateReset resetLinkState([] {
    gModCom = 0;
    gPortCom = -1;
    gPortHandle = -1;
    gPolAdr = 0;
    gOfflineDevice = false;
    gCommOk = gCmdInCorso = gRefreshInCorso = false;
    gLogDownload = false;
});
