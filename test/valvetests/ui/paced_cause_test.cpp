// What a step run on the paced HART modem says of its lost samples, on the
// test clock: the cause comes from what happened on the line, and the
// message log and the run's verdict name the same one; and a device that
// restarted in manual mode is said to have restarted, by its counter.
#include "common/msg_box_mng.h"
#include "graphs/ui/frm_graf_mng.h"
#include "support/paced_valve_fixture.h"
#include "support/string_printer.h"
#include "support/step_table.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kLate = QStringLiteral("the device's buffer ran over before it was polled");
const QString kUnanswered = QStringLiteral("the device's buffer ran over while an answer was lost");

class PacedStepRun : public PacedValveFixture {
protected:
    void SetUp() override
    {
        PacedValveFixture::SetUp();
        saved = reportHooks().eventLog;
        reportHooks().eventLog = [this](const QString &text, int style, const QString &title) {
            events << text;
            if (saved)
                saved(text, style, title);
        };
    }
    void TearDown() override
    {
        reportHooks().eventLog = saved;
        PacedValveFixture::TearDown();
    }
    FrmStepResponse &startStep()
    {
        openOn(true);
        return PacedValveFixture::startStep({{"50", "", "3"}, {"30", "0", "8"}, {"70", "0", "8"}});
    }
    // Runs until the recording has 4 s of samples.
    bool recordingUnderWay(TestWindow &w)
    {
        const FrmGrafMng &m = form<FrmGrafMng>();
        return runTimers(
            w, [&] { return w.TestStatus() != Running || (m.m_bGrafRunning && m.UltimoCampioneMs() > 4000); }, 120000);
    }
    QStringList events;
    std::function<void(const QString &, int, const QString &)> saved;
};

// ------------------------------------------------ the cause of a loss

struct CauseCase {
    const char *name;
    bool answerLost; // one sample poll unanswered; else the program held 2.5 s between two polls
    QString cause;
};

class PacedCause : public PacedStepRun, public ::testing::WithParamInterface<CauseCase> {};

TEST_P(PacedCause, BothLogsNameWhatHappenedOnTheLine)
{
    const CauseCase c = GetParam();
    FrmStepResponse &w = startStep();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(recordingUnderWay(w));
    ASSERT_EQ(w.TestStatus(), Running);
    if (c.answerLost)
        device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, GraphAcquisition::GraphPollCommand(), 1});
    else
        now += 2500; // no timer ran meanwhile: the next poll comes late
    ASSERT_TRUE(runTimers(
        w, [&w] { return w.TestStatus() != Running; }, 120000));

    const QStringList log = logMessages(*w.ListEvents);
    const QStringList verdict = log.filter(QStringLiteral("Test completed with "));
    ASSERT_EQ(verdict.size(), 1) << qPrintable(log.join('|'));
    // The verdict's holes ("0.5 s from 4.2 s: cause") and the message
    // log's losses ("N samples lost from A s to B s (cause)").
    std::vector<std::pair<double, QString>> holes;
    static const QRegularExpression hole(QStringLiteral("[\\d.]+ s from ([\\d.]+) s: ([^;)]+)"));
    for (auto it = hole.globalMatch(verdict[0]); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        holes.emplace_back(m.captured(1).toDouble(), m.captured(2));
    }
    ASSERT_FALSE(holes.empty()) << qPrintable(verdict[0]);
    EXPECT_EQ(holes[0].second, c.cause) << "the first hole is the fault's: " << qPrintable(verdict[0]);
    static const QRegularExpression lost(
        QStringLiteral("^Live graph: \\d+ samples lost from ([\\d.]+) s to [\\d.]+ s \\((.+)\\)$"));
    int said = 0;
    for (const QString &line : events) {
        const QRegularExpressionMatch m = lost.match(line);
        if (!m.hasMatch())
            continue;
        if (said++ == 0)
            EXPECT_EQ(m.captured(2), c.cause) << qPrintable(line);
        // The hole the verdict names at that time has the same cause.
        const double from = m.captured(1).toDouble();
        for (const auto &[at, cause] : holes)
            if (std::abs(at - from) < 0.1)
                EXPECT_EQ(cause, m.captured(2)) << qPrintable(line) << " | " << qPrintable(verdict[0]);
    }
    EXPECT_GT(said, 0) << qPrintable(events.join('|'));
}

