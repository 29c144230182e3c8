// The analysis of a recorded step response test: for every row of the step
// table it measures, on the samples of the live chart's curve set 0, the
// reached position, its error and settle time (the settle pass), the dead
// time, T63, T86, TStep and the overshoot (the per-step walk), and the gain
// of each step against the previous row.
//
// The samples are read through the chart's read iterator (GetNextPoint,
// SaveIndexPoint, ResetIndexPoint on curve set 0), which is separate from
// the drawing cursor: the analysis never disturbs what the chart draws, and
// drawing never moves the analysis. A sample is {time ms, actual position
// x 100, requested position x 100, ...}.
//
// All counters and indexes are 32-bit, so a plateau of any length is
// measured. A settle measure whose backward scan meets no settle point
// reports the first moving-average value and a settle time of 0 (the
// position was settled from the first measured sample). Two consecutive
// rows with the same requested position have no gain: their Gz is NaN,
// which every table shows as "-- ".
//
// Nothing here touches a window: the step window hands over its step table,
// its results, the recorded limits and dead band, and receives the outcome.
#pragma once

#include "valvetests/step_records.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class clsGraph;

// What the analysis reads of the recorded test (the live trend window's
// values for the test shown).
struct StepRecordedLimits {
    float m_LimInf = 0;      // lower position limit x 100
    float m_LimSup = 10000;  // upper position limit x 100
    int16_t m_optionInf = 0; // 0 Off, 1 Limit, 2 Cut Off, 3 Soft CutOff
    int16_t m_optionSup = 0;
    int16_t m_TransferCurve = 0; // characterization code; 0 and 15 are linear
};

// How an analysis ended; the step window acts on it.
enum class StepAnalysisOutcome {
    Done,      // every row measured: show the results
    NotLinear, // characterization not linear: nothing analysed, show the notice
    NoRow,     // no row's position was recorded (or the chart is empty)
    Fault,     // a run-time fault, already reported through ErroreInSub
};

class StepAnalysis {
public:
    StepAnalysis(clsGraph &grafico, StepTable &steps, int32_t &numSteps, StepResults &results);

    StepRecordedLimits Limits;
    float m_BandaMorta = 0; // dead band of the recorded test x 100
    // Reads the step grid into the step table and the step count (its
    // verdict is not consulted). Empty: the table is used as it stands.
    std::function<bool()> LeggiStepsOK;
    // Adds a line to the tests log. Empty: nothing is logged.
    std::function<void(const QString &)> AggiungiEventoTest;

    // The whole analysis. The records are reset first (except when the
    // characterization is not linear); a fault is reported here.
    StepAnalysisOutcome EseguiAnalisi();

