// The valve tests run against the simulated positioner on a paced line, the
// HART modem and the direct RS232 link, with every exchange spending its
// time on the line on the test clock: the recordings lose no sample at a
// command, the step plateaus keep their times, the step analysis has
// figures for every step; and a device that loses an answer or two in any
// phase of a run is never called lost.
#include "common/util.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "support/step_table.h"
#include "support/paced_valve_fixture.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// The recorded samples: time and requested position.
std::vector<std::pair<double, int32_t>> recorded()
{
    std::vector<std::pair<double, int32_t>> out;
    std::vector<int32_t> v;
    uint8_t colour = 0;
    clsGraph &g = form<FrmGraf>().Grafico;
    for (bool first = true; g.GetNextPoint(first, v, colour, 0); first = false)
        out.emplace_back(v[0], v[2]);
    return out;
}

// The longest step between two recorded samples.
double longestStep()
{
    const auto s = recorded();
    double longest = 0;
    for (size_t k = 1; k < s.size(); ++k)
        longest = std::max(longest, s[k].first - s[k - 1].first);
    return longest;
}

enum class PacedValveTest { Step, Wave, Signature };

struct LineRow {
    const char *name;
    bool modem;
};

class PacedLineCase : public PacedValveFixture {
protected:
    // Starts the test (manual mode answered Yes) and returns its window.
    TestWindow &startTest(PacedValveTest t)
    {
        switch (t) {
        case PacedValveTest::Step:
            // The start point where the valve is (recorded for 2 s), then
            // 20, 40, 60 and 80 %.
            return startStep({{"50", "", "3"}, {"20", "0", "6"}, {"40", "0", "6"}, {"60", "0", "6"}, {"80", "0", "6"}});
        case PacedValveTest::Wave: {
            FrmTestFreq &w = form<FrmTestFreq>();
            return startWith(w, {{w.TFreq, "1"}, {w.TNrCicli, "5"}, {w.TStartTime, "0"}});
        }
        case PacedValveTest::Signature: {
            FrmValveSignature &w = form<FrmValveSignature>();
            return startWith(w, {{w.TIStart, "40"}, {w.TIEnd, "60"}, {w.TVelLimit, "4.0"}});
        }
        }
        throw std::logic_error("test");
    }
    bool runToEnd(TestWindow &w)
    {
        return runTimers(
            w, [&w] { return w.TestStatus() != Running; }, 300000);
    }
};

// ------------------------------------------------ no sample lost at a command

class PacedRecording : public PacedLineCase, public ::testing::WithParamInterface<std::tuple<LineRow, PacedValveTest>> {};

TEST_P(PacedRecording, NoSampleLostAtACommand)
{
    const auto [line, test] = GetParam();
    openOn(line.modem);
    TestWindow &w = startTest(test);
    ASSERT_EQ(w.TestStatus(), Running) << qPrintable(boxes->calls().empty() ? QString() : boxes->calls()[0].text);
    ASSERT_TRUE(runToEnd(w));
    ASSERT_EQ(w.TestStatus(), Ended) << qPrintable(logMessages(*w.ListEvents).join('|'));
    const FrmGrafMng &m = form<FrmGrafMng>();
    const double dt = m.m_TimeInterval;
    EXPECT_GT(recorded().size(), 10u);
    EXPECT_LE(longestStep(), 1.5 * dt) << "sample period " << dt;
    EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
    const QStringList log = logMessages(*w.ListEvents);
    EXPECT_TRUE(log.filter(QStringLiteral("Samples will be lost")).isEmpty()) << qPrintable(log.join('|'));
}

const auto kLineRows = ::testing::Values(LineRow{"modem", true}, LineRow{"RS232", false});

