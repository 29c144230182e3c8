// Escape during a run on the HART modem: in every phase the stop question
// comes up while the exchange of the window's thread under way still goes
// on (the polling cycles on the way to the start point and while the valve
// settles there, a set-point write while the signature records and after),
// and a second Escape pressed before the box is up neither answers it nor
// asks again. The keys come from the window system's queue as a user's do,
// so that an exchange's keep-alive that leaves the user's input there
// leaves them too; the line is the paced in-process simulator, on the test
// clock, each exchange waiting in the port library's slices with its
// keep-alive between them.
#include "link/ui/exchange_wait.h"
#include "platform/port_library.h"
#include "support/paced_valve_fixture.h"
#include "support/window_system_key.h"
#include "valvetests/step_sequencer.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_valve_signature.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

enum class Window { Step, Signature };

struct EscapePhase {
    const char *name;
    Window window;
    // Whether the run is in the phase.
    std::function<bool(const TestWindow &)> reached;
    // The phase has exchanges on the window's thread: the keys come during
    // one. Otherwise the window's thread is free between the recording's
    // turns, and the keys come then.
    bool exchanges;
};

bool stepIn(const TestWindow &w, SequencerState s) { return static_cast<const FrmStepResponse &>(w).StatoSequenza() == s; }
bool signatureIn(const TestWindow &w, int32_t s) { return static_cast<const FrmValveSignature &>(w).Stato() == s; }

const EscapePhase kEscapePhases[] = {
    {"StepBeforeTheRecording", Window::Step, [](const TestWindow &w) { return stepIn(w, ToStart); }, true},
    {"StepSettling", Window::Step, [](const TestWindow &w) { return stepIn(w, Settling); }, true},
    {"StepRecording", Window::Step, [](const TestWindow &w) { return stepIn(w, Stepping); }, false},
    {"SignatureBeforeTheRecording", Window::Signature,
     [](const TestWindow &w) { return signatureIn(w, FrmValveSignature::TravelToStart); }, true},
    {"SignatureSettling", Window::Signature,
     [](const TestWindow &w) { return signatureIn(w, FrmValveSignature::PauseAtStart); }, true},
    {"SignatureRecording", Window::Signature,
     [](const TestWindow &w) { return signatureIn(w, FrmValveSignature::MoveToEnd); }, true},
    {"SignatureAfterTheStroke", Window::Signature,
     [](const TestWindow &w) { return signatureIn(w, FrmValveSignature::MoveBack); }, true},
};

void PrintTo(const EscapePhase &p, std::ostream *os) { *os << p.name; }

// What was true when the stop question came up.
struct Shown {
    double at = -1;              // test clock
    bool inExchange = false;     // an exchange of the window's thread was under way
    size_t requests = 0;         // requests the device had heard by then
};

class EscapeDuringRun : public PacedValveFixture, public ::testing::WithParamInterface<EscapePhase> {
protected:
    TestWindow &startRun(Window which)
    {
        if (which == Window::Step)
            return startStep({{"50", "", "3"}, {"30", "0", "8"}, {"70", "0", "8"}});
        FrmValveSignature &w = form<FrmValveSignature>();
        return startWith(w, {{w.TIStart, "40"}, {w.TIEnd, "60"}, {w.TVelLimit, "4.0"}});
    }
    // The window the user works in: shown and active, so that its Escape
    // is its own.
    static void activate(TestWindow &w)
    {
        w.show();
        w.raise();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w);
    }
    // Each exchange waits as the port library waits on a serial port: in
    // slices of at most kPortKeepAliveMs, the keep-alive between them. An
    // exchange of the window's thread in the phase queues the keys in its
    // first slice; from then on each slice also lets the real clock move
    // as long, so that the keep-alive, which looks after the windows only
    // once an exchange has lasted a few slices, does so on the way.
    void spendInSlices()
    {
        port->spend = [this](int ms) {
            const bool windowThread = QThread::currentThread() == qApp->thread();
            while (ms > 0) {
                const int slice = std::min(ms, kPortKeepAliveMs);
                now += slice;
                ms -= slice;
                if (!windowThread)
                    continue;
                if (keysDue && keysDue()) {
                    keysDue = nullptr;
                    queueKeys();
                }
                if (keyAt >= 0 && shown.at < 0) {
                    QThread::msleep(unsigned(slice));
                    portKeepAlive();
                }
            }
        };
    }
    // Escape pressed twice, the second time before the box can be up.
    void queueKeys()
    {
        keyAt = now;
        requestsAtKey = device->requests.size();
        QWindow *window = run->windowHandle();
        queueEscapeFromWindowSystem(window, ulong(now));
        if (GetParam().exchanges)
            queueEscapeFromWindowSystem(window, ulong(now) + 40);
    }
    size_t stopQuestions() const
    {
        const QString q = run->StopQuestion();
        return size_t(std::count_if(boxes->calls().begin(), boxes->calls().end(),
                                    [&q](const MsgBoxCall &c) { return c.text == q; }));
    }

    TestWindow *run = nullptr;
    std::function<bool()> keysDue;
    double keyAt = -1;
    size_t requestsAtKey = 0;
    Shown shown;
};

TEST_P(EscapeDuringRun, TheStopQuestionComesUpAtOnceAndTheKeysBeforeItAnswerNothing)
{
    const EscapePhase &phase = GetParam();
    openOn(true);
    spendInSlices();
    run = &startRun(phase.window);
    ASSERT_EQ(run->TestStatus(), Running) << qPrintable(boxes->calls().empty() ? QString() : boxes->calls()[0].text);
    const QString question = run->StopQuestion();
    boxes->onOpen([&](const MsgBoxCall &c) {
        if (c.text == question && shown.at < 0)
            shown = {now, portExchangeInProgress(), device->requests.size()};
    });
    boxes->setDefaultAnswer(vbNo);
    const size_t before = stopQuestions();

    // The run goes on to the phase; the keys come in it.
    ASSERT_TRUE(runTimers(
        *run, [&] { return phase.reached(*run) || run->TestStatus() != Running; }, 120000));
    ASSERT_TRUE(phase.reached(*run)) << qPrintable(logMessages(*run->ListEvents).join('|'));
    activate(*run);
    if (phase.exchanges) {
        keysDue = [&] { return phase.reached(*run); };
        ASSERT_TRUE(runTimers(
            *run, [&] { return keyAt >= 0; }, 60000));
    } else {
        queueKeys();
    }
    // The next pass of the event loop, once the window's thread is free
    // (the fixture runs the timers itself).
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);

    ASSERT_GE(keyAt, 0) << "no exchange of the window's thread in the phase";
    ASSERT_GE(shown.at, 0) << "the question never came up";
    if (phase.exchanges) {
        EXPECT_TRUE(shown.inExchange) << "the question waited for the exchange under way to end";
        EXPECT_EQ(shown.requests, requestsAtKey) << "another exchange went before the question";
    }
    EXPECT_LE(shown.at - keyAt, 200.0);
    // Asked once and answered No by the box: the second key neither
    // answered it nor asked again, and the run goes on.
    EXPECT_EQ(stopQuestions() - before, 1u);
    EXPECT_EQ(run->TestStatus(), Running);
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    EXPECT_EQ(stopQuestions() - before, 1u);
}

INSTANTIATE_TEST_SUITE_P(ModemPhases, EscapeDuringRun, ::testing::ValuesIn(kEscapePhases),
                         [](const ::testing::TestParamInfo<EscapePhase> &info) { return std::string(info.param.name); });

} // namespace
