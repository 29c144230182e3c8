// The measurement units the user chose (metric: bar and degrees C;
// imperial: PSI and degrees F) and the one conversion every pressure and
// temperature display, read-out and graph axis goes through. The device and
// the files always hold metric values (pressures in bar or mbar,
// temperatures in degrees C); only what is shown is converted.
#pragma once

#include <QString>

namespace units {

// 1 bar in PSI.
inline constexpr double kPsiPerBar = 14.503774389728312;
// 1 mbar in PSI.
inline constexpr double kPsiPerMbar = kPsiPerBar / 1000;

// Measurement system 0 is metric, any other value imperial.
constexpr bool imperial(int measUnits) { return measUnits != 0; }

// "bar" or "PSI".
QString pressureUnit(int measUnits);
// "°C" or "°F".
QString temperatureUnit(int measUnits);

// A pressure in bar (or in mbar) as shown in the chosen unit.
double pressureFromBar(double bar, int measUnits);
double pressureFromMbar(double mbar, int measUnits);
// A temperature in degrees C as shown in the chosen unit (F = C x 1.8 + 32,
// in single precision as the device's own tools compute it).
double temperatureFromCelsius(float celsius, int measUnits);

// Pressure charts. The plot's Y runs 0..10000 for 10 bar (1 mbar a plot
// unit). In PSI the axis reads a round 15 PSI per 1000 plot units (150 PSI
// over the full height), so the pressure curves are drawn with their mbar
// values multiplied by pressureCurveFactor (kPsiPerBar / 15); in bar the
// factor is 1.
double pressureCurveFactor(int measUnits);
// What one plot unit of a pressure curve drawn with pressureCurveFactor
// reads in the chosen unit: 0.001 bar or 0.015 PSI.
double pressureAxisScale(int measUnits);

} // namespace units
