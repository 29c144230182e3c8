// The three valve tests against the main window started on the in-process
// simulated positioner, with the device lost in every phase of each run:
// made silent, refusing every request, or restarted in service mode. A run
// never ends as a finished test; it ends aborted with the same words in its
// log and in an error box, no move goes to a restarted device, and the next
// Start asks for manual mode again.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "sim/sim_graph.h"
#include "support/test_window_fixture.h"
#include "test_support.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <functional>

namespace {

enum class LossFault { Silent, Refusing, Restarted };

const char *lossFaultName(LossFault f)
{
    switch (f) {
    case LossFault::Silent: return "silent";
    case LossFault::Refusing: return "refusing";
    case LossFault::Restarted: return "restarted in service";
    }
    return "";
}

QStringList logOf(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        const QString t = list.item(i)->text();
        out << t.mid(t.indexOf(QStringLiteral(": ")) + 2);
    }
    return out;
}

// One test window as the table drives it.
struct Prova {
    const char *name;
    int32_t tipo; // ApriTest
    std::function<TestWindow &()> window;
    std::function<void()> inputs;
    std::function<int32_t()> stato; // the sequencer's state
    QString okLine;
};

// A phase of a run: where the loss happens (the state reached, then ms
// more), whether only the test command (152) is hit by a silent or
// refusing device, and the words the run ends with for each of those two
// faults (a restarted device: its mode or its cold-start flag, whichever was seen first).
struct Phase {
    const char *test;
    const char *name;
    int32_t stato;
    double afterMs;
    bool onlyTestCommand;
    const char *silent;
    const char *refusing;
};

FrmStepResponse &step() { return form<FrmStepResponse>(); }
FrmTestFreq &wave() { return form<FrmTestFreq>(); }
FrmValveSignature &signature() { return form<FrmValveSignature>(); }

const Prova kTests[] = {
    {"step", 1, []() -> TestWindow & { return step(); },
     [] {
         // Start point 20 % for 3 s, then one step to 60 % for 3 s.
         ucGrid &g = *step().ucGrid1;
         step().InizializzaTabellaSteps();
         g.AddRow();
         step().FormattaTabellaSteps();
         const char *rows[2][3] = {{"20", "", "3"}, {"60", "0", "3"}};
         for (int r = 0; r < 2; ++r)
             for (int c = 0; c < 3; ++c)
                 g.setData(r + 1, c + 1, QString::fromLatin1(rows[r][c]));
         step().FormattaTabellaSteps();
     },
     [] { return int32_t(step().StatoSequenza()); }, QStringLiteral("Step Response Test OK")},
    {"wave", 3, []() -> TestWindow & { return wave(); },
     [] {
         // Offset 20 %, 2 Hz, 4 cycles (2 s), 3 s of starting delay.
         wave().TOffset->setText(QStringLiteral("20"));
         wave().TFreq->setText(QStringLiteral("2"));
         wave().TNrCicli->setText(QStringLiteral("4"));
         wave().TStartTime->setText(QStringLiteral("3"));
     },
     [] { return wave().m_Stato; }, QStringLiteral("Freq Test OK")},
    {"signature", 2, []() -> TestWindow & { return signature(); },
     [] {
         // 20 % to 80 % at 10 s/100 %: 3 s of travel each way.
         signature().TIStart->setText(QStringLiteral("20"));
         signature().TIEnd->setText(QStringLiteral("80"));
         signature().TVelLimit->setText(QStringLiteral("10"));
     },
     [] { return signature().Stato(); }, QStringLiteral("Valve Signature Test OK")},
};

constexpr const char *kMute = "Device not answering";
constexpr const char *kNoSamples = "No samples from the device";
constexpr const char *kTestCommand = "Test command not acknowledged";
constexpr const char *kStepCommand = "Step command not acknowledged";
constexpr const char *kTestRefused = "Test command refused by the device: response code 16: Test Aborted";
constexpr const char *kStepRefused = "Step command refused by the device: response code 16: Test Aborted";

