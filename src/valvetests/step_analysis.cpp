/*
 * Measures from a recorded series of requested positions how a valve followed the steps: settled
 * value, dead time, response times, overshoot and gain. EseguiAnalisi runs the job in a fixed
 * order: expected positions, the first step's sample, a pass that measures settled values, a
 * second pass for the response times, then the effect of missing samples and the gains. The passes
 * share the graph's read position, so a method relies on where the one before left it.
 * AnalizzaStep needs the settled values of the first pass, and WithholdMissing applies
 * CountMissing's tallies after the last step.
 */
#include "valvetests/step_analysis.h"

#include "chart/cls_graph.h"
#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "valvetests/recording_holes.h"
#include "valvetests/step_results.h"
#include "valvetests/step_sequencer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Indexes of a sample.
constexpr size_t kTime = 0;
constexpr size_t kActual = 1;
constexpr size_t kRequested = 2;
// A sample array holds indexes 0 to 10.
constexpr size_t kSampleSize = 11;

// Shortest plateau the settle measure looks at.
constexpr int32_t kMinPlateau = 20;
// The final window: the last second of the plateau, in two halves.
constexpr int32_t kFinalWindowMs = 1000;
constexpr int32_t kHalfWindowMs = 500;
// Largest difference between the two halves of the final second, and the
// cap of both settle thresholds (0.10 %).
constexpr int32_t kSettleBand = 10;

int32_t rnd(double v) { return CLng(v); }

} // namespace

int32_t StepTargetCode(float percent)
{
    // Single precision, as the table holds it.
    const float scaled = percent * 100.0f;
    // 12.5 becomes 1250: positions are compared as whole hundredths of a percent.
    return rnd(double(scaled));
}

StepAnalysis::StepAnalysis(clsGraph &grafico, StepTable &steps, int32_t &numSteps, StepResults &results)
    : grafico_(grafico), steps_(steps), numSteps_(numSteps), results_(results)
{
}

// Starts the walk over from the first sample. The size check lets callers index up to kRequested
// without a test of their own.
bool StepAnalysis::first(std::vector<int32_t> &Valori)
{
    uint8_t colore = 0;
    const bool ok = grafico_.GetNextPoint(true, Valori, colore, 0);
    if (ok && Valori.size() <= kRequested)
        throw VbError(vb::ErrSubscript);
    return ok;
}

bool StepAnalysis::next(std::vector<int32_t> &Valori)
{
    uint8_t colore = 0;
    const bool ok = grafico_.GetNextPoint(false, Valori, colore, 0);
    if (ok && Valori.size() <= kRequested)
        throw VbError(vb::ErrSubscript);
    return ok;
}

bool StepAnalysis::CurvaGraficoLineare(int16_t transferCurve) { return transferCurve == 0 || transferCurve == 15; }

void StepAnalysis::AzzeraRisultati()
{
    // Every row the table can hold, the last one too: a row a shorter
    // recording does not reach shows nothing of an earlier analysis.
    for (RisultatoStep &r : results_)
        r = RisultatoStep{};
}

// Rebuilds Expected from Target, so repeated runs do not stack the limits, which are in hundredths
// of a percent. With an upper limit of 9000 and a target of 95, option 1 gives 90, options 2 and 3
// give 100 and other values leave 95.
void StepAnalysis::CalcolaPosizioniAttese()
{
    const float lower = Limits.m_LimInf / 100.0f;
    const float upper = Limits.m_LimSup / 100.0f;
    for (int32_t i = 0; i < numSteps_; ++i) {
        DatiStep &d = steps_[size_t(i)];
        d.Expected = d.Target;
        if (d.Expected > upper) {
            if (Limits.m_optionSup == 1)
                d.Expected = upper;
            else if (Limits.m_optionSup == 2 || Limits.m_optionSup == 3)
                d.Expected = 100;
        }
        if (d.Expected < lower) {
            if (Limits.m_optionInf == 1)
                d.Expected = lower;
            else if (Limits.m_optionInf == 2 || Limits.m_optionInf == 3)
                d.Expected = 0;
        }
    }
}

// Looks for the first row from 1 on whose expected code occurs as a requested value, rescanning
// the recording for each row tried. On success Valori holds that sample, the graph stands just
// after it, and beforeStep_ is the time of the sample before it if there is one. Which row matched
// is not reported.
bool StepAnalysis::CercaInizio(std::vector<int32_t> &Valori)
{
    for (int32_t r = 1; r < numSteps_; ++r) {
        const int32_t t = StepTargetCode(steps_[size_t(r)].Expected);
        hasBefore_ = false;
        for (bool ok = first(Valori); ok; ok = next(Valori)) {
            if (Valori[kRequested] == t)
                return true;
            hasBefore_ = true;
            beforeStep_ = Valori[kTime];
        }
    }
    return false;
}

