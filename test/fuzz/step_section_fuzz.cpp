// The step response test's section reader: the input is the lines of a
// graph data file. Reading never raises, the table holds 1 to 101 rows with
// no gap, and a section that reads writes lines that read back to the same
// section (the start row the file skipped comes back as read zeros).
#include "fuzz_support.h"

#include "valvetests/step_records.h"
#include "valvetests/step_section.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    StepSection s;
    const bool isStep = parseStepSection(lines, s);
    FUZZ_CHECK(isStep == (s.testTypeFound == 1));
    FUZZ_CHECK(s.testTypeFound >= 0 && s.testTypeFound <= 3);
    FUZZ_CHECK(!s.rows.empty() && s.rows.size() <= size_t(kMaxStepRows));
    for (size_t i = 1; i < s.rows.size(); ++i)
        FUZZ_CHECK(s.rows[i].read);
    if (isStep) {
        StepSection again;
        FUZZ_CHECK(parseStepSection(QStringList{QStringLiteral("#TESTTYPE= 1")} + stepSectionLines(s), again));
        StepSection expected = s;
        expected.hasNSteps = expected.hasVLim = expected.hasCTime = expected.hasGoBack = true;
        if (!expected.rows[0].read) {
            const QString zero = again.rows[0].target;
            FUZZ_CHECK(!zero.isEmpty() && zero == again.rows[0].ramp && zero == again.rows[0].wait);
            expected.rows[0] = {zero, zero, zero, true};
        }
        FUZZ_CHECK(again == expected);
    }
    fuzz::endInput();
    return 0;
}
