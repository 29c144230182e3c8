// Mouse state shared by the graph pictures: the chart object's gestures and
// the rubber-band zoom of the position graph read and write these.
#pragma once

extern float gMouseX;   // pointer position on the plot (press and move), plot units
extern float gMouseY;
extern float gMouseUpX; // pointer position at the last release; a pan's origin while it runs
extern float gMouseUpY;
extern bool gMouseUp;   // the button has been released; cleared when a drag starts
