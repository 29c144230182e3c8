/*
 * Turns the texts of the step grid into numbers a run can use, and each step into the two 16-bit
 * values of its command. LeggiSteps fills the caller's table; VerificaStepsInviabili must then
 * pass it, because CalcolaComandoStep casts without checking the target or the sign of the ramp.
 * InizioStepMs and PosizioneIniziale derive the time a step is due and the position to start from.
 * Nothing is kept between calls except what the caller holds in the table.
 */
#include "valvetests/step_sequencer.h"

#include "common/vb.h"
#include "params/text_helpers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kMaxRampValue = 32767;

// The number in a cell, read with "," or "." as decimal point; nothing when
// the text is not a number or does not fit single precision.
std::optional<float> numero(const QString &text)
{
    if (!IsNumeroPunto(text))
        return std::nullopt;
    try {
        return ValPuntoSingle(text);
    } catch (const VbError &) {
        return std::nullopt;
    }
}

bool fitsInt16(double v) { return std::isfinite(v) && v >= -32768 && v <= 32767; }

QString startOrStep(int i)
{
    return i == 0 ? QStringLiteral("Start Point Not Correct")
                  : QStringLiteral("Value of Step ") + QString::number(i) + QStringLiteral(" Not Correct");
}
QString rampMessage(int i)
{
    return QStringLiteral("Value of Ramp Time ") + QString::number(i) + QStringLiteral(" Not correct");
}
QString waitMessage(int i)
{
    return QStringLiteral("Value of Wait Time ") + QString::number(i) + QStringLiteral(" Not correct");
}

} // namespace

double MaxStepRampa(double StepVal)
{
    // Keeps zero and negative steps away from the division below.
    if (StepVal < 0.01)
        return 0;
    // A 50 % step gives 32767 / 2 = 16383.5, rounded to the even 16384, so 163.84 s. Steps above
    // 100 % are held to the value for 100 %.
    double m = kMaxRampValue / (100 / StepVal);
    if (m > kMaxRampValue)
        m = kMaxRampValue;
    return roundHalfEven(m) / 100;
}

StepCommandValues CalcolaComandoStep(float target, float previousTarget, float rampTime)
{
    StepCommandValues v;
    v.target = int16_t(roundHalfEven(double(target) * 100));
    const float d = std::fabs(target - previousTarget);
    if (d == 0) {
        // No travel: the positioner goes there at once.
        v.ramp = 0;
        return v;
    }
    // From 10 % to 50 % in 2 s: 100 / 40 * 2 = 5 s for full travel, sent as 500.
    float r = 100 / d * rampTime;
    r = r * 100;
    // Compared before the cast, since a float beyond the 16-bit range has no defined conversion to
    // int16_t. Short travel with a long ramp ends here.
    if (r >= kMaxRampValue) {
        v.ramp = int16_t(kMaxRampValue);
        v.rampCapped = true;
    } else {
        v.ramp = int16_t(roundHalfEven(r));
    }
    return v;
}

std::array<uint8_t, 4> PayloadComandoStep(const StepCommandValues &v)
{
    // Going through uint16_t keeps the two's complement bits: -100 becomes 0xFF9C and is sent as
    // FF, 9C.
    const auto t = uint16_t(v.target), r = uint16_t(v.ramp);
    return {uint8_t(t >> 8), uint8_t(t & 0xFF), uint8_t(r >> 8), uint8_t(r & 0xFF)};
}

LetturaSteps LeggiSteps(int32_t rows, const std::function<QString(int32_t, int32_t)> &cell, StepTable &steps)
{
    LetturaSteps out;
    if (rows < 1) {
        out.message = QStringLiteral("Test parameters not defined");
        return out;
    }
    if (rows > kMaxStepRows) {
        out.message = QStringLiteral("Too many steps (at most 100)");
        return out;
    }
    // Rows are stored as they are read, so a refusal at a later row leaves the earlier ones
    // already overwritten in the table; only ok tells whether it is complete.
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t r = i + 1;
        const auto target = numero(cell(r, 1));
        if (!target) {
            out.message = startOrStep(i);
            return out;
        }
        float ramp = 0;
        if (i > 0) {
            const auto v = numero(cell(r, 2));
            if (!v) {
                out.message = rampMessage(i);
                return out;
            }
            ramp = *v;
        }
        const auto wait = numero(cell(r, 3));
        if (!wait) {
            out.message = waitMessage(i);
            return out;
        }
        DatiStep &s = steps[size_t(i)];
        s.Target = *target;
        s.RampTime = ramp;
        s.WaitTime = *wait;
        s.StepTime = s.RampTime + s.WaitTime;
    }
    // 5 s more than the steps, rounded at each addition. A total beyond the
    // 32-bit duration names the row whose times make it so.
    double duration = 5;
    for (int32_t j = 0; j < rows; ++j) {
        const DatiStep &s = steps[size_t(j)];
        // With two rows of 2.5 s the sum goes 5, 7.5 to 8, then 10.5 to 10, halves going to the
        // even number.
        const double sum = roundHalfEven(double(s.StepTime) + duration);
        if (!std::isfinite(sum) || std::fabs(sum) > std::numeric_limits<int32_t>::max()) {
            // The longer of the two times is blamed; row 0 has no ramp, so its wait is named.
            out.message = j > 0 && std::fabs(s.RampTime) > std::fabs(s.WaitTime) ? rampMessage(j) : waitMessage(j);
            return out;
        }
        duration = sum;
    }
    out.ok = true;
    out.count = int16_t(rows);
    out.duration = int32_t(duration);
    return out;
}

QString VerificaStepsInviabili(const StepTable &steps, int32_t count)
{
    for (int i = 0; i < count && i < kMaxStepRows; ++i) {
        const DatiStep &s = steps[size_t(i)];
        if (!fitsInt16(roundHalfEven(double(s.Target) * 100)))
            return startOrStep(i);
        // Written as a negated comparison so that a NaN is refused too.
        if (i > 0 && !(s.RampTime >= 0))
            return rampMessage(i);
        if (!(s.WaitTime >= 0))
            return waitMessage(i);
    }
    return {};
}

double InizioStepMs(const StepTable &steps, int32_t step)
{
    double at = 2000;
    // Row 0's own time is not added. With steps 1 and 2 taking 3 s and 4 s, step 3 is due at 2000
    // + 3000 + 4000 = 9000 ms.
    for (int32_t j = 1; j < step && j < kMaxStepRows; ++j)
        at += 1000 * double(steps[size_t(j)].StepTime);
    return at;
}

float PosizioneIniziale(float startPoint, const LimitiPosizione &limits)
{
    auto limit = [](const QString &text) -> float {
        const auto v = numero(text);
        return v ? *v : 0.0f;
    };
    const float upper = limit(limits.upperText);
    const float lower = limit(limits.lowerText);
    float target = startPoint;
    if (target < 0)
        target = 0;
    if (target > 100)
        target = 100;
    // With an upper limit of 90 and a start point of 95, mode 1 gives 90 and mode 2 gives 100;
    // other modes leave the target alone. The lower limit is tested afterwards on the result, so
    // it prevails if the two conflict.
    if (limits.upperMode == 1 && target > upper)
        target = upper;
    else if (limits.upperMode == 2 && target > upper)
        target = 100;
    if (limits.lowerMode == 1 && target < lower)
        target = lower;
    else if (limits.lowerMode == 2 && target < lower)
        target = 0;
    return target;
}