// Measures the settled values of the rows in order from 0, each from where the one before stopped.
// Valori is left alone and the graph position is put back at the end, because AnalizzaStep then
// walks the same samples again from that first one.
void StepAnalysis::CalcolaAssestamenti(const std::vector<int32_t> &Valori)
{
    std::vector<int32_t> work(kSampleSize, 0);
    std::copy_n(Valori.begin(), std::min<size_t>(10, Valori.size()), work.begin());
    grafico_.SaveIndexPoint();
    int32_t value = 0;
    Shortfalls.assign(size_t(std::max<int32_t>(numSteps_, 0)), ShortfallCause{});
    for (int32_t i = 0; i < numSteps_; ++i) {
        RisultatoStep &r = results_[size_t(i)];
        const int32_t t = StepTargetCode(steps_[size_t(i)].Expected);
        // Without a settled value RStep stays at the target code, and AnalizzaStep and
        // CalcolaGuadagni work with that.
        r.RStep = float(t);
        r.Error = 0;
        r.RStepFound = false;
        bool found = false;
        MisuraAssestamento(t, work, r.RStepTime, value, found);
        if (found) {
            r.RStep = float(value);
            r.Error = float(std::abs(int64_t(value) - t));
            r.RStepFound = true;
        } else {
            Shortfalls[size_t(i)] = LastShortfall;
        }
        // Skip the rest of the plateau; the sample that ends the skip is
        // consumed.
        bool ok = next(work);
        while (ok && work[kRequested] == t)
            ok = next(work);
    }
    grafico_.ResetIndexPoint();
}

