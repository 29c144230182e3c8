// The step response test's section of the graph data file: the settings of
// the step generator and one line per row of the step table, after the
// section's "#TESTTYPE= 1" line:
//
//   #NSTEPS= 2
//   #VLIM= 1.00
//   #CTIME= 5.00
//   #GOBACK= 0
//   #STEP= 0 10.00 -- 5.00
//   #STEP= 1 50.00 1.00 5.00
//
// Values are the texts of the fields and cells they come from, so their
// decimal separator is the one the user's system shows; the reader takes
// "," and "." in step values.
//
// The reader reads the whole file into a StepSection before anything is
// shown, so a file that is not a step test changes nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// One row of the step table as the grid shows it: the texts of columns 1
// to 3 (target %, ramp s, wait s).
struct StepSectionRow {
    QString target;
    QString ramp;
    QString wait;
    // Reading: the file held a "#STEP=" line for this row (the texts are
    // then the values formatted "0.00"); a row the file skipped stays
    // empty, as the grid leaves it.
    bool read = true;
    bool operator==(const StepSectionRow &) const = default;
};

struct StepSection {
    // Generator fields: the texts of "Number of Steps", "Step Ramp Time
    // [sec]", "Wait Time [sec]" and the "Up and Down" box.
    QString nSteps;
    QString vLim;
    QString cTime;
    bool goBack = false;
    // Reading: which of the four keys the file held; the fields of the
    // others stay as they are.
    bool hasNSteps = false;
    bool hasVLim = false;
    bool hasCTime = false;
    bool hasGoBack = false;
    // Rows of the step table, row 0 the start point (at most 101).
    std::vector<StepSectionRow> rows;
    // Reading: the file's test type (the last "#TESTTYPE=" value 0 to 3),
    // 0 when there is none.
    int32_t testTypeFound = 0;
    bool operator==(const StepSection &) const = default;
};

// The lines of the section that follow its "#TESTTYPE= 1" line. A cell
// text is written without blanks (they would split the line into other
// words) and an empty one as "--", so every row reads back.
QStringList stepSectionLines(const StepSection &s);

// Reads the section from the lines of a graph data file. The step keys are
// taken only after a "#TESTTYPE=" line with the value 1 and until another
// type follows. Keys that are not the section's, lines without "#", step
// lines with fewer than five words, with an index outside 0 to 100 or more
// than one row past the table, and lines with a number beyond single
// precision are skipped; words past the 21st are ignored. The table starts
// as one empty row and grows one row at a time; a row read again is
// overwritten. Returns true when the file is a step response test
// (testTypeFound 1); out is filled either way.
bool parseStepSection(const QStringList &lines, StepSection &out);

// Registers the section for test type 1 in the graph data file's test
// sections: current gives the shown test's section when a step response
// file is saved; load receives the section read from a loaded file, and
// only when the file is a step response test.
void registerStepSection(std::function<StepSection()> current, std::function<void(const StepSection &)> load);
