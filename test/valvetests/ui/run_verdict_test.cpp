// The end of every valve test judged by the recording it holds, on the
// paced HART modem and RS232 lines of the simulated positioner, with the
// faults a real line has in the middle of a run: the device away for 10 s
// and back, the device restarted, the loop cut for 10 s, one or two answers
// lost, an answer split in two, a test command refused or unheard, the
// device gone as a test command reaches it and back before the command goes
// again (the device is checked before any test command reaches it).
//
// The judge is what the simulated device did: its numbered samples (each
// carries its number and the device's tick when it was taken, sample_account.h)
// against the chart, and the requests it received. A run ends "OK" only when
// the chart holds every sample the device took from the first charted one to
// the last, each at the time the device took it; otherwise it ends aborted or
// "Test completed with N samples missing (...)", N the device's count of the
// samples the chart lacks, with the same N in its log and its notes (which
// the saved file and the report carry); a restarted device and a refused
// command end it aborted, and no test command goes out after a run's end,
// not even from a live graph started afterwards.
#include "common/ui/forms.h"
#include "common/util.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "sim/sim_graph.h"
#include "support/step_table.h"
#include "support/paced_valve_fixture.h"
#include "support/sample_account.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

enum class VerdictValveTest { Step, Wave, Signature };
enum class Fault {
    None,
    AwayAndBack, // the device silent for 10 s, then answering as before
    Restarted,   // silent for 10 s, then a fresh device (In Service, cold start, its own sample counter)
    RestartedQuietly, // the same without the cold-start flag and its sample counter
                      // going on where the old one's would be: only its service mode tells
    LoopCut,     // the requests do not reach the device for 10 s
    OneLost,     // one sample poll's answer lost
    TwoLost,     // two in a row
    Split,       // a sample poll's answer in two pieces, the rest 1.5 s late
    Refused,     // the device refuses the test command (response code 64)
    Unheard,     // the test command never reaches the device, once
    BackAtACommand, // the device goes away as the first test command reaches it
                    // (it neither takes nor answers it) and answers again once the
                    // link is lost, the command still to be sent
    FrozenAtAStep,  // the device freezes as a step command reaches it (which it
                    // does not take), for longer than the link's loss and less than
                    // a run waits for an acknowledgement: what comes meanwhile it
                    // answers as it wakes, one answer after the other
};

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::None: return "None";
    case Fault::AwayAndBack: return "AwayAndBack";
    case Fault::Restarted: return "Restarted";
    case Fault::RestartedQuietly: return "RestartedQuietly";
    case Fault::LoopCut: return "LoopCut";
    case Fault::OneLost: return "OneLost";
    case Fault::TwoLost: return "TwoLost";
    case Fault::Split: return "Split";
    case Fault::Refused: return "Refused";
    case Fault::Unheard: return "Unheard";
    case Fault::BackAtACommand: return "BackAtACommand";
    case Fault::FrozenAtAStep: return "FrozenAtAStep";
    }
    return "";
}

// What the run must end as, beyond "OK only over a whole recording".
enum class Expect {
    Ok,          // a whole recording and its OK line
    NotOk,       // aborted, or completed with samples missing
    Aborted,     // aborted in words
    Judged,      // whatever the recording says: OK when whole, else not
    Completed,   // not aborted: the run ends with what it recorded
};

struct Row {
    VerdictValveTest test;
    Fault fault;
    Expect expect;
};

struct Line {
    const char *name;
    bool modem;
};

// Test commands that start something (the wave's stop, frequency 0, is none).
int movingTestCommands(const sim::SimDevice &d, size_t from)
{
    int n = 0;
    for (size_t i = from; i < d.requests.size(); ++i) {
        const sim::SimRequest &r = d.requests[i];
        if (r.command == 152 && !(r.data.size() >= 2 && r.data[0] == 1 && r.data[1] == 0))
            ++n;
    }
    return n;
}

int testCommands(const sim::SimDevice &d, size_t from)
{
    int n = 0;
    for (size_t i = from; i < d.requests.size(); ++i)
        n += d.requests[i].command == 152;
    return n;
}