// Measures the plateau from the next sample on: counts its samples, rejects it when some are
// missing, averages its last second and searches backwards for the point where the position was
// last outside the final band. When found stays false, value and time are not written and
// LastShortfall tells why.
void StepAnalysis::MisuraAssestamento(int32_t target, std::vector<int32_t> &Valori, float &time, int32_t &value,
                                      bool &found)
{
    found = false;
    // Length of the plateau that follows the current position, and the
    // samples missing from it: the steps between its samples beyond one
    // and a half of the shortest.
    grafico_.SaveIndexPoint();
    int32_t c = 0;
    std::vector<int32_t> times;
    {
        std::vector<int32_t> probe(kSampleSize, 0);
        while (next(probe) && probe[kRequested] == target) {
            ++c;
            times.push_back(probe[kTime]);
        }
    }
    grafico_.ResetIndexPoint();
    LastShortfall = ShortfallCause{Shortfall::Nothing, c, 0};
    // Without a known period the shortest positive step stands in for it. The maximum marks that
    // there is none, and the count below is then skipped.
    int64_t dt = period_ > 0 ? int64_t(std::lround(period_)) : std::numeric_limits<int64_t>::max();
    for (size_t k = 1; period_ <= 0 && k < times.size(); ++k)
        if (times[k] > times[k - 1])
            dt = std::min<int64_t>(dt, int64_t(times[k]) - times[k - 1]);
    for (size_t k = 1; dt != std::numeric_limits<int64_t>::max() && k < times.size(); ++k) {
        const int64_t step = int64_t(times[k]) - times[k - 1];
        // At a dt of 100 a step of 260 gives (260 + 50) / 100 - 1 = 2 missing.
        if (2 * step > 3 * dt)
            LastShortfall.missing += int32_t((step + dt / 2) / dt - 1);
    }
    // The order of the tests decides the reason: a plateau both short and holed is reported as
    // short, with its missing count kept.
    if (c < kMinPlateau) {
        LastShortfall.kind = c == 0 ? Shortfall::NotFound : Shortfall::ShortPlateau;
        return;
    }
    if (LastShortfall.missing > 0) {
        LastShortfall.kind = Shortfall::SamplesMissing;
        return;
    }

    std::vector<int32_t> T(size_t(c), 0), P(size_t(c), 0);
    for (int32_t k = 0; k < c; ++k) {
        if (!next(Valori))
            throw VbError(vb::ErrSubscript); // the recording changed under the measure
        T[size_t(k)] = Valori[kTime];
        P[size_t(k)] = Valori[kActual];
    }
    // The read that ends the plateau: the first differing sample or the end.
    next(Valori);

    // The final window: the last second of the plateau, in two halves.
    const int32_t tEnd = T[size_t(c - 1)];
    int32_t j = c - 1;
    int64_t S1 = 0, S2 = 0, S = 0;
    int32_t q1 = 0, q2 = 0, L = 0;
    // Walks back from the end: samples less than 500 ms before it go to S1, the rest of the second
    // to S2. With 30 samples 100 ms apart, indexes 29 to 25 and 24 to 20 fill the halves, L is 10
    // and j stops at 19.
    while (int64_t(tEnd) - T[size_t(j)] < kFinalWindowMs && j != 0) {
        if (int64_t(tEnd) - T[size_t(j)] < kHalfWindowMs) {
            S1 += P[size_t(j)];
            ++q1;
        } else {
            S2 += P[size_t(j)];
            ++q2;
        }
        S += P[size_t(j)];
        ++L;
        --j;
    }
    // With j at 0 the backward search would have no sample to start from, as it reads index jw -
    // 1. Empty halves would divide by zero.
    if (j == 0 || q1 == 0 || q2 == 0 || L == 0) {
        LastShortfall.kind = Shortfall::ShortWindow;
        return;
    }
    const int32_t m1 = rnd(double(S1) / q1);
    const int32_t m2 = rnd(double(S2) / q2);
    const int32_t mFinal = rnd(double(S) / L);
    if (std::abs(int64_t(m1) - m2) > kSettleBand) {
        LastShortfall.kind = Shortfall::NotSettled;
        return;
    }

    // Moving average backwards from the final window, and the spread of the
    // samples under each average.
    const int32_t jw = j;
    std::vector<int32_t> D(size_t(c) + 1, 0), E(size_t(c) + 1, 0);
    D[size_t(jw)] = rnd(double(S) / L);
    for (int32_t k = jw - 1; k >= 0; --k) {
        S = S - P[size_t(k + L)] + P[size_t(k)];
        D[size_t(k)] = rnd(double(S) / L);
        int64_t e = 0;
        for (int32_t m = k; m <= k + L; ++m)
            e = std::max<int64_t>(e, std::abs(int64_t(D[size_t(k)]) - P[size_t(m)]));
        E[size_t(k)] = int32_t(e);
    }

    // The thresholds follow the noise just before the final window, plus one, and are capped at
    // 10. A difference of 3 allows 4. A spread of 12 allows 10, so the search then stops at its
    // first sample.
    const int64_t thrD = std::min<int64_t>(kSettleBand, std::abs(int64_t(D[size_t(jw - 1)]) - mFinal) + 1);
    const int64_t thrE = std::min<int64_t>(kSettleBand, int64_t(E[size_t(jw - 1)]) + 1);
    for (int32_t k = jw - 1; k >= 0; --k) {
        if (std::abs(int64_t(D[size_t(k)]) - mFinal) > thrD || E[size_t(k)] > thrE) {
            // k is the latest sample outside the thresholds, so the average after it becomes the
            // settled value. The time counts from the first sample measured here.
            value = D[size_t(k + 1)];
            time = float(int64_t(T[size_t(k)]) - T[0]);
            found = true;
            return;
        }
    }
    // No settle point: the position was within the thresholds from the
    // first measured sample on.
    value = D[0];
    time = 0;
    found = true;
}

bool StepAnalysis::KeepsResponseTimes(Shortfall kind)
{
    switch (kind) {
    case Shortfall::ShortPlateau:
    case Shortfall::ShortWindow:
    case Shortfall::NotSettled:
    case Shortfall::SamplesMissing: return true;
    case Shortfall::Nothing:
    case Shortfall::NotFound:
    case Shortfall::RiseMissing: break;
    }
    return false;
}

