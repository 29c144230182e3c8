// The windows, grids and charts name the fonts of the Windows desktop they
// were drawn for ("MS Sans Serif" 8.25 pt). Where that font is missing the
// system's fallback is a wide sans serif, in which column headers and labels
// no longer fit the widths they were laid out for; a narrower face of about
// the original metrics stands in for it instead.
#pragma once

#include <QStringList>

// The faces tried for "MS Sans Serif", first found first.
QStringList WindowsSansSubstitutes();

// Installs the substitutes; called once, after the application object.
void InstallWindowsFontSubstitutes();
