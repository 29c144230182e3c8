// The valve test windows' sections of the graph data file, off screen: the
// input is the bytes of a graph data file. Each test window (valve
// signature, wave, step response) reads its lines through its own reader,
// and the graph file reader reads them for each test type, handing them to
// the window through the section registry.
//
// What holds: nothing raises out of a reader; a window whose section the
// lines do not hold keeps its section (the step window reads its section
// whole, so a file that is not a step test changes nothing); a file the
// graph file reader refuses changes no window; a file it loads as a test
// is one the window's reader also reads as that test; and a section a
// window loaded, written again, reads back to the same lines (the step
// table's start row that a file skipped reads back as zeros once).
#include "fuzz_support.h"

#include "common/cp1252.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "graphs/graph_data_file.h"
#include "graphs/graph_test_sections.h"
#include "mainwin/run_state.h"
#include "params/text_helpers.h"
#include "valvetests/step_section.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <QRegularExpression>
#include <cmath>
#include <exception>

namespace {

struct Window {
    int32_t type;
    TestWindow *window;
};
std::vector<Window> windows;

// Runs a reader; an exception that leaves it stops the run.
template <typename F>
void noRaise(const char *what, F &&read)
{
    try {
        read();
    } catch (const VbError &e) {
        std::fprintf(stderr, "%s raised error %d: %s\n", what, int(e.number), qPrintable(e.description));
        FUZZ_CHECK(!"a reader raised");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s raised: %s\n", what, e.what());
        FUZZ_CHECK(!"a reader raised");
    }
}

// Whether a window's section is as expected; when not, both are shown.
bool same(const QStringList &section, const QStringList &expected)
{
    if (section == expected)
        return true;
    std::fprintf(stderr, "section:\n  %s\nexpected:\n  %s\n", qPrintable(section.join(QStringLiteral("\n  "))),
                 qPrintable(expected.join(QStringLiteral("\n  "))));
    return false;
}

QString typeLine(int32_t type) { return QStringLiteral("#TESTTYPE= ") + QString::number(type); }

// The step table's start row that a file skipped is shown empty and
// written as "--" cells, which read back as zeros (the step section's
// rule): twice is once with that row's empty cells read as zeros.
bool skippedStartRowReadAsZeros(const QStringList &once, const QStringList &twice)
{
    if (once.size() != twice.size())
        return false;
    for (qsizetype i = 0; i < once.size(); ++i) {
        if (once[i] == twice[i])
            continue;
        if (!once[i].startsWith(QStringLiteral("#STEP= 0 ")))
            return false;
        const QStringList a = once[i].split(QLatin1Char(' ')), b = twice[i].split(QLatin1Char(' '));
        if (a.size() != b.size())
            return false;
        for (qsizetype k = 0; k < a.size(); ++k)
            if (a[k] != b[k] && !(a[k] == QStringLiteral("--") && (b[k] == QStringLiteral("0.00") || b[k] == QStringLiteral("0,00"))))
                return false;
    }
    return true;
}

// The wave window's inputs read back in their field format: the same keys
// in the same order, each value the same text or a number in the field's
// format ("03" read back as "3.0", an offset of "0.5" or ",50" as "1"). Its fields
// hold what a file of another test type gave them as it stood, and are
// checked and formatted when a file of its own is read; read back again,
// they stay (the round trip checks that).
bool sameWaveInputs(const QStringList &once, const QStringList &twice)
{
    if (once.size() != twice.size())
        return false;
    for (qsizetype i = 0; i < once.size(); ++i) {
        if (once[i] == twice[i])
            continue;
        const qsizetype a = once[i].indexOf(u'='), b = twice[i].indexOf(u'=');
        if (a < 0 || a != b || once[i].left(a) != twice[i].left(b))
            return false;
        // Numbers as the fields read them (",50" is 0.50).
        const QString textA = once[i].mid(a + 1).trimmed(), textB = twice[i].mid(b + 1).trimmed();
        if (!IsNumeroPunto(textA) || !IsNumeroPunto(textB) || std::abs(ValPunto(textA) - ValPunto(textB)) > 0.5)
            return false;
    }
    return true;
}

// A window's section written as once read back as twice: the same lines,
// for the step window the skipped start row read as zeros, for the wave
// window its inputs in their field format.
bool readBackAsWritten(const Window &w, const QStringList &once, const QStringList &twice)
{
    if (w.type == TestStepResponse && twice != once && skippedStartRowReadAsZeros(once, twice))
        return true;
    if (w.type == TestWave && twice != once && sameWaveInputs(once, twice))
        return true;
    return same(twice, once);
}

// The window's section written and read back gives the same lines (after
// the step window's start row is read as zeros once).
void roundTrip(const Window &w)
{
    auto readBack = [&w](const QStringList &section) {
        noRaise("reading a written section", [&] { w.window->CaricaDatiTest(QStringList{typeLine(w.type)} + section); });
        return w.window->ScriviDatiTest();
    };
    const QStringList once = w.window->ScriviDatiTest();
    const QStringList twice = readBack(once);
    FUZZ_CHECK(readBackAsWritten(w, once, twice));
    if (twice != once)
        FUZZ_CHECK(same(readBack(twice), twice));
}

// The test type the window's reader finds in the lines.
int32_t sectionType(const Window &w, const QStringList &lines)
{
    if (w.type == TestStepResponse) {
        StepSection s;
        parseStepSection(lines, s);
        return s.testTypeFound;
    }
    return LeggiSezioneTest(lines, w.type, nullptr);
}

// Whether the lines hold anything of the window's section: for the step
// window a step test, for the others a key line read while the type is the
// window's, or a file of the window's own test: the wave window checks the
// inputs of its own file even when the file holds none of its keys, which
// writes them back in their field format ("03" becomes "3.0").
bool holdsSection(const Window &w, const QStringList &lines)
{
    if (w.type == TestStepResponse) {
        StepSection s;
        return parseStepSection(lines, s);
    }
    bool any = false;
    const int32_t found = LeggiSezioneTest(lines, w.type, [&any](const QString &, const QStringList &) { any = true; });
    return any || (w.type == TestWave && found == TestWave);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(fuzz::appArgc(*argc), *argv);
    (void)app;
    fuzz::usePrivateFolders();
    // As at start-up: the windows register their sections.
    InstallTest();
    gTestAbilitati = true;
    windows = {{TestValveSignature, &form<FrmValveSignature>()},
               {TestWave, &form<FrmTestFreq>()},
               {TestStepResponse, &form<FrmStepResponse>()}};
    // The step window as after loading a test (a new window has no table
    // to write).
    form<FrmStepResponse>().CaricaDatiTest({QStringLiteral("#TESTTYPE= 1"), QStringLiteral("#STEP= 0 0 0 0")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Decoded as the graph file reader decodes a file.
    const QString text = fromCp1252(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));

    // Each window's own reader.
    for (const Window &w : windows) {
        const QStringList before = w.window->ScriviDatiTest();
        noRaise("the window's reader", [&] { w.window->CaricaDatiTest(lines); });
        if (!holdsSection(w, lines))
            FUZZ_CHECK(same(w.window->ScriviDatiTest(), before));
        // A file of the window's test (a window reads keys while the type
        // is its own, but checks and formats them only for its own file,
        // the only file the graph file reader hands it).
        if (sectionType(w, lines) == w.type)
            roundTrip(w);
    }

    // The graph file reader for each test type, through the registry.
    int32_t found = 0;
    noRaise("the registry", [&] { CaricaDatiTest(TestNone, lines, found); });
    for (const Window &w : windows) {
        const QStringList before = w.window->ScriviDatiTest();
        GraphFileData d;
        GraphFileLoadError err;
        bool loaded = false;
        noRaise("the graph file reader", [&] { loaded = parseGraphFile(lines, w.type, d, err); });
        if (!loaded) {
            FUZZ_CHECK(err.kind != GraphFileLoadError::None && !err.message.isEmpty());
            FUZZ_CHECK(same(w.window->ScriviDatiTest(), before));
            continue;
        }
        if (d.idFormat == 0) {
            // A probe values file loads in every window with no test section.
            FUZZ_CHECK(same(w.window->ScriviDatiTest(), before));
            continue;
        }
        // The window read the file as a test of its own type.
        if (d.testType != w.type || sectionType(w, lines) != w.type)
            std::fprintf(stderr, "loaded as type %d: the file says %d, the window's reader %d\n", int(w.type),
                         int(d.testType), int(sectionType(w, lines)));
        FUZZ_CHECK(d.testType == w.type && sectionType(w, lines) == w.type);
        // The file written again holds the window's section and loads as
        // the same test with the same section.
        const QStringList shown = w.window->ScriviDatiTest();
        const QStringList again = graphFileLines(d, w.type);
        const qsizetype at = again.indexOf(typeLine(w.type));
        FUZZ_CHECK(at >= 0 && same(again.mid(at + 1, shown.size()), shown));
        GraphFileData d2;
        noRaise("the graph file reader", [&] { loaded = parseGraphFile(again, w.type, d2, err); });
        FUZZ_CHECK(loaded && d2.testType == w.type);
        FUZZ_CHECK(readBackAsWritten(w, shown, w.window->ScriviDatiTest()));
    }
    // What a load adds to the tests log and the events it posts go, so that
    // one input leaves as much memory in use as it found.
    form<FrmTestLog>().ListEvents->clear();
    QCoreApplication::processEvents();
    fuzz::endInput();
    return 0;
}