// Builds the log line: which figures are lost, then why, then how many samples are missing. A
// plateau of 12 samples with 2 missing, 1 of them in the rise, ends in "12 samples, 20 needed (2
// samples missing on it, 1 in its rise)".
QString StepAnalysis::ShortfallText(int32_t row, const ShortfallCause &m)
{
    const auto samples = [](int32_t n) {
        return QString::number(n) + (n == 1 ? QStringLiteral(" sample") : QStringLiteral(" samples"));
    };
    const QString missing = QStringLiteral(" missing");
    QString text = QStringLiteral("Step ") + QString::number(row);
    if (KeepsResponseTimes(m.kind) && m.missingInRise == 0) {
        QStringList withheld;
        for (int c = kFirstSettledColumn; c <= kResultColumns; ++c)
            withheld << ResultColumnName(c);
        text += QStringLiteral(": no settled figures (") + withheld.join(QStringLiteral(", ")) + QStringLiteral("): ");
    } else {
        text += QStringLiteral(": no figures: ");
    }
    switch (m.kind) {
    case Shortfall::NotFound: text += QStringLiteral("no sample at its position follows the step before"); break;
    case Shortfall::ShortPlateau:
        text += QStringLiteral("its plateau holds ") + QString::number(m.samples) + QStringLiteral(" samples, ") +
                QString::number(kMinPlateau) + QStringLiteral(" needed");
        break;
    case Shortfall::ShortWindow:
        text += QStringLiteral("its plateau is shorter than its last second");
        break;
    case Shortfall::NotSettled:
        text += QStringLiteral("the position was still moving in its plateau's last second");
        break;
    case Shortfall::Nothing: text += QStringLiteral("its plateau was not recorded"); break;
    case Shortfall::SamplesMissing: return text + QStringLiteral("its plateau has ") + samples(m.missing) + missing;
    case Shortfall::RiseMissing:
        text += QStringLiteral("its rise has ") + samples(m.missingInRise) + missing;
        if (m.missing > m.missingInRise)
            text += QStringLiteral(" (") + samples(m.missing) + missing + QStringLiteral(" on the step)");
        return text;
    }
    if (m.missing > 0)
        text += QStringLiteral(" (") + samples(m.missing) + missing + QStringLiteral(" on it") +
                (m.missingInRise > 0 && KeepsResponseTimes(m.kind) ? QStringLiteral(", ") + QString::number(m.missingInRise) +
                                           QStringLiteral(" in its rise)")
                                     : QStringLiteral(")"));
    return text;
}

// Walks one plateau and fills row n's times and overshoot. On entry Valori is the step's first
// sample. On return it is the sample that ended the walk, normally the next step's first, so the
// rows must be taken in order. RStep must already hold the result of CalcolaAssestamenti.
void StepAnalysis::AnalizzaStep(int32_t n, std::vector<int32_t> &Valori)
{
    if (n == 0)
        return;
    if (n < 0 || n >= kMaxStepRows)
        throw VbError(vb::ErrSubscript);
    const DatiStep &row = steps_[size_t(n)];
    const DatiStep &prev = steps_[size_t(n - 1)];
    RisultatoStep &r = results_[size_t(n)];
    const double DB = m_BandaMorta;

    const int32_t reqPos = StepTargetCode(row.Target);
    const int32_t tgt = StepTargetCode(row.Expected);
    const int32_t t0 = Valori[kTime];
    const int32_t p0 = Valori[kActual];
    const int32_t delta = rnd(double(reqPos) - double(prev.Target * 100.0f));
    const bool up = delta >= 0;
    const int32_t rstep = rnd(double(r.RStep));
    const double absDelta = std::abs(double(delta));

    r.ReqPos = float(reqPos);
    r.OverSh = 0;
    // States 0 and 1 wait for the dead band to be left upwards or downwards, 2 and 3 for 63 and 86
    // percent of the step, 4 and 5 for the target's band, and 10 is the end. A sample moves the
    // state by one at most, so a jump across several marks is timed on successive samples.
    int state = up ? 0 : 1;
    // Stays true until the first overshoot falls back into the dead band, so later swings do not
    // count.
    bool tracking = true;
    // The step's samples' times, from its first: where samples are missing.
    const bool onPlateau = Valori[kRequested] == tgt;
    std::vector<int32_t> times{t0};

    while (next(Valori) && Valori[kRequested] == tgt) {
        const int32_t time = Valori[kTime];
        times.push_back(time);
        const int32_t pos = Valori[kActual];
        const float elapsed = float(int64_t(time) - t0);
        const double remaining = up ? double(rstep) - pos : double(pos) - rstep;
        switch (state) {
        case 0:
            if (double(pos) - p0 > DB) {
                r.DeadT = elapsed;
                state = 2;
            }
            break;
        case 1:
            if (double(pos) - p0 < -DB) {
                r.DeadT = elapsed;
                state = 2;
            }
            break;
        case 2:
            // From 1000 to a settled 2000 this mark is reached at 1630, and the 86 percent one
            // below at 1860.
            if (remaining <= 0.37 * absDelta) {
                r.T63 = elapsed;
                state = 3;
            }
            break;
        case 3:
            if (remaining <= 0.14 * absDelta) {
                r.T86 = elapsed;
                state = up ? 4 : 5;
            }
            break;
        case 4:
            if (double(pos) > double(reqPos) - DB) {
                r.TStep = elapsed;
                state = 10;
            }
            break;
        case 5:
            if (double(pos) < double(reqPos) + DB) {
                r.TStep = elapsed;
                state = 10;
            }
            break;
        default: break;
        }

        if (tracking) {
            if (up) {
                if (double(pos) >= double(reqPos) + DB || double(r.OverSh) <= DB)
                    r.OverSh = std::max(r.OverSh, float(int64_t(pos) - reqPos));
                else
                    tracking = false;
            } else {
                if (double(pos) <= double(reqPos) - DB || double(r.OverSh) <= DB)
                    r.OverSh = std::max(r.OverSh, float(int64_t(reqPos) - pos));
                else
                    tracking = false;
            }
        }
    }

    // Only the part beyond the dead band counts, turned into percent: a peak of 50 with a band of
    // 20 gives 0.3.
    if (r.OverSh - m_BandaMorta > 0)
        r.OverSh = (r.OverSh - m_BandaMorta) / 100.0f;
    else
        r.OverSh = 0;
    if (onPlateau) {
        CountMissing(n, times);
    } else {
        // No plateau of this step here: the last sample walked is the one
        // before the next step's samples.
        hasBefore_ = true;
        beforeStep_ = times.back();
    }
}