INSTANTIATE_TEST_SUITE_P(Faults, PacedCause,
                         ::testing::Values(CauseCase{"LatePoll", false, kLate},
                                           CauseCase{"AnswerLost", true, kUnanswered}),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------ a restart in manual mode

// The device went silent and answers again in manual mode without the
// cold-start flag; the acquisition saw its sample counter start again (it
// did not fit the silence). The run ends saying so, not that the device
// left manual mode, and the device in manual mode is asked for no step.
TEST_F(PacedStepRun, RestartInManualModeIsSaidByTheCounter)
{
    FrmStepResponse &w = startStep();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(recordingUnderWay(w));
    ASSERT_EQ(w.TestStatus(), Running);
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
    FrmGrafMng &m = form<FrmGrafMng>();
    ASSERT_TRUE(runTimers(
        w, [&] { return m.m_Acq.m_bLinkLost || w.TestStatus() != Running; }, 30000));
    device->clearFaults();
    ASSERT_EQ(device->serviceMode(), kModoManuale);
    // What the acquisition notes when the counter of the block after the
    // silence does not fit it.
    ++m.m_Acq.m_CounterRestarts;
    const size_t mark = device->requests.size();
    ASSERT_TRUE(runTimers(
        w, [&w] { return w.TestStatus() != Running; }, 60000));

    const QStringList log = logMessages(*w.ListEvents);
    EXPECT_TRUE(log.contains(QStringLiteral("Device restarted: its sample counter started again: Test Aborted")))
        << qPrintable(log.join('|'));
    EXPECT_TRUE(log.filter(QStringLiteral("Device not in Manual Mode")).isEmpty()) << qPrintable(log.join('|'));
    // No test command that moves the valve (a stop is 152 with 1, 0).
    int moving = 0;
    for (size_t i = mark; i < device->requests.size(); ++i) {
        const sim::SimRequest &r = device->requests[i];
        moving += r.command == 152 && !(r.data.size() >= 2 && r.data[0] == 1 && r.data[1] == 0);
    }
    EXPECT_EQ(moving, 0);
}

// The device restarted in manual mode and says so with the cold-start flag
// in its first answer, as a real one does: after a silence of the line, or
// between two sample polls with no silence at all. The run ends saying the
// device restarted, by what was seen, not that it left manual mode, and no
// test command that moves the valve goes to it.
struct FlagCase {
    const char *name;
    bool silentFirst;
    QString words;
};

class PacedColdStart : public PacedStepRun, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(PacedColdStart, RestartInManualModeIsSaidByTheFlag)
{
    const FlagCase c = GetParam();
    FrmStepResponse &w = startStep();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(recordingUnderWay(w));
    ASSERT_EQ(w.TestStatus(), Running);
    FrmGrafMng &m = form<FrmGrafMng>();
    if (c.silentFirst) {
        device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
        ASSERT_TRUE(runTimers(
            w, [&] { return m.m_Acq.m_bLinkLost || w.TestStatus() != Running; }, 30000));
        ASSERT_EQ(w.TestStatus(), Running);
        device->clearFaults();
    }
    device->setColdStart(true); // as just started: its next answer to each master carries the flag
    ASSERT_EQ(device->serviceMode(), kModoManuale);
    const size_t mark = device->requests.size();
    ASSERT_TRUE(runTimers(
        w, [&w] { return w.TestStatus() != Running; }, 60000));

    const QStringList log = logMessages(*w.ListEvents);
    EXPECT_TRUE(log.contains(c.words)) << qPrintable(log.join('|'));
    EXPECT_TRUE(log.filter(QStringLiteral("Device not in Manual Mode")).isEmpty()) << qPrintable(log.join('|'));
    int moving = 0;
    for (size_t i = mark; i < device->requests.size(); ++i) {
        const sim::SimRequest &r = device->requests[i];
        moving += r.command == 152 && !(r.data.size() >= 2 && r.data[0] == 1 && r.data[1] == 0);
    }
    EXPECT_EQ(moving, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, PacedColdStart,
    ::testing::Values(
        FlagCase{"AfterASilence", true,
                 QStringLiteral("Device restarted: it answered with the cold-start flag: Test Aborted")},
        FlagCase{"BetweenTwoPolls", false,
                 QStringLiteral("Device restarted: it answered with the cold-start flag: Test Aborted")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