class RunVerdict : public PacedValveFixture, public ::testing::WithParamInterface<std::tuple<Line, Row>> {
protected:
    TestWindow &startTest(VerdictValveTest t)
    {
        switch (t) {
        case VerdictValveTest::Step:
            // Waits the analysis can use on either line.
            return startStep({{"20", "", "4"}, {"60", "0", "8"}, {"30", "0", "8"}, {"32", "0", "8"}});
        case VerdictValveTest::Wave: {
            FrmTestFreq &w = form<FrmTestFreq>();
            return startWith(w, {{w.TFreq, "0.5"}, {w.TNrCicli, "10"}, {w.TStartTime, "0"}});
        }
        case VerdictValveTest::Signature: {
            FrmValveSignature &w = form<FrmValveSignature>();
            return startWith(w, {{w.TIStart, "30"}, {w.TIEnd, "70"}, {w.TVelLimit, "20"}});
        }
        }
        throw std::logic_error("test");
    }
    // When the fault strikes: the recording is under way and the test's
    // command was taken (a refused or unheard command is armed at the start).
    bool recordingUnderWay(TestWindow &w, VerdictValveTest t)
    {
        const QStringList log = logMessages(*w.ListEvents);
        switch (t) {
        case VerdictValveTest::Step: return !log.filter(QStringLiteral("Moving to step 2")).isEmpty();
        case VerdictValveTest::Wave: return !log.filter(QStringLiteral("Wave Test Running")).isEmpty();
        case VerdictValveTest::Signature: return !log.filter(QStringLiteral("Waiting Actuator in Final")).isEmpty();
        }
        return false;
    }
    // A fresh positioner on the same line, In Service. Restarted: the
    // cold-start flag in its first answer, its clock and sample counter
    // from its own start. Quietly: no flag, and its clock and sampling
    // (rate, counter, numbers) going on as the old one's would.
    void restartPositioner(bool quietly)
    {
        const double t0 = quietly ? 0 : now;
        auto fresh = std::make_shared<sim::SimDevice>(device->family(), device->firmwareVersion());
        fresh->setClock([this, t0] { return now - t0; });
        fresh->valve.reset(device->actualPosition(), now - t0);
        fresh->setColdStart(!quietly);
        if (quietly)
            *fresh->graph = *device->graph;
        fresh->graph->numberedSamples = true;
        device = fresh;
        port->restartDevice(fresh);
    }
    bool runFor(TestWindow &w, double ms)
    {
        const double until = now + ms;
        return runTimers(
            w, [&] { return now >= until || w.TestStatus() != Running; }, ms + 1);
    }
};