const Phase kPhases[] = {
    // test, phase, state, then ms, 152 only, silent, refusing
    {"step", "way to the start", 1, 0, false, kMute, kMute},
    // The start point's 3 s end before the silence does: the recording
    // notices it.
    {"step", "settling", 2, 500, false, kNoSamples, kNoSamples},
    // The step command after it goes unanswered (its tries spent) or refused
    // before the samples' silence is long enough.
    {"step", "recording", 3, 500, false, kStepCommand, kStepRefused},
    {"step", "test command", 3, 1200, true, kStepCommand, kStepRefused},
    {"step", "last second", 4, 2400, false, kNoSamples, kNoSamples},
    {"wave", "way to the start", 1, 0, false, kMute, kMute},
    // The delay's 3 s end before the silence does: the wave command is
    // the first to go unanswered.
    {"wave", "start delay", 2, 500, false, kTestCommand, kTestRefused},
    {"wave", "test command", 2, 2700, true, kTestCommand, kTestRefused},
    {"wave", "recording", 3, 750, false, kNoSamples, kNoSamples},
    {"wave", "last second", 3, 1600, false, kNoSamples, kNoSamples},
    {"signature", "way to the start", 3, 0, false, kMute, kMute},
    {"signature", "waiting at the start", 5, 500, false, kMute, kMute},
    {"signature", "test command", 5, 4900, true, kTestCommand, kTestRefused},
    {"signature", "recording", 9, 0, false, kNoSamples, kNoSamples},
    {"signature", "return", 12, 0, false, kNoSamples, kNoSamples},
    {"signature", "final pause", 14, 0, false, kNoSamples, kNoSamples},
    {"signature", "last second", 14, 750, false, kNoSamples, kNoSamples},
};

class RunLoss : public TestWindowFixture {
protected:
    void TearDown() override
    {
        for (const Prova &t : kTests)
            t.window().Timer1->stop();
        TestWindowFixture::TearDown();
    }

    // The test clock for ms, the window's sequencer and the acquisition on it.
    void run(TestWindow &w, double ms)
    {
        runClock(w, [] { return false; }, ms);
    }
    // Moves sent since request index from: set-point writes and test
    // commands that start something (the wave's stop, frequency 0, is none).
    int movesSince(size_t from) const
    {
        int n = 0;
        for (size_t i = from; i < device->requests.size(); ++i) {
            const sim::SimRequest &r = device->requests[i];
            if (r.command == 130 && r.data.size() >= 2 && (r.data[0] << 8 | r.data[1]) == 129)
                ++n;
            else if (r.command == 152 && !(r.data.size() >= 2 && r.data[0] == 1 && r.data[1] == 0))
                ++n;
        }
        return n;
    }
};