    // ---- the pieces, in the order the driver runs them
    static bool CurvaGraficoLineare(int16_t transferCurve);
    // Records 0 to 99 back to their reset values (record 100 is kept).
    void AzzeraRisultati();
    // Expected of rows 0 to N - 1: the target after the recorded limits.
    void CalcolaPosizioniAttese();
    // Finds the first sample of the first plateau of row 1, 2, ... that the
    // recording holds; the iterator stands on it and Valori holds it.
    // False when no row's plateau occurs.
    bool CercaInizio(std::vector<int32_t> &Valori);
    // The settle pass over rows 0 to N - 1 from the sample in Valori and
    // the iterator's position; leaves both as it found them.
    void CalcolaAssestamenti(const std::vector<int32_t> &Valori);
    // The settle measure of the plateau that follows the iterator's
    // position at requested position target.
    void MisuraAssestamento(int32_t target, std::vector<int32_t> &Valori, float &time, int32_t &value, bool &found);
    // Why the last settle measure found nothing, with the samples its
    // plateau held and the samples missing from it (steps between samples
    // beyond one and a half periods). Such a row has no settled figures:
    // the results grid shows "--" in the columns that need the reached
    // position (SettledColumns), while the dead time, T63 and T86, timed on
    // a rise the recording holds whole, are shown. A plateau with samples
    // missing gets no settled figures either: what the hole hid may be
    // where the valve settled.
    // A step whose command instant or rise (up to where the position
    // enters the dead band around its target, or its whole plateau when it
    // never does) lies in a hole gets no figures at all, response times
    // included: they would be timed from the first sample after the hole.
    enum class Shortfall { Nothing, NotFound, ShortPlateau, ShortWindow, NotSettled, SamplesMissing, RiseMissing };
    struct ShortfallCause {
        Shortfall kind = Shortfall::Nothing;
        int32_t samples = 0;
        int32_t missing = 0;     // samples missing on the step: from its command instant to its plateau's end
        int32_t missingInRise = 0; // of which in its rise
    };
    ShortfallCause LastShortfall;
    // Why each row has no figures (Nothing: it has them), as the settle
    // pass and the per-step walk found it; the driver logs them in row
    // order once both are done.
    std::vector<ShortfallCause> Shortfalls;
    // The log line of a row without all its figures: its name, what it
    // lacks (all its figures, or the settled ones, named by their columns),
    // why, and the samples missing on it.
    static QString ShortfallText(int32_t row, const ShortfallCause &m);
    // Whether a row without figures for that cause keeps its dead time,
    // T63 and T86 (only its settled figures are withheld), unless samples
    // are missing in its rise.
    static bool KeepsResponseTimes(Shortfall kind);
    // The recording time (ms) of each step's command (index: the row), as
    // the run knew it: its planned time and the lateness of the commands
    // once it was acknowledged. A row without one (a loaded recording) is
    // taken at its time in the step table. A hole across a step's command
    // is split there: the samples missing before it are the previous
    // step's, those after it this step's.
    std::vector<double> CommandMs;
    // The sample period the holes are counted at, ms: set by the caller, or
    // left 0 for the commonest step between the recording's samples.
    double m_PeriodMs = 0;
    // The commonest step between the recording's samples (the median of
    // the steps), ms; 0 with fewer than two samples. Uses the iterator.
    double RecordingPeriod();
    // The dynamic measures of step n on its plateau, from the sample in
    // Valori (the iterator stands on it) to the sample that ends the walk.
    // The samples missing from the previous plateau's last sample (the
    // command instant) to this plateau's end are counted; where some are
    // in the rise the step loses its figures (see Shortfall::RiseMissing).
    void AnalizzaStep(int32_t n, std::vector<int32_t> &Valori);
    // Counts the samples missing on step n over its samples' times (from
    // its first): in the step before them, those after the step's command
    // (the rest go to the step before), and those between them.
    void CountMissing(int32_t n, const std::vector<int32_t> &times);
    // The recording time of step n's command: CommandMs, else the table's.
    double CommandInstantMs(int32_t n) const;
    // Takes the figures of every step with samples missing: all of them
    // where some are in its rise, else its settled ones; and says so in
    // its Shortfalls entry.
    void WithholdMissing();
    // Logs every row without figures, in row order.
    void LogShortfalls();
    // Gz of rows 1 to N - 1.
    void CalcolaGuadagni();

private:
    bool next(std::vector<int32_t> &Valori);
    bool first(std::vector<int32_t> &Valori);

    // The period holes are counted at: m_PeriodMs, else the recording's.
    double period_ = 0;
    // Time of the sample before the current step's first one (the last of
    // the previous plateau); none before the recording's first sample.
    bool hasBefore_ = false;
    int32_t beforeStep_ = 0;
    // Per row: the samples missing on the step, those in its rise, and
    // where its rise ended (infinity: it never did, or it was not walked).
    std::vector<int32_t> missing_;
    std::vector<int32_t> missingInRise_;
    std::vector<double> riseEndMs_;

    clsGraph &grafico_;
    StepTable &steps_;
    int32_t &numSteps_;
    StepResults &results_;
};

// The requested position x 100 that the recording holds on a row's plateau.
int32_t StepTargetCode(float percent);