TEST_P(RunVerdict, OkOnlyOverAWholeRecording)
{
    const auto [line, row] = GetParam();
    openOn(line.modem);
    device->graph->numberedSamples = true;
    if (row.fault == Fault::Refused)
        device->injectFault(sim::SimFault{sim::SimFault::Refused, 64, 152, 1});
    if (row.fault == Fault::Unheard)
        device->injectFault(sim::SimFault{sim::SimFault::Unheard, 0, 152, 1});
    const sim::SimDevice::Handler testCommand = device->handler(152);
    if (row.fault == Fault::BackAtACommand) {
        device->setHandler(152, [](sim::SimDevice &d, const sim::SimRequest &) {
            d.injectFault(sim::SimFault{sim::SimFault::Unheard, 0, -1, -1});
            return sim::SimAnswer{0, {}, true};
        });
    }
    // Frozen as the second step command reaches it: 6 s on the modem,
    // where a run waits 15 s for an acknowledgement; 2 s on RS232, where it
    // waits 3 s. The link is lost after 1.5 s.
    std::optional<double> frozenAt;
    bool heldAtBack = false; // the step command still to be acknowledged once the link is back
    const double frozenMs = line.modem ? 6000 : 2000;
    if (row.fault == Fault::FrozenAtAStep) {
        device->setHandler(152, [&frozenAt, frozenMs, testCommand](sim::SimDevice &d, const sim::SimRequest &r) {
            if (!frozenAt && d.graph->testCommands.size() == 1) {
                frozenAt = d.nowMs();
                d.freezeUntil(*frozenAt + frozenMs);
                return sim::SimAnswer{0, {}, true};
            }
            return testCommand(d, r);
        });
    }
    TestWindow &w = startTest(row.test);
    ASSERT_EQ(w.TestStatus(), Running) << qPrintable(logMessages(*w.ListEvents).join('|'));

    // The device answers again: from then on, its answers in order.
    size_t backMark = SIZE_MAX;
    if (row.fault == Fault::FrozenAtAStep) {
        FrmGrafMng &m = form<FrmGrafMng>();
        ASSERT_TRUE(runTimers(
            w, [&] { return frozenAt || w.TestStatus() != Running; }, 120000));
        ASSERT_TRUE(frozenAt) << qPrintable(logMessages(*w.ListEvents).join('|'));
        ASSERT_TRUE(runTimers(
            w, [&] { return now >= *frozenAt + frozenMs || w.TestStatus() != Running; }, frozenMs + 1000));
        ASSERT_EQ(w.TestStatus(), Running) << qPrintable(logMessages(*w.ListEvents).join('|'));
        ASSERT_GT(m.m_Acq.m_LinkLosses, 0) << "the device was silent longer than the link's loss";
        // Until its answers to what came while it was frozen (a try of
        // the command among them, sent before the loss was known) have
        // been taken and the link is back.
        ASSERT_TRUE(runTimers(
            w, [&] { return !m.m_Acq.m_bLinkLost || w.TestStatus() != Running; }, 10000));
        ASSERT_EQ(w.TestStatus(), Running) << qPrintable(logMessages(*w.ListEvents).join('|'));
        heldAtBack = m.m_Acq.m_bTestCmdReq;
        backMark = device->answersSent.size();
    }
    if (row.fault == Fault::BackAtACommand) {
        FrmGrafMng &m = form<FrmGrafMng>();
        ASSERT_TRUE(runTimers(
            w, [&] { return m.m_Acq.m_bLinkLost || w.TestStatus() != Running; }, 120000));
        ASSERT_EQ(w.TestStatus(), Running) << qPrintable(logMessages(*w.ListEvents).join('|'));
        ASSERT_TRUE(m.m_Acq.m_bTestCmdReq) << "the command is still to be sent";
        device->clearFaults();
        device->setHandler(152, testCommand);
        backMark = device->answersSent.size();
        // Until the device's first answer has been taken; the window's
        // next tick comes a whole tick later (the run goes on with its
        // tick counted from here).
        ASSERT_TRUE(runTimers(
            w, [&] { return !m.m_Acq.m_bLinkLost || w.TestStatus() != Running; }, 10000));
    }

    size_t restartMark = SIZE_MAX;
    size_t refusedMark = SIZE_MAX;
    if (row.fault != Fault::None && row.fault != Fault::Refused && row.fault != Fault::Unheard &&
        row.fault != Fault::BackAtACommand && row.fault != Fault::FrozenAtAStep) {
        ASSERT_TRUE(runTimers(
            w, [&] { return recordingUnderWay(w, row.test) || w.TestStatus() != Running; }, 120000));
        ASSERT_EQ(w.TestStatus(), Running) << qPrintable(logMessages(*w.ListEvents).join('|'));
        runFor(w, 1000);
        ASSERT_EQ(w.TestStatus(), Running);
        const int poll = GraphAcquisition::GraphPollCommand();
        switch (row.fault) {
        case Fault::AwayAndBack:
        case Fault::Restarted:
        case Fault::RestartedQuietly:
        case Fault::LoopCut:
            device->injectFault(
                sim::SimFault{row.fault == Fault::LoopCut ? sim::SimFault::Unheard : sim::SimFault::NoAnswer, 0, -1, -1});
            runFor(w, 10000);
            device->clearFaults();
            if (row.fault == Fault::Restarted || row.fault == Fault::RestartedQuietly) {
                restartPositioner(row.fault == Fault::RestartedQuietly);
                restartMark = 0;
            }
            break;
        case Fault::OneLost: device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, poll, 1}); break;
        case Fault::TwoLost: device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, poll, 2}); break;
        case Fault::Split: {
            sim::SimFault f{sim::SimFault::Split, 0, poll, 1};
            f.delayMs = 1500;
            device->injectFault(f);
            break;
        }
        default: break;
        }
    }
    ASSERT_TRUE(runTimers(
        w, [&] { return w.TestStatus() != Running; }, 300000));
    if (row.fault == Fault::Refused)
        refusedMark = 0;

    const QStringList log = logMessages(*w.ListEvents);
    const QString all = log.join('|');
    const FrmGrafMng &m = form<FrmGrafMng>();
    const double period = m.m_TimeInterval;
    // The samples the device took that the chart lacks, by their numbers;
    // where the device restarted its numbering, by the chart's time.
    const ChartAccount account = accountChart(form<FrmGraf>().Grafico, period);
    const long missing = account.missing + account.breakMissing;
    const bool okSaid = !log.filter(QRegularExpression(QStringLiteral("Test OK$"))).isEmpty();
    const bool aborted = !log.filter(QStringLiteral("Test Aborted")).isEmpty();
    const QStringList incomplete = log.filter(QStringLiteral("Test completed with "));
    SCOPED_TRACE(qPrintable(all));
    EXPECT_TRUE(account.faults.isEmpty()) << qPrintable(account.faults.join('|'));
    if (restartMark == SIZE_MAX) {
        // Every charted sample at the time the device took it: a hole in
        // the chart for each sample missing.
        QStringList at;
        for (size_t k = 1; k < account.samples.size(); ++k) {
            const auto &p = account.samples[k - 1], &q = account.samples[k];
            if (std::fabs(double(q.timeMs - p.timeMs) - double(q.tick - p.tick) * 15.6) > 1.5)
                at << QStringLiteral("%1@%2ms->%3@%4ms").arg(p.number).arg(p.timeMs).arg(q.number).arg(q.timeMs);
        }
        EXPECT_EQ(account.breaks, 0) << "samples charted at other times than the device took them: "
                                     << qPrintable(at.join(' '));
    }
    if (w.TestStatus() == Ended) {
        EXPECT_GT(account.samples.size(), 10u);
    }

    // "OK" only over a whole recording, and a whole one ends OK.
    EXPECT_EQ(okSaid, w.TestStatus() == Ended && missing == 0) << missing << " samples missing";
    if (w.TestStatus() == Ended && missing > 0) {
        ASSERT_EQ(incomplete.size(), 1);
        const QString count = QStringLiteral("Test completed with %1 sample%2 missing (")
                                  .arg(missing)
                                  .arg(missing == 1 ? QString() : QStringLiteral("s"));
        EXPECT_TRUE(incomplete[0].startsWith(count)) << qPrintable(incomplete[0]) << " | " << qPrintable(count);
        // The notes carry it into the saved file and the report.
        EXPECT_TRUE(w.TTestDescription->toPlainText().contains(incomplete[0]));
        EXPECT_TRUE(form<FrmGraf>().m_Description.contains(incomplete[0]));
    }
    switch (row.expect) {
    case Expect::Ok:
        EXPECT_TRUE(okSaid);
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
        EXPECT_TRUE(log.filter(QStringLiteral("Communication Lost")).isEmpty());
        break;
    case Expect::NotOk: EXPECT_FALSE(okSaid); break;
    case Expect::Aborted:
        EXPECT_TRUE(aborted);
        EXPECT_NE(w.TestStatus(), Ended);
        break;
    case Expect::Judged: break;
    case Expect::Completed:
        EXPECT_EQ(w.TestStatus(), Ended);
        EXPECT_FALSE(aborted);
        break;
    }
    if (backMark != SIZE_MAX) {
        // Once back, the device was checked (its service mode read)
        // before any test command reached it.
        size_t firstRead = SIZE_MAX, firstCommand = SIZE_MAX;
        for (size_t i = backMark; i < device->answersSent.size(); ++i) {
            const uint8_t c = device->answersSent[i].command;
            if (c == 133 && firstRead == SIZE_MAX)
                firstRead = i;
            if (c == 152 && firstCommand == SIZE_MAX)
                firstCommand = i;
        }
        if (firstCommand != SIZE_MAX)
            EXPECT_LT(firstRead, firstCommand) << "a test command before the device was checked";
        if (row.fault == Fault::FrozenAtAStep && heldAtBack) {
            // The command held goes out at its next turn once the device
            // is checked: after at most one poll.
            ASSERT_NE(firstCommand, SIZE_MAX) << "the step command held never went out again";
            int polls = 0;
            for (size_t i = firstRead; i < firstCommand; ++i)
                polls += device->answersSent[i].command == GraphAcquisition::GraphPollCommand();
            EXPECT_LE(polls, 1) << "polls between the check and the command held";
        }
    }
    if (restartMark != SIZE_MAX) {
        // The fresh device got no test command that moves the valve.
        EXPECT_EQ(movingTestCommands(*device, restartMark), 0);
    }
    if (refusedMark != SIZE_MAX) {
        // Refused once: never sent again, and the words name the answer.
        EXPECT_EQ(testCommands(*device, 0) - (row.test == VerdictValveTest::Wave ? 1 : 0), 1)
            << "the refused command went out again";
        EXPECT_FALSE(log.filter(QStringLiteral("refused by the device: response code 64 (Command Not Implemented)"))
                         .isEmpty());
    }

    // Nothing of the run's commands outlives it: a live graph started now
    // sends no test command.
    const size_t after = device->requests.size();
    FrmGrafMng &mng = form<FrmGrafMng>();
    mng.StartGrafico(true);
    runTimers(
        w, [&] { return false; }, 4000);
    mng.StopGrafico();
    EXPECT_EQ(testCommands(*device, after), 0);
}

