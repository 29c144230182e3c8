/*
 * Holds the shared pointer globals and gives RunStateReset a function that zeroes them.
 */
#include "chart/mouse_state.h"

#include "mainwin/run_state.h"

float gMouseX = 0;
float gMouseY = 0;
float gMouseUpX = 0;
float gMouseUpY = 0;
bool gMouseUp = false;

static RunStateReset resetMouseState([] {
    gMouseX = gMouseY = gMouseUpX = gMouseUpY = 0;
    gMouseUp = false;
});
