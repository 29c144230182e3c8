#include "valvetests/step_section.h"

#include "common/vb.h"
#include "graphs/graph_test_sections.h"
#include "params/text_helpers.h"
#include "valvetests/step_records.h"

#include <algorithm>
#include <cmath>

namespace {

// Words of a line that are read; the rest of a longer line is ignored.
constexpr int kSectionWords = 21;

QString cellText(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t.isEmpty() ? QStringLiteral("--") : t;
}

// A step value as the grid shows it after loading: read with "," or ".",
// a text without a number as 0, in single precision, formatted "0.00". A
// value beyond single precision throws VbError 6 (one that rounds to the
// largest single, as the writer may show it, still reads).
QString stepValue(const QString &word)
{
    const float v = static_cast<float>(ValPunto(word));
    if (std::isinf(v))
        throw VbError(vb::ErrOverflow);
    return Format(double(v), QStringLiteral("0.00"));
}

} // namespace

QStringList stepSectionLines(const StepSection &s)
{
    QStringList l;
    l << QStringLiteral("#NSTEPS= ") + s.nSteps;
    l << QStringLiteral("#VLIM= ") + s.vLim;
    l << QStringLiteral("#CTIME= ") + s.cTime;
    l << QStringLiteral("#GOBACK= ") + QString::number(s.goBack ? 1 : 0);
    const size_t n = std::min(s.rows.size(), size_t(kMaxStepRows));
    for (size_t i = 0; i < n; ++i) {
        const StepSectionRow &r = s.rows[i];
        l << QStringLiteral("#STEP= %1 %2 %3 %4").arg(i).arg(cellText(r.target), cellText(r.ramp), cellText(r.wait));
    }
    return l;
}

bool parseStepSection(const QStringList &lines, StepSection &out)
{
    StepSection s;
    s.rows.push_back(StepSectionRow{QString(), QString(), QString(), false});
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = DividiParole(line);
        const qsizetype count = std::min<qsizetype>(words.size(), kSectionWords);
        words.resize(kSectionWords);
        const QString &w1 = words[1];
        try {
            if (line.startsWith(QLatin1String("#TESTTYPE="))) {
                const int16_t t = CInt(Val(w1));
                if (t >= 0 && t <= 3)
                    s.testTypeFound = t;
                continue;
            }
            if (s.testTypeFound != 1)
                continue;
            if (line.startsWith(QLatin1String("#NSTEPS="))) {
                s.nSteps = w1;
                s.hasNSteps = true;
            } else if (line.startsWith(QLatin1String("#VLIM="))) {
                s.vLim = w1;
                s.hasVLim = true;
            } else if (line.startsWith(QLatin1String("#CTIME="))) {
                s.cTime = w1;
                s.hasCTime = true;
            } else if (line.startsWith(QLatin1String("#GOBACK="))) {
                s.goBack = Val(w1) != 0;
                s.hasGoBack = true;
            } else if (line.startsWith(QLatin1String("#STEP="))) {
                if (count < 5)
                    continue;
                const int16_t i = CInt(Val(w1));
                if (i < 0 || i >= kMaxStepRows)
                    continue;
                // A row more than one past the table would leave a gap: the
                // grid refuses it, so the line is skipped.
                if (size_t(i) > s.rows.size())
                    continue;
                StepSectionRow r{stepValue(words[2]), stepValue(words[3]), stepValue(words[4]), true};
                if (size_t(i) == s.rows.size())
                    s.rows.push_back(std::move(r));
                else
                    s.rows[size_t(i)] = std::move(r);
            }
        } catch (const VbError &) {
            // an index beyond 16 bits or a value beyond single precision:
            // the line is skipped
        }
    }
    out = std::move(s);
    return out.testTypeFound == 1;
}

void registerStepSection(std::function<StepSection()> current, std::function<void(const StepSection &)> load)
{
    GraphTestSection section;
    section.write = [current = std::move(current)] { return current ? stepSectionLines(current()) : QStringList(); };
    section.read = [load = std::move(load)](const QStringList &lines) {
        StepSection s;
        if (parseStepSection(lines, s) && load)
            load(s);
    };
    registerGraphTestSection(TestStepResponse, std::move(section));
}