std::string recordingName(const ::testing::TestParamInfo<std::tuple<LineRow, PacedValveTest>> &info)
{
    const char *names[] = {"Step", "Wave", "Signature"};
    return std::string(std::get<0>(info.param).name) + names[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Lines, PacedRecording,
                         ::testing::Combine(kLineRows, ::testing::Values(PacedValveTest::Step, PacedValveTest::Wave, PacedValveTest::Signature)),
                         recordingName);

// The step run's timing on each line: the acquisition records at a period
// whose 7 samples hold a poll and a step command on the wire (as the paced
// line spends them) with room to spare, and the log says which period and
// why. On the modem that is longer than the rate box's 171.6 ms.
struct StepTiming {
    LineRow line;
    bool longerThanBox; // the period is raised above the rate box's
};

const StepTiming kStepTimings[] = {
    {{"modem", true}, true},
    {{"RS232", false}, false},
};

// The step run on either line: the analysis has figures for every step, and
// each plateau lasts its time within one sample period. The acquisition
// holds the line before each step command so that the command goes at its
// planned time: both ends of a plateau are then a command's arrival, its
// time on the line cancels out, and what is left is a sample at either end.
// A command sent at the first free turn instead comes early by up to a poll
// turn, more than a sample on either line. The last plateau ends with the
// recording: the samples the device took after the block last polled
// before the run's end are not fetched, so it may come short by up to a
// block (7 samples).
class PacedStep : public PacedLineCase, public ::testing::WithParamInterface<StepTiming> {};

TEST_P(PacedStep, PlateausOnTimeAndFiguresForEveryStep)
{
    const StepTiming timing = GetParam();
    const LineRow line = timing.line;
    openOn(line.modem);
    FrmStepResponse &w = static_cast<FrmStepResponse &>(startTest(PacedValveTest::Step));
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(runToEnd(w));
    ASSERT_EQ(w.TestStatus(), Ended) << qPrintable(logMessages(*w.ListEvents).join('|'));
    const FrmGrafMng &m = form<FrmGrafMng>();
    const double dt = m.m_TimeInterval;
    // A poll (18 bytes and a 90-byte block) and a step command (21 bytes
    // and a 16-byte acknowledgement) on the paced line, each with its turn.
    const double lineMs = port->pace.bytesMs(18 + 90) + port->pace.bytesMs(21 + 16) + 2 * port->pace.turnaroundMs;
    EXPECT_GE(7 * dt, lineMs * 1.2) << "room to spare on the line";

    const QStringList log = logMessages(*w.ListEvents);
    const QStringList period = log.filter(QStringLiteral("Sample period "));
    ASSERT_EQ(period.size(), 1) << qPrintable(log.join('|'));
    const QString periodText = QString::number(dt, 'f', 1) + QStringLiteral(" ms");
    EXPECT_TRUE(period[0].startsWith(QStringLiteral("Sample period ") + periodText)) << qPrintable(period[0]);
    EXPECT_EQ(period[0].contains(QStringLiteral(" instead of 171.6 ms: the device keeps 7 samples")) ||
                  period[0].contains(QStringLiteral(" instead of 31.2 ms: the device keeps 7 samples")),
              timing.longerThanBox)
        << qPrintable(period[0]);

    // Plateaus by the recorded requested position.
    std::vector<double> changes;
    int32_t last = INT32_MIN;
    const auto samples = recorded();
    for (const auto &[t, req] : samples) {
        if (req != last)
            changes.push_back(t);
        last = req;
    }
    ASSERT_EQ(changes.size(), 5u) << "the start point and four steps";
    changes.push_back(samples.back().first);
    const double commandMs = port->pace.bytesMs(21 + 16) + port->pace.turnaroundMs;
    const double expected[] = {2000, 6000, 6000, 6000, 6000};
    for (size_t k = 0; k + 1 < changes.size(); ++k) {
        SCOPED_TRACE(k);
        const bool lastPlateau = k + 2 == changes.size();
        const double slack = lastPlateau ? dt + commandMs + 6 * dt : dt;
        EXPECT_NEAR(changes[k + 1] - changes[k], expected[k], slack);
        std::printf("[ %s plateau %zu: %.1f ms for %.0f ]\n", line.name, k, changes[k + 1] - changes[k], expected[k]);
    }

    ASSERT_EQ(w.ucGrid2->Rows(), 4);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const RisultatoStep &r = w.RisultatiStep[size_t(i)];
        EXPECT_TRUE(r.RStepFound);
        EXPECT_GT(r.TStep, 0);
        for (int c = 0; c < w.ucGrid2->Cols(); ++c)
            EXPECT_FALSE(w.ucGrid2->data(i, c).trimmed().startsWith(QStringLiteral("--"))) << "column " << c;
    }
    EXPECT_TRUE(log.filter(QStringLiteral("figures")).isEmpty()) << qPrintable(log.join('|'));
}

INSTANTIATE_TEST_SUITE_P(Lines, PacedStep, ::testing::ValuesIn(kStepTimings),
                         [](const auto &info) { return std::string(info.param.line.name); });