const Line kLines[] = {{"Modem", true}, {"RS232", false}};

const Row kRows[] = {
    {VerdictValveTest::Step, Fault::None, Expect::Ok},
    {VerdictValveTest::Wave, Fault::None, Expect::Ok},
    {VerdictValveTest::Signature, Fault::None, Expect::Ok},
    {VerdictValveTest::Step, Fault::AwayAndBack, Expect::NotOk},
    {VerdictValveTest::Wave, Fault::AwayAndBack, Expect::NotOk},
    {VerdictValveTest::Signature, Fault::AwayAndBack, Expect::NotOk},
    {VerdictValveTest::Step, Fault::Restarted, Expect::Aborted},
    {VerdictValveTest::Wave, Fault::Restarted, Expect::Aborted},
    {VerdictValveTest::Signature, Fault::Restarted, Expect::Aborted},
    {VerdictValveTest::Step, Fault::RestartedQuietly, Expect::Aborted},
    {VerdictValveTest::Wave, Fault::RestartedQuietly, Expect::Aborted},
    {VerdictValveTest::Signature, Fault::RestartedQuietly, Expect::Aborted},
    {VerdictValveTest::Step, Fault::LoopCut, Expect::NotOk},
    {VerdictValveTest::Wave, Fault::LoopCut, Expect::NotOk},
    {VerdictValveTest::Signature, Fault::LoopCut, Expect::NotOk},
    {VerdictValveTest::Step, Fault::OneLost, Expect::Judged},
    {VerdictValveTest::Wave, Fault::OneLost, Expect::Judged},
    {VerdictValveTest::Signature, Fault::OneLost, Expect::Judged},
    {VerdictValveTest::Step, Fault::TwoLost, Expect::Judged},
    {VerdictValveTest::Wave, Fault::TwoLost, Expect::Judged},
    {VerdictValveTest::Signature, Fault::TwoLost, Expect::Judged},
    {VerdictValveTest::Step, Fault::Split, Expect::Judged},
    {VerdictValveTest::Wave, Fault::Split, Expect::Judged},
    {VerdictValveTest::Signature, Fault::Split, Expect::Judged},
    {VerdictValveTest::Step, Fault::Refused, Expect::Aborted},
    {VerdictValveTest::Wave, Fault::Refused, Expect::Aborted},
    {VerdictValveTest::Signature, Fault::Refused, Expect::Aborted},
    {VerdictValveTest::Step, Fault::Unheard, Expect::Judged},
    {VerdictValveTest::Wave, Fault::Unheard, Expect::Judged},
    {VerdictValveTest::Signature, Fault::Unheard, Expect::Judged},
    {VerdictValveTest::Step, Fault::BackAtACommand, Expect::Judged},
    {VerdictValveTest::Wave, Fault::BackAtACommand, Expect::Judged},
    {VerdictValveTest::Signature, Fault::BackAtACommand, Expect::Judged},
    {VerdictValveTest::Step, Fault::FrozenAtAStep, Expect::Completed},
};

std::string rowName(const ::testing::TestParamInfo<std::tuple<Line, Row>> &info)
{
    const char *tests[] = {"Step", "Wave", "Signature"};
    const Row &r = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + tests[int(r.test)] + faultName(r.fault);
}

INSTANTIATE_TEST_SUITE_P(Faults, RunVerdict, ::testing::Combine(::testing::ValuesIn(kLines), ::testing::ValuesIn(kRows)),
                         rowName);

} // namespace
