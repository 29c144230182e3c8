/*
 * Turns metric pressures and temperatures into the unit system that measUnits selects and supplies
 * the unit texts. The mbar conversion goes through the bar one, and the curve factor and axis
 * scale must change together, since their product is the mbar conversion.
 */
#include "common/units.h"

namespace units {

QString pressureUnit(int measUnits)
{
    return imperial(measUnits) ? QStringLiteral("PSI") : QStringLiteral("bar");
}

QString temperatureUnit(int measUnits)
{
    return imperial(measUnits) ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
}

double pressureFromBar(double bar, int measUnits) { return imperial(measUnits) ? bar * kPsiPerBar : bar; }

double pressureFromMbar(double mbar, int measUnits) { return pressureFromBar(mbar / 1000, measUnits); }

double temperatureFromCelsius(float celsius, int measUnits)
{
    if (!imperial(measUnits))
        return double(celsius);
    const float factor = 1.8f;
    return double(celsius * factor + 32.0f);
}

double pressureCurveFactor(int measUnits) { return imperial(measUnits) ? kPsiPerBar / 15 : 1.0; }

// In PSI, 1000 mbar is drawn at about 966.9 plot units, and 966.9 x 0.015 reads 14.50 PSI.
double pressureAxisScale(int measUnits)
{
    // pressureFromMbar(1) / pressureCurveFactor, exactly.
    return imperial(measUnits) ? 15.0 / 1000 : 1.0 / 1000;
}

} // namespace units
