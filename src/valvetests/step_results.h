// What the step response test shows of its analysis: the results grid
// ("Analysis" tab), the three RTF tables of the report (the step table, one
// step's results, all steps' results) and the zoom of the live chart onto
// one step.
//
// The tables are returned as complete RTF documents ("{\rtf1 ...}"), the
// text the report inserts; RtfTableGroup turns one into a group that can sit
// inside a larger document, so that the text after the table stays outside
// it.
#pragma once

#include "valvetests/step_records.h"

#include <QString>
#include <cstdint>

class GridStore;
class clsGraph;

// The results grid's columns 1 to 9; from column 5 on (TStep, OverSh.,
// Error, R.Step, Gz) they need the step's reached position, and show "-- "
// unless the settle measure found it: the step's settled figures.
inline constexpr int kResultColumns = 9;
inline constexpr int kFirstSettledColumn = 5;
// A column's name as its header gives it, without its unit ("OverSh.").
QString ResultColumnName(int column);

// Rebuilds the results grid from the records of rows 1 to N - 1: ten
// columns, numbers "0.00" followed by one blank, "-- " where a value was not
// measured. A gain that could not be computed (NaN) shows "-- ".
void MostraRisultati(GridStore &ucGrid2, const StepResults &results, int32_t numSteps);

// Cuts the results grid to its header (one empty row), as after an analysis
// that produced no results.
void TagliaRisultati(GridStore &ucGrid2);

// The step table of rows 0 to N - 1 as an RTF table.
QString TabellaSteps(const StepTable &steps, int32_t numSteps);
// Step nstep's results: the texts of row nstep of the results grid.
QString TabellaSingoloRisultato(const GridStore &ucGrid2, int32_t nstep);
// All steps' results: rows 1 to N - 1 of the results grid.
QString TabellaRisultati(const GridStore &ucGrid2, int32_t numSteps);

// "{\rtf1 ...}" as a group "{...}" for insertion inside a document.
QString RtfTableGroup(const QString &table);

// Sets the chart's view onto step nStepReq (2 s, or the ramp time, before
// its plateau's first sample; 2 s, or the wait time, after; 1 % beyond the
// previous target and 5 % beyond the new one, mirrored when the view is
// inverted) and redraws. A step whose plateau is not in the recording is
// shown with the whole recording. Uses the chart's read iterator.
void ZoomSuStep(clsGraph &Grafico, const StepTable &steps, int32_t numSteps, int32_t nStepReq, bool inverted);