double StepAnalysis::CommandInstantMs(int32_t n) const
{
    if (n >= 0 && size_t(n) < CommandMs.size() && std::isfinite(CommandMs[size_t(n)]))
        return CommandMs[size_t(n)];
    return InizioStepMs(steps_, n);
}

// Adds the samples missing before and inside step n's plateau to the tallies. The gap before the
// plateau is shared with row n - 1, whose riseEndMs_ must already be set, so the rows have to come
// in order.
void StepAnalysis::CountMissing(int32_t n, const std::vector<int32_t> &times)
{
    const size_t rows = size_t(std::max<int32_t>(numSteps_, n + 1));
    if (missing_.size() < rows) {
        missing_.resize(rows, 0);
        missingInRise_.resize(rows, 0);
        riseEndMs_.resize(rows, std::numeric_limits<double>::infinity());
    }
    const RisultatoStep &r = results_[size_t(n)];
    // The rise: from the command instant (in the step between the previous
    // plateau's last sample and this one's first) to the sample that
    // entered the dead band around the target; all the plateau when none did.
    riseEndMs_[size_t(n)] =
        r.TStep >= 0 ? double(times.front()) + r.TStep : std::numeric_limits<double>::infinity();
    const auto add = [&](int32_t row, int32_t from, int32_t m) {
        // Row 0, the start point, has no figures to lose.
        if (row < 1 || m <= 0)
            return;
        missing_[size_t(row)] += m;
        if (from < riseEndMs_[size_t(row)])
            missingInRise_[size_t(row)] += m;
    };
    if (hasBefore_) {
        // The step from the sample before this step's first one spans its
        // command: the samples missing there are taken as evenly spread
        // over it, those before the command the previous step's.
        const int32_t from = beforeStep_, to = times.front();
        const int32_t m = samplesMissingIn(double(to) - from, period_);
        if (m > 0) {
            const double at = std::clamp(CommandInstantMs(n), double(from), double(to));
            // From 1000 to 1500 at a period of 100, m is 4, at 1100 to 1400. A command at 1250
            // gives ceil(2.5) - 1 = 2 before it. One at 1200 gives 1, because the sample due at
            // the command itself goes to the new step. The 1e-9 keeps rounding noise from lifting
            // a whole number to the next.
            const int32_t before =
                std::clamp(int32_t(std::ceil((at - from) * (m + 1) / (double(to) - from) - 1e-9)) - 1, 0, m);
            add(n - 1, from, before);
            add(n, from, m - before);
        }
    }
    for (size_t k = 1; k < times.size(); ++k)
        add(n, times[k - 1], samplesMissingIn(double(times[k]) - times[k - 1], period_));
    hasBefore_ = true;
    beforeStep_ = times.back();
}