TEST_F(RunLoss, EveryPhaseOfEveryTestEndsAbortedInWordsAndTheNextRunAsksForManualMode)
{
    now = 1000;
    start(sim::Family::QZ, 3);
    for (const Phase &p : kPhases) {
        const Prova &t = *std::find_if(std::begin(kTests), std::end(kTests),
                                       [&](const Prova &x) { return QLatin1String(x.name) == QLatin1String(p.test); });
        for (LossFault f : {LossFault::Silent, LossFault::Refusing, LossFault::Restarted}) {
            SCOPED_TRACE(std::string(t.name) + ", " + p.name + ", " + lossFaultName(f));
            device->valve.reset(50, now);
            ScriptedMsgBox boxes;
            boxes.setDefaultAnswer(vbYes);
            ApriTest(t.tipo);
            TestWindow &w = t.window();
            ASSERT_TRUE(w.isVisible());
            t.inputs();
            w.CmdStart->click();
            ASSERT_EQ(w.TestStatus(), Running);
            ASSERT_EQ(device->serviceMode(), kModoManuale);
            ASSERT_TRUE(runClock(
                w, [&] { return t.stato() == p.stato; }, 60000));
            run(w, p.afterMs);
            ASSERT_EQ(w.TestStatus(), Running) << "the run is still in the phase";
            ASSERT_EQ(t.stato(), p.stato);
            const size_t mark = device->requests.size();
            switch (f) {
            case LossFault::Silent:
                device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, p.onlyTestCommand ? 152 : -1, -1});
                break;
            case LossFault::Refusing:
                device->injectFault(sim::SimFault{sim::SimFault::Refused, 16, p.onlyTestCommand ? 152 : -1, -1});
                break;
            case LossFault::Restarted:
                device->setServiceMode(kModoInServizio);
                device->deviceStatus = 0x20; // cold start
                break;
            }
            ASSERT_TRUE(runClock(
                w, [&] { return w.TestStatus() != Running; }, 30000))
                << "the run ends";
            device->clearFaults();
            device->deviceStatus = 0;

            EXPECT_EQ(w.TestStatus(), Notstarted) << "never a finished test";
            EXPECT_EQ(gTipoTestInCorso, 0);
            EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
            const QStringList log = logOf(*w.ListEvents);
            EXPECT_FALSE(log.contains(t.okLine)) << log.join(QStringLiteral(" | ")).toStdString();
            // The words: in the log, and the same in an error box.
            QString words;
            for (const QString &l : log)
                if (words.isEmpty() && l.endsWith(QStringLiteral(": Test Aborted")))
                    words = l;
            if (f == LossFault::Restarted) // what the phase saw first: the mode its polling cycle read, or the flag
                EXPECT_TRUE(words == QStringLiteral("Device not in Manual Mode: Test Aborted") ||
                            words == QStringLiteral("Device restarted: it answered with the cold-start flag: Test Aborted"))
                    << words.toStdString();
            else
                EXPECT_TRUE(words.startsWith(QLatin1String(f == LossFault::Silent ? p.silent : p.refusing)))
                    << words.toStdString();
            bool boxed = false;
            for (const auto &c : boxes.calls())
                boxed = boxed || (c.text == words && c.style == vbCritical);
            EXPECT_TRUE(boxed) << words.toStdString();
            if (f == LossFault::Restarted)
                EXPECT_EQ(movesSince(mark), 0) << "no move to a device in another mode";

            // The next run asks for manual mode first.
            boxes.clear();
            w.CmdStart->click();
            ASSERT_FALSE(boxes.calls().empty());
            EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("System has to be in Manual Mode, put it?"));
            if (w.TestStatus() == Running)
                w.CmdReset->click();
            form<FrmGrafMng>().StopGrafico();
        }
    }
}

// A device whose answers already carry the cold-start flag when the run
// starts has not restarted during it: each test runs to its end as a
// finished test.
TEST_F(RunLoss, ColdStartFlagSetBeforeTheRunIsNoRestart)
{
    now = 1000;
    start(sim::Family::QZ, 3);
    for (const Prova &t : kTests) {
        SCOPED_TRACE(t.name);
        device->valve.reset(50, now);
        device->deviceStatus = 0x20; // cold start, from before the run
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        ApriTest(t.tipo);
        TestWindow &w = t.window();
        t.inputs();
        w.CmdStart->click();
        ASSERT_EQ(w.TestStatus(), Running);
        ASSERT_TRUE(runClock(
            w, [&] { return w.TestStatus() != Running; }, 60000));
        device->deviceStatus = 0;
        const QStringList log = logOf(*w.ListEvents);
        EXPECT_EQ(w.TestStatus(), Ended) << log.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(log.contains(t.okLine)) << log.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(gDispositivoPerso);
        // Back to a test not started, for the next window.
        w.CmdEsc->click();
        form<FrmGrafMng>().StopGrafico();
    }
}

} // namespace
