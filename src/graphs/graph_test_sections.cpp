/*
 * Keeps one set of write, read and check callbacks per test type in a shared map, and calls them
 * as a graph file is saved, checked or loaded. A callback must be registered before the call that
 * needs it; a type without one is passed over silently. The two line readers at the end do not
 * touch the map: they walk the "#" lines and pass on those that belong to one type.
 */
#include "graphs/graph_test_sections.h"

#include "common/run_state_reset.h"
#include "common/vb.h"
#include "params/text_helpers.h"

#include <cmath>
#include <map>
#include <optional>

namespace {

std::map<int32_t, GraphTestSection> &sections()
{
    // Built on first use, so a registration made during static initialisation finds the map ready
    // whatever the order of the source files.
    static std::map<int32_t, GraphTestSection> s;
    return s;
}

RunStateReset resetSections([] { sections().clear(); });

const QString kTestTypeKey = QStringLiteral("#TESTTYPE=");

} // namespace

QString NomeTipoTest(int32_t testType)
{
    switch (testType) {
    case TestNone: return QStringLiteral("None");
    case TestStepResponse: return QStringLiteral("Step Response");
    case TestValveSignature: return QStringLiteral("Valve Signature");
    case TestWave: return QStringLiteral("Wave");
    default: return QStringLiteral("Not Defined");
    }
}

// A second registration for the same type replaces the first.
void registerGraphTestSection(int32_t testType, GraphTestSection section) { sections()[testType] = std::move(section); }

void ScriviDatiTest(int32_t testType, QStringList &lines)
{
    if (testType < TestNone || testType > TestWave)
        return;
    // The blank after the key makes the number the second word, where LeggiSezioneTestRighe looks
    // for it.
    lines << kTestTypeKey + QLatin1Char(' ') + QString::number(testType);
    if (auto it = sections().find(testType); it != sections().end() && it->second.write)
        lines << it->second.write();
}

void CaricaDatiTest(int32_t testType, const QStringList &lines, int32_t &TestTypeFound)
{
    TestTypeFound = 0;
    for (const QString &l : lines) {
        if (l.startsWith(kTestTypeKey)) {
            const QString v = l.mid(kTestTypeKey.size()).trimmed();
            const double d = IsNumeric(v) ? tryVal(v).value_or(0) : 0;
            // The bound comes before the conversion so that the result fits 32 bits; the value is
            // not held to the known types, so 7 is returned as 7.
            TestTypeFound = std::abs(d) < 2e9 ? int32_t(CLng(d)) : 0;
            break;
        }
    }
    // Runs for the type asked for, even when the file names another.
    if (auto it = sections().find(testType); it != sections().end() && it->second.read)
        it->second.read(lines);
}

bool VerificaDatiTest(int32_t testType, const QStringList &lines, QString &reason, int32_t &line)
{
    reason.clear();
    line = 0;
    if (auto it = sections().find(testType); it != sections().end() && it->second.check)
        return it->second.check(lines, reason, line);
    return true;
}

int32_t LeggiSezioneTest(const QStringList &lines, int32_t ownType,
                         const std::function<void(const QString &line, const QStringList &words)> &onKeyLine)
{
    // Wrapped in the lambda, an empty function would pass the later test and throw when called.
    if (!onKeyLine)
        return LeggiSezioneTestRighe(lines, ownType, nullptr);
    return LeggiSezioneTestRighe(lines, ownType,
                                 [&onKeyLine](qsizetype, const QString &l, const QStringList &w) { onKeyLine(l, w); });
}

int32_t LeggiSezioneTestRighe(
    const QStringList &lines, int32_t ownType,
    const std::function<void(qsizetype index, const QString &line, const QStringList &words)> &onKeyLine)
{
    int32_t found = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (!l.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = DividiParole(l);
        if (l.startsWith(kTestTypeKey)) {
            // A number beyond any double names no type, as one beyond 16 bits.
            const std::optional<double> d = tryValWithDot(words.value(1));
            if (d && std::abs(*d) < 32767) {
                const int16_t t = CInt(*d);
                // After "#TESTTYPE= 2", a "#TESTTYPE= 9" leaves 2 in force.
                if (t >= TestNone && t <= TestWave)
                    found = t;
            }
            continue;
        }
        // As found starts at 0, an ownType of 0 also receives key lines standing before the first
        // type line.
        if (found == ownType && onKeyLine)
            onKeyLine(i, l, words);
    }
    return found;
}