// The wait the step window names on the modem holds for every run there:
// a table set to it is not questioned and has every step's figures, run
// after run, with a device that answers at once and with one so slow to
// turn the line round that the plan takes its longest period.
TEST_F(PacedLineCase, AModemTableAtTheWaitNamedKeepsItsFiguresInEveryRun)
{
    openOn(true);
    // The wait named for a table of 5 s waits, answered No.
    boxes->setDefaultAnswer(vbNo);
    FrmStepResponse &first = startStep({{"50", "", "3"}, {"20", "0", "5"}, {"40", "0", "5"}});
    ASSERT_EQ(first.TestStatus(), Notstarted);
    ASSERT_EQ(boxes->calls().size(), 1u);
    const QRegularExpression named(QStringLiteral("needs a wait of at least ([0-9.]+) s"));
    const QRegularExpressionMatch m = named.match(boxes->calls()[0].text);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(boxes->calls()[0].text);
    const QByteArray waitText = m.captured(1).toLatin1();
    const char *wait = waitText.constData();
    EXPECT_EQ(waitText, QByteArray("8.6"));
    boxes->setDefaultAnswer(vbYes);
    for (int turnaroundMs : {30, 200, 30}) {
        SCOPED_TRACE(turnaroundMs);
        port->pace = sim::WirePace{1200, turnaroundMs};
        const size_t asked = boxes->calls().size();
        FrmStepResponse &w =
            startStep({{"50", "", "3"}, {"20", "0", wait}, {"40", "0", wait}, {"60", "0", wait}, {"80", "0", wait}});
        ASSERT_EQ(w.TestStatus(), Running);
        for (size_t k = asked; k < boxes->calls().size(); ++k)
            EXPECT_FALSE(boxes->calls()[k].text.contains(QStringLiteral("needs a wait")))
                << qPrintable(boxes->calls()[k].text);
        ASSERT_TRUE(runToEnd(w));
        ASSERT_EQ(w.TestStatus(), Ended) << qPrintable(logMessages(*w.ListEvents).join('|'));
        const QStringList log = logMessages(*w.ListEvents);
        EXPECT_TRUE(log.filter(QStringLiteral("figures")).isEmpty()) << qPrintable(log.join('|'));
        ASSERT_EQ(w.ucGrid2->Rows(), 4);
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(w.RisultatiStep[size_t(i)].RStepFound);
            for (int c = 0; c < w.ucGrid2->Cols(); ++c)
                EXPECT_FALSE(w.ucGrid2->data(i, c).trimmed().startsWith(QStringLiteral("--"))) << "column " << c;
        }
        std::printf("[ turnaround %d ms: sample period %.1f ms ]\n", turnaroundMs, form<FrmGrafMng>().m_TimeInterval);
    }
}

// ------------------------------------------------ a live device is never lost

// Where in a run the answers are lost: the fault is armed before the start
// (a command of the run's own) or once the run reaches a state.
struct Loss {
    const char *name;
    PacedValveTest test;
    int command;                                 // the answers of this command; -1 any
    std::function<bool(TestWindow &)> armWhen;   // empty: before the start
};

bool stepState(TestWindow &w, SequencerState s) { return static_cast<FrmStepResponse &>(w).StatoSequenza() == s; }

const Loss kLosses[] = {
    {"StepStartPointWrite", PacedValveTest::Step, 130, {}},
    {"StepPollingAtTheStartPoint", PacedValveTest::Step, -1, [](TestWindow &w) { return stepState(w, Settling); }},
    {"StepSamplePolls", PacedValveTest::Step, 200, [](TestWindow &w) { return stepState(w, Stepping); }},
    {"StepCommand", PacedValveTest::Step, 152, {}},
    {"WaveCommand", PacedValveTest::Wave, 152, {}},
    {"WaveSamplePolls", PacedValveTest::Wave, 200,
     [](TestWindow &w) { return static_cast<FrmTestFreq &>(w).m_Stato == 3 && form<FrmGrafMng>().TestCommandOk(); }},
    {"SignatureCommand", PacedValveTest::Signature, 152, {}},
    {"SignatureSetPointWrite", PacedValveTest::Signature, 130,
     [](TestWindow &w) { return static_cast<FrmValveSignature &>(w).Stato() == 6; }},
    {"SignatureSamplePolls", PacedValveTest::Signature, 200,
     [](TestWindow &w) { return static_cast<FrmValveSignature &>(w).Stato() == 9; }},
};

class LostAnswers : public PacedLineCase,
                    public ::testing::WithParamInterface<std::tuple<Loss, sim::SimFault::Kind, int>> {};

// On the paced modem, one or two answers lost (the device silent, or the
// request never heard) in each phase of each test: the run ends well.
TEST_P(LostAnswers, RunOnTheModemEndsWell)
{
    const auto [loss, kind, count] = GetParam();
    openOn(true);
    const sim::SimFault fault{kind, 0, loss.command, count};
    if (!loss.armWhen)
        device->injectFault(fault);
    TestWindow &w = startTest(loss.test);
    ASSERT_EQ(w.TestStatus(), Running);
    if (loss.armWhen) {
        ASSERT_TRUE(runTimers(
            w, [&] { return loss.armWhen(w) || w.TestStatus() != Running; }, 120000));
        device->injectFault(fault);
    }
    ASSERT_TRUE(runToEnd(w));
    const QStringList log = logMessages(*w.ListEvents);
    EXPECT_EQ(w.TestStatus(), Ended) << qPrintable(log.join('|'));
    EXPECT_TRUE(log.filter(QStringLiteral("Test Aborted")).isEmpty()) << qPrintable(log.join('|'));
    for (const auto &call : boxes->calls())
        EXPECT_FALSE(call.text.contains(QStringLiteral("Aborted"))) << qPrintable(call.text);
}

std::string lossName(const ::testing::TestParamInfo<std::tuple<Loss, sim::SimFault::Kind, int>> &info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == sim::SimFault::NoAnswer ? "NoAnswer" : "Unheard") +
           std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Phases, LostAnswers,
                         ::testing::Combine(::testing::ValuesIn(kLosses),
                                            ::testing::Values(sim::SimFault::NoAnswer, sim::SimFault::Unheard),
                                            ::testing::Values(1, 2)),
                         lossName);

} // namespace
