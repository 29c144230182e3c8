// A test file with fewer samples than a test needs (a single sample) opens
// with a message that says how many it holds and how many are needed, in
// each of the three test windows; a short run the program records on the
// HART modem link (a sample each 171.6 ms) opens as a loaded test, which
// Run offers to clear for a new run.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/graph_file_dialog.h"
#include "mainwin/run_state.h"
#include "test_support.h"
#include "valvetests/test_samples.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"
#include "valvetests/ui/test_window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <functional>

namespace {

// The three test windows and their test types.
struct TestWindowCase {
    const char *name;
    int32_t testType;
    std::function<TestWindow &()> window;
};
const TestWindowCase kTestWindows[] = {
    {"step response", TestStepResponse, []() -> TestWindow & { return form<FrmStepResponse>(); }},
    {"valve signature", TestValveSignature, []() -> TestWindow & { return form<FrmValveSignature>(); }},
    {"wave", TestWave, []() -> TestWindow & { return form<FrmTestFreq>(); }},
};

class ShortTestFile : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gTestAbilitati = true;
        QLocale::setDefault(QLocale::c());
        InstallTest();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        NmqzTest::TearDown();
    }

    // Saves a run of n samples (a slow ramp) as a file of the test type.
    QString saveRun(int32_t testType, int n)
    {
        FrmGraf &g = form<FrmGraf>();
        clsDataGraph *set = g.Grafico.CurveSet(0);
        set->Clear();
        set->TimeType(TimeContinuous);
        std::vector<int32_t> v(11, 0);
        for (int i = 0; i < n; ++i) {
            v[0] = 47;
            v[1] = 5000 + 10 * i;
            v[2] = 5000 + 10 * i;
            set->AddPoint(v);
        }
        const QString path = tempPath(QStringLiteral("run_%1_%2.txt").arg(testType).arg(n));
        graphFileHooks().chooseFile = [path](QFileDialog &) { return path; };
        EXPECT_TRUE(SalvaGrafico(g, testType));
        set->Clear();
        return path;
    }
};

TEST_F(ShortTestFile, EachTestWindowSaysHowManySamplesTheFileHoldsAndHowManyAreNeeded)
{
    for (const TestWindowCase &c : kTestWindows) {
        for (int n : {1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
            ScriptedMsgBox boxes;
            const QString path = saveRun(c.testType, n);
            TestWindow &w = c.window();
            w.InviaEvento(EvLoad);
            EXPECT_EQ(w.TestStatus(), Notstarted);
            ASSERT_TRUE(boxes.anyContains(QStringLiteral("samples"))) << c.name;
            const QString expected =
                QStringLiteral("The file holds %1 samples; at least 2 are needed to analyse a test").arg(n);
            bool found = false;
            for (const auto &call : boxes.calls())
                found = found || (call.text == expected && call.style == vbExclamation);
            EXPECT_TRUE(found) << qPrintable(boxes.calls().back().text);
            unloadAllForms();
            InstallTest();
        }
    }
}

// A loaded test says what was loaded in the window's log and in the tests
// log: the file's name and how many samples it holds, also a file too
// short to analyse.
TEST_F(ShortTestFile, EachTestWindowLogsTheFileItLoadedAndItsSamples)
{
    for (const TestWindowCase &c : kTestWindows) {
        for (int n : {150, 65}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
            ScriptedMsgBox boxes;
            const QString path = saveRun(c.testType, n);
            TestWindow &w = c.window();
            w.show();
            w.InviaEvento(EvLoad);
            const QString line = QStringLiteral("Test Loaded: %1 (%2 samples)").arg(QFileInfo(path).fileName()).arg(n);
            const auto holds = [&line](const QListWidget &list) {
                for (int i = 0; i < list.count(); ++i)
                    if (list.item(i)->text().endsWith(QStringLiteral(": ") + line))
                        return true;
                return false;
            };
            EXPECT_TRUE(holds(*w.ListEvents)) << "the window's log";
            EXPECT_TRUE(holds(*form<FrmTestLog>().ListEvents)) << "the tests log";
            w.hide();
            unloadAllForms();
            InstallTest();
        }
    }
}

// Runs as short as the modem link records them (73 samples of a step
// test, 87 of a wave test) and the shortest a test can be analysed on open
// in every test window as the loaded test they are.
TEST_F(ShortTestFile, ShortRunsTheProgramRecordsOpenInEachTestWindow)
{
    for (const TestWindowCase &c : kTestWindows) {
        for (int n : {73, 87, 2}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
            ScriptedMsgBox boxes;
            saveRun(c.testType, n);
            TestWindow &w = c.window();
            w.InviaEvento(EvLoad);
            EXPECT_EQ(w.TestStatus(), Loaded);
            EXPECT_FALSE(boxes.anyContains(QStringLiteral("samples")));
            EXPECT_EQ(form<FrmGraf>().Grafico.NumPunti(), n);
            unloadAllForms();
            InstallTest();
        }
    }
}

TEST_F(ShortTestFile, AShortSignatureOpensWithoutTheMessageAndReports)
{
    EXPECT_EQ(tooFewSamplesText(1),
              QStringLiteral("The file holds 1 samples; at least 2 are needed to analyse a test"));
    ScriptedMsgBox boxes;
    saveRun(TestValveSignature, 73);
    FrmValveSignature &w = form<FrmValveSignature>();
    w.InviaEvento(EvLoad);
    EXPECT_FALSE(boxes.anyContains(QStringLiteral("samples")));
    EXPECT_EQ(w.TestStatus(), Loaded);

    // Run on the loaded signature asks to clear it first (No keeps it), as
    // the other test windows do.
    boxes.clear();
    boxes.answer(vbNo);
    w.InviaEvento(EvStart);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
    EXPECT_EQ(w.TestStatus(), Loaded);

    // Its report is written and said so (kept under pictures/ for review).
    const QString rtf = picturePath(QStringLiteral("valve_signature_report.rtf"));
    QFile::remove(rtf);
    testWindowHooks().chooseReportFile = [rtf](QFileDialog &) { return rtf; };
    boxes.clear();
    w.InviaEvento(EvReport);
    EXPECT_TRUE(QFile::exists(rtf));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Report saved as ") + QDir::toNativeSeparators(rtf));
    EXPECT_EQ(boxes.calls()[0].style, vbInformation);
}

} // namespace