// Takes back the figures that missing samples spoil. It has to follow the last AnalizzaStep, since
// the gap before a step can still add to the row before it. A loss in the rise clears the times
// and the overshoot, and any loss clears the settled value's flag.
void StepAnalysis::WithholdMissing()
{
    for (size_t n = 1; n < missing_.size() && n < size_t(kMaxStepRows); ++n) {
        const int32_t total = missing_[n];
        const int32_t rise = missingInRise_[n];
        RisultatoStep &r = results_[n];
        if (rise > 0) {
            r.DeadT = r.T63 = r.T86 = r.TStep = -1;
            r.OverSh = 0;
        }
        if (total > 0)
            r.RStepFound = false;
        if (n >= Shortfalls.size())
            continue;
        ShortfallCause &s = Shortfalls[n];
        // Both passes may have counted the same samples, so the larger count is kept, not the sum.
        s.missing = std::max(s.missing, total);
        s.missingInRise = rise;
        // A reason the settle measure found, such as a short plateau, is not replaced.
        if (rise > 0 && (s.kind == Shortfall::Nothing || s.kind == Shortfall::SamplesMissing))
            s.kind = Shortfall::RiseMissing;
        else if (total > 0 && s.kind == Shortfall::Nothing)
            s.kind = Shortfall::SamplesMissing;
    }
}

void StepAnalysis::LogShortfalls()
{
    if (!AggiungiEventoTest)
        return;
    for (size_t i = 1; i < Shortfalls.size(); ++i)
        if (Shortfalls[i].kind != Shortfall::Nothing)
            AggiungiEventoTest(ShortfallText(int32_t(i), Shortfalls[i]));
}

// The median of the positive steps, so a few holes do not shift it: 100, 100 and 600 give 100. It
// is 0 when there is no such step, and then samplesMissingIn finds nothing missing. The walk runs
// the graph to its end, which CercaInizio undoes by starting over.
double StepAnalysis::RecordingPeriod()
{
    std::vector<int32_t> v(kSampleSize, 0);
    std::vector<int32_t> steps;
    bool ok = first(v);
    int32_t last = ok ? v[kTime] : 0;
    for (ok = ok && next(v); ok; ok = next(v)) {
        if (v[kTime] > last)
            steps.push_back(v[kTime] - last);
        last = v[kTime];
    }
    if (steps.empty())
        return 0;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

// Gain is the change in settled value divided by the commanded change: 950 over 1000 gives 0.95.
// It needs the ReqPos that AnalizzaStep sets, so it comes last. Equal targets give NaN instead of
// a division by zero.
void StepAnalysis::CalcolaGuadagni()
{
    for (int32_t i = 1; i < numSteps_; ++i) {
        RisultatoStep &r = results_[size_t(i)];
        const RisultatoStep &p = results_[size_t(i - 1)];
        const float divisor = r.ReqPos - p.ReqPos;
        if (divisor == 0)
            r.Gz = std::numeric_limits<float>::quiet_NaN();
        else
            r.Gz = (r.RStep - p.RStep) / divisor;
    }
}

StepAnalysisOutcome StepAnalysis::EseguiAnalisi()
{
    try {
        if (!CurvaGraficoLineare(Limits.m_TransferCurve))
            return StepAnalysisOutcome::NotLinear;
        if (LeggiStepsOK)
            LeggiStepsOK();
        // Tested after LeggiStepsOK, which may have changed the table, and before anything is
        // indexed by the count.
        if (numSteps_ < 0 || numSteps_ > kMaxStepRows)
            throw VbError(vb::ErrSubscript);
        AzzeraRisultati();
        CalcolaPosizioniAttese();
        if (AggiungiEventoTest)
            AggiungiEventoTest(QStringLiteral("Analizing results"));

        period_ = m_PeriodMs > 0 ? m_PeriodMs : RecordingPeriod();
        std::vector<int32_t> Valori(kSampleSize, 0);
        // NoRow leaves the results cleared. Going on means the table has at least two rows, so
        // index 0 below is valid.
        if (!CercaInizio(Valori))
            return StepAnalysisOutcome::NoRow;
        CalcolaAssestamenti(Valori);
        results_[0].ReqPos = steps_[0].Target * 100.0f;
        missing_.assign(size_t(numSteps_), 0);
        missingInRise_.assign(size_t(numSteps_), 0);
        riseEndMs_.assign(size_t(numSteps_), std::numeric_limits<double>::infinity());
        for (int32_t n = 1; n < numSteps_; ++n)
            AnalizzaStep(n, Valori);
        WithholdMissing();
        LogShortfalls();
        CalcolaGuadagni();
        return StepAnalysisOutcome::Done;
    } catch (...) {
        ErroreInSub(QStringLiteral("EseguiAnalisi"));
        return StepAnalysisOutcome::Fault;
    }
}
