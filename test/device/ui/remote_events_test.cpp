// The device event log window against the simulated positioner: its own
// long frames on both link modes, the listing of the events from the
// oldest slot around the ring, the failures and the erase; and once
// through nmqz-sim on a pseudo-terminal.
#include "common/msg_box_mng.h"
#include "common/trace_sink.h"
#include "common/ui/forms.h"
#include "device/ui/frm_remote_events.h"
#include "mainwin/run_state.h"
#include "sim/sim_event_log.h"
#include "sim/sim_link.h"
#include "sim/sim_process.h"
#include "test_support.h"

#include <QProcess>

namespace {

using sim::SimEvent;

QStringList listLines(const FrmRemoteEvents &w)
{
    QStringList out;
    for (int i = 0; i < w.ListEvents->count(); ++i)
        out << w.ListEvents->item(i)->text();
    return out;
}
// Lines joined with "|", so that a failure shows them readably.
std::string joined(const QStringList &l) { return l.join(QLatin1Char('|')).toStdString(); }
std::string shown(const FrmRemoteEvents &w) { return joined(listLines(w)); }

// Runs the reading tick by tick until it ends (at most 100 ticks).
void runReading(FrmRemoteEvents &w)
{
    // The tick bound turns a reading that never reaches state 0 into failed expectations instead
    // of a test that hangs. Ticks are called directly, so no event loop has to run.
    for (int n = 0; n < 100 && w.ReadState != 0; ++n)
        w.TimerProc_Timer();
}

// Renders the first TxLen bytes of the frame buffer, which still holds the last request after the
// call that sent it. Two digits with a zero fill keep the byte positions readable: 0 becomes "00"
// and 0x1e becomes "1E".
QString hex(const FrmRemoteEvents &w)
{
    QStringList b;
    for (int i = 0; i < w.TxLen; ++i)
        b << QStringLiteral("%1").arg(w.TxFrame[size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    return b.join(QLatin1Char(' '));
}

// Expected listing for five events stored from slot 30: three heading lines, five events, then
// five empty lines, 13 in all. The ids run 30, 31, 0, 1, 2 because the ring has 32 slots. Both the
// in-process test and the pseudo-terminal test compare against it, so their preloads must stay the
// same.
const QStringList kFiveEvents = {
    QStringLiteral("saved events:  5"),
    QStringLiteral("Oldest Event id:  30"),
    QStringLiteral(" Events:"),
    QStringLiteral("01-03-2026  08:00:00  Position Out Of Range  (code:1  id:30)"),
    QStringLiteral("02-03-2026  09:07:13  Position \u2013 Physical Limits Reset  (code:2  id:31)"),
    QStringLiteral("03-03-2026  10:14:26  Diff. Pressure Out Of Range  (code:3  id:0)"),
    QStringLiteral("04-03-2026  11:21:39  Port A Pressure Out Of Range Reset  (code:4  id:1)"),
    QStringLiteral("05-03-2026  12:28:52  Supply Pressure Out Of Range  (code:5  id:2)"),
    QString(), QString(), QString(), QString(), QString(),
};

// The parameter is the link mode, 1 for the modem and 0 for RS232, so each TEST_P body runs once
// per mode and must hold for both.
class RemoteEvents : public NmqzTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the link is made, and TearDown undoes this in reverse:
        // the link goes first, then the base.
        NmqzTest::SetUp();
        link = std::make_unique<sim::SimLink>(sim::Family::QZM, QStringLiteral("MZN_2.4.000 H"), GetParam() == 1);
    }
    void TearDown() override
    {
        link.reset();
        NmqzTest::TearDown();
    }
    // The reference is into the device owned by the link, so it is valid only until TearDown
    // resets the link.
    sim::SimEventLog &log() { return *link->device->eventLog; }
    // Slots of the command 212 requests the device received.
    std::vector<int> slotsRead() const
    {
        // The request carries two data bytes and the slot is taken from the second. Repeated tries
        // of one slot appear as repeated entries, and the device's record covers the whole test
        // unless it is cleared.
        std::vector<int> out;
        for (const auto &r : link->device->requests)
            if (r.command == 212 && r.data.size() == 2)
                out.push_back(r.data[1]);
        return out;
    }
    // Starts a fresh reading and drives it to its end. Later calls work on the same form, so a
    // reference kept from the first call also shows the later listings.
    FrmRemoteEvents &read()
    {
        FrmRemoteEvents &w = form<FrmRemoteEvents>();
        w.RefreshEvents();
        runReading(w);
        return w;
    }
    std::unique_ptr<sim::SimLink> link;
};

TEST_P(RemoteEvents, FiveEventsFromOldestSlot30AroundTheRing)
{
    log().preload(30, sim::sampleEvents(5));
    FrmRemoteEvents &w = read();
    EXPECT_EQ(shown(w), joined(kFiveEvents));
    EXPECT_EQ(slotsRead(), (std::vector<int>{30, 31, 0, 1, 2}));
    EXPECT_EQ(link->port->mode(), GetParam() == 1 ? PortLinkMode::HartModem : PortLinkMode::Rs232);
    // The device was identified first through the transaction.
    EXPECT_EQ(link->commands().front(), 0);
    EXPECT_FALSE(w.TimerProc->isActive());
    EXPECT_EQ(w.ListEvents->selectedItems().size(), 0);
}

TEST_P(RemoteEvents, NoEventsGivesTwoLinesAndStops)
{
    FrmRemoteEvents &w = read();
    EXPECT_EQ(shown(w), joined((QStringList{QStringLiteral("saved events:  0"), QStringLiteral("Oldest Event id:  0")})));
    EXPECT_TRUE(slotsRead().empty());
}

TEST_P(RemoteEvents, ShortEventAnswerIsAFailureAndTheReadingGoesOn)
{
    log().preload(0, sim::sampleEvents(2));
    log().shortEventAnswers = 1;
    // The device answers the first read without event bytes.
    FrmRemoteEvents &w = read();
    const QStringList lines = listLines(w);
    // The indexes used below need five lines: three of heading and one for each of the two events.
    // The ASSERT stops the test before an access out of range.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[3], QStringLiteral("Lettura evento  0 Fallita"));
    // The failed event keeps its own line, and the next one is still read and listed with its own
    // code and id.
    EXPECT_EQ(lines[4], QStringLiteral("02-03-2026  09:07:13  Position \u2013 Physical Limits Reset  (code:2  id:1)"));

    // Now a short answer after a good one: still a failure line, not the
    // earlier event again.
    log().shortEventAnswers = 0;
    link->device->setHandler(212, [](sim::SimDevice &, const sim::SimRequest &r) {
        if (r.data[1] == 1)
            return sim::SimAnswer{0, {0x86, 1, 2}, false};
        // Full eight-byte answer: code 1, then second 5, minute 6, hour 7, month 8, day 9 and the
        // year with its high byte first, 0x07EA = 2026. This gives the line "09-08-2026  07:06:05"
        // expected below.
        return sim::SimAnswer{0, {0x01, 5, 6, 7, 8, 9, 0x07, 0xEA}, false};
    });
    read();
    const QStringList again = listLines(w);
    ASSERT_GE(again.size(), 5);
    EXPECT_EQ(again[3], QStringLiteral("09-08-2026  07:06:05  Position Out Of Range  (code:1  id:0)"));
    EXPECT_EQ(again[4], QStringLiteral("Lettura evento  1 Fallita"));
}

TEST_P(RemoteEvents, SupplyDroppingAndRecoveringIsLoggedTwice)
{
    sim::SimDevice &d = *link->device;
    d.setByte(136, 30); // minimum 3.0 bar
    d.supplyPressure = 2.5f;
    // An exchange is made while the pressure is at 2.5, below the minimum of 3.0. Without it the
    // next assignment would simply overwrite the low value before the device had handled any
    // request with it.
    ASSERT_TRUE(SendCommand(48, 0, QString(), 1));
    d.supplyPressure = 6.0f;
    ASSERT_TRUE(SendCommand(48, 0, QString(), 1));
    const QStringList lines = listLines(read());
    // Ten lines are three of heading, two events and five empty ones.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("saved events:  2"));
    // Matches the end of the line only, because the time comes from the device's clock and is not
    // fixed here.
    EXPECT_TRUE(lines[3].contains(QStringLiteral("  Supply Pressure Low  (code:6  id:0)"))) << qPrintable(lines[3]);
    EXPECT_TRUE(lines[4].contains(QStringLiteral("  Supply Pressure Low Reset  (code:6  id:1)"))) << qPrintable(lines[4]);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("14-12-2026  "))) << "the device's date";
}

TEST_P(RemoteEvents, EraseAsksAndReadsTheEmptyLogAgain)
{
    ScriptedMsgBox boxes;
    log().preload(4, sim::sampleEvents(3));
    FrmRemoteEvents &w = read();
    // The answer is queued before the click, since the click opens the box and needs its reply at
    // once.
    boxes.answer(vbNo);
    w.CmdEraseEvents_Click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Erase all events stored in the positioner ?"));
    EXPECT_EQ(boxes.calls()[0].style, 4);
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("EVENT LOG"));
    EXPECT_EQ(log().count(), 3);

    boxes.answer(vbYes);
    w.CmdEraseEvents_Click();
    EXPECT_EQ(log().count(), 0);
    // The erase leaves a new reading pending, so the ticks must be run before the list is checked.
    runReading(w);
    const QStringList lines = listLines(w);
    ASSERT_GE(lines.size(), 3);
    // Compares the last three lines, whatever stands before them. "Events erased" comes ahead of
    // the new count, so the reading after an erase must add to the list and not clear it.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{QStringLiteral("Events erased"), QStringLiteral("saved events:  0"),
                           QStringLiteral("Oldest Event id:  0")}));
}

TEST_P(RemoteEvents, FailuresEndOrSkipAsTheyShould)
{
    sim::SimDevice &d = *link->device;
    // A silent device: the count fails, nothing more is asked.
    d.injectFault({sim::SimFault::NoAnswer, 0, 210, 1});
    FrmRemoteEvents &w = read();
    EXPECT_EQ(shown(w), joined(QStringList{QStringLiteral("Error reading Events Number")}));

    // The oldest id fails.
    d.injectFault({sim::SimFault::BadChecksum, 0, 211, 1});
    read();
    EXPECT_EQ(shown(w), joined((QStringList{QStringLiteral("saved events:  0"), QStringLiteral("Error reading oldest events")})));

    // An oldest id no 32-slot log has: the reading ends at its first event.
    d.setHandler(211, [](sim::SimDevice &, const sim::SimRequest &) { return sim::SimAnswer{0, {0, 40}, false}; });
    log().preload(0, sim::sampleEvents(3));
    read();
    EXPECT_EQ(shown(w), joined((QStringList{QStringLiteral("saved events:  3"), QStringLiteral("Oldest Event id:  40"),
                                         QStringLiteral(" Events:"), QStringLiteral("Lettura evento  0 Fallita")})));
    // No command 212 reached the device in any of the three readings. The failure line for the id
    // 40 therefore comes from a check made before sending, not from a refused request.
    EXPECT_TRUE(slotsRead().empty());
    EXPECT_EQ(w.ReadState, 0);
}

TEST_P(RemoteEvents, TickDuringATransactionWaits)
{
    FrmRemoteEvents &w = form<FrmRemoteEvents>();
    w.RefreshEvents();
    const size_t before = link->device->requests.size();
    // The two flags are raised one at a time, so that each is shown to hold the tick back by
    // itself. They are globals and must be lowered again, or the reading below would not advance.
    gCmdInCorso = true;
    w.TimerProc_Timer();
    gCmdInCorso = false;
    gRefreshInCorso = true;
    w.TimerProc_Timer();
    gRefreshInCorso = false;
    EXPECT_EQ(link->device->requests.size(), before);
    // The state is still the one RefreshEvents set, so the postponed tick has not skipped the
    // reading of the count.
    EXPECT_EQ(w.ReadState, 1);
    EXPECT_TRUE(w.TimerProc->isActive());
    runReading(w);
    EXPECT_EQ(listLines(w).value(0), QStringLiteral("saved events:  0"));
}

TEST_P(RemoteEvents, ClosingStopsAndShowingAgainResumes)
{
    log().preload(0, sim::sampleEvents(3));
    FrmRemoteEvents &w = form<FrmRemoteEvents>();
    w.RefreshEvents();
    w.show();
    w.TimerProc_Timer();
    w.TimerProc_Timer();
    // The first tick read the count and the second the oldest id, so state 3 is the reading of the
    // events, with none read yet.
    EXPECT_EQ(w.ReadState, 3);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.TimerProc->isActive());
    EXPECT_TRUE(formLoaded<FrmRemoteEvents>()) << "hidden, not unloaded";
    w.show();
    EXPECT_TRUE(w.TimerProc->isActive());
    runReading(w);
    const QStringList lines = listLines(w);
    // Three heading lines, three events and five empty lines: the interruption neither lost nor
    // doubled a line.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("saved events:  3"));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("(code:3  id:2)")));
    w.CmdOK->click();
    EXPECT_FALSE(w.isVisible());
}

// The device goes away in the middle of the event reads, silent or with
// its port gone: the reading stops at the first event read that gets no
// answer (after its tries), says "Communication Lost" and which events it
// did not read, and Refresh once the device is back reads them all.
TEST_P(RemoteEvents, ReadingCutByALostDeviceSaysWhatIsMissingAndRefreshReadsIt)
{
    log().preload(0, sim::sampleEvents(8));
    FrmRemoteEvents &w = form<FrmRemoteEvents>();
    // Both kinds of loss run on the same form, so the end of the body must bring the device back
    // before the next pass.
    for (bool portGone : {false, true}) {
        SCOPED_TRACE(portGone ? "port gone" : "silent device");
        w.RefreshEvents();
        for (int n = 0; n < 5; ++n) // count, oldest id, three events
            w.TimerProc_Timer();
        ASSERT_EQ(listLines(w).size(), 6) << shown(w);
        // Forgets the three events already read, so that slotsRead below counts just the requests
        // made after the loss.
        link->device->requests.clear();
        if (portGone)
            link->port->gone = true;
        else
            link->device->injectFault({sim::SimFault::NoAnswer, 0, 212, -1});
        runReading(w);
        const QStringList lines = listLines(w);
        EXPECT_EQ(lines.mid(6), (QStringList{QStringLiteral("Communication Lost"),
                                             QStringLiteral("Events 3 to 7 not read: Refresh reads them when the "
                                                            "positioner answers")}))
            << shown(w);
        EXPECT_EQ(w.ReadState, 0);
        EXPECT_FALSE(w.TimerProc->isActive());
        // A silent device still records what it receives: slot 3 three times, and then nothing for
        // slots 4 to 7. With the port gone no request reaches it.
        EXPECT_EQ(slotsRead(), portGone ? std::vector<int>{} : (std::vector<int>{3, 3, 3})) << "tries of one slot";

        link->port->gone = false;
        link->device->clearFaults();
        link->device->requests.clear();
        w.CmdRefresh_Click();
        runReading(w);
        EXPECT_EQ(slotsRead(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        // 16 lines also show that Refresh replaced the cut listing instead of adding to it.
        EXPECT_EQ(listLines(w).size(), 3 + 8 + 5) << shown(w);
        EXPECT_FALSE(listLines(w).contains(QStringLiteral("Communication Lost")));
    }
}

// GoogleTest builds the test names from these suffixes, which must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(LinkModes, RemoteEvents, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return i.param == 1 ? std::string("HartModem") : std::string("Rs232");
                         });

class RemoteEventsFrames : public NmqzTest {};

TEST_F(RemoteEventsFrames, FourFramesByteExactAndTraced)
{
    sim::SimLink link(sim::Family::QZM, QStringLiteral("MZN_2.4.000 H"));
    // Bit 6 of the first address byte is cleared in the frames.
    link.device->identity.manufacturer = 0x66;
    link.device->eventLog->preload(30, sim::sampleEvents(1));
    QStringList traced;
    hartTraceHooks().enabled = [] { return true; };
    hartTraceHooks().appendLine = [&](const QString &l) { traced << l; };
    FrmRemoteEvents &w = form<FrmRemoteEvents>();
    w.OldestEventId = 30;
    ASSERT_TRUE(w.ReadEventsNumber());
    // Five preamble bytes, the long-frame delimiter 82, five address bytes, command D2 (210), a
    // data count of 0, the checksum and two trailing zero bytes. The checksum is the XOR from the
    // delimiter on: 82^26^51^12^34^56 = 85, and 85^D2^00 = 57.
    EXPECT_EQ(hex(w), QStringLiteral("FF FF FF FF FF 82 26 51 12 34 56 D2 00 57 00 00"));
    EXPECT_TRUE(traced.contains(QStringLiteral("sent: FFFFFFFFFF822651123456D200570000"))) << qPrintable(traced.join('|'));
    ASSERT_TRUE(w.ReadOldestEvent());
    EXPECT_EQ(hex(w), QStringLiteral("FF FF FF FF FF 82 26 51 12 34 56 D3 00 56 00 00"));
    ASSERT_TRUE(w.ReadEvent(0));
    // Event 0 is counted from the oldest id, 30, so the two data bytes are 00 1E. The data count
    // 02 and both bytes enter the checksum: 85^D4^02^00^1E = 4D.
    EXPECT_EQ(hex(w), QStringLiteral("FF FF FF FF FF 82 26 51 12 34 56 D4 02 00 1E 4D 00 00"));
    ASSERT_TRUE(w.EraseEvents());
    EXPECT_EQ(hex(w), QStringLiteral("FF FF FF FF FF 82 26 51 12 34 56 D5 00 50 00 00"));
    // The kept address is unmasked: 0x66 stays here, while the frames carry 0x66 & 0xBF = 0x26.
    EXPECT_EQ(w.LongAddrCopy[0], 0x66);
}

TEST_F(RemoteEventsFrames, FormatEventCases)
{
    struct Case {
        RemoteEvent e;
        const char *line;
    };
    // Fields are id, reset flag, code, year, day, month, hour, minute, second. The last two rows
    // have codes without a description: 8 leaves the text out, and 127 with the reset flag leaves
    // just " Reset" after the time.
    const Case cases[] = {
        {{3, true, 6, 2026, 5, 4, 3, 2, 1}, "05-04-2026  03:02:01  Supply Pressure Low Reset  (code:6  id:3)"},
        {{31, false, 0, 1999, 31, 12, 23, 59, 58}, "31-12-1999  23:59:58  No Errors  (code:0  id:31)"},
        {{7, false, 7, 2026, 10, 10, 10, 10, 10}, "10-10-2026  10:10:10  Position Error  (code:7  id:7)"},
        {{0, false, 8, 2026, 1, 2, 0, 0, 9}, "01-02-2026  00:00:09  (code:8  id:0)"},
        {{12, true, 127, 2026, 9, 9, 9, 9, 9}, "09-09-2026  09:09:09 Reset  (code:127  id:12)"},
    };
    FrmRemoteEvents &w = form<FrmRemoteEvents>();
    for (const Case &c : cases) {
        w.CurEvent = c.e;
        w.FormatEvent();
        EXPECT_EQ(w.ListEvents->currentItem()->text(), QString::fromUtf8(c.line));
        // The list grows with each case, so the newest line must become the current one for the
        // check above to read the right text.
        EXPECT_EQ(w.ListEvents->currentRow(), w.ListEvents->count() - 1);
    }
}

TEST_F(RemoteEventsFrames, PictureWithEvents)
{
    sim::SimLink link(sim::Family::QZM, QStringLiteral("MZN_2.4.000 H"));
    link.device->eventLog->preload(30, sim::sampleEvents(5));
    FrmRemoteEvents &w = form<FrmRemoteEvents>();
    w.RefreshEvents();
    runReading(w);
    w.resize(700, 420);
    EXPECT_TRUE(w.grab().save(picturePath(QStringLiteral("remote_events.png"))));
}

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)
TEST_F(RemoteEventsFrames, ThroughNmqzSimOnAPseudoTerminal)
{
    constexpr int kPort = 44;
    QProcess simProcess;
    // A non-empty result means the simulator is up. "5:30" asks for five events from slot 30, the
    // same log that kFiveEvents describes.
    ASSERT_FALSE(startSimOnPort(simProcess, {QStringLiteral("--family"), QStringLiteral("QZM"), QStringLiteral("--events"),
                                             QStringLiteral("5:30")},
                                kPort)
                     .isEmpty());
    // Link mode, port number and packet object are set before ApriPorta, which takes no arguments
    // and depends on this shared state.
    gModCom = 0;
    gPortCom = kPort;
    gPacket = std::make_unique<clsPacket>();
    ApriPorta();
    ASSERT_EQ(gPortHandle, 0);
    FrmRemoteEvents &w = form<FrmRemoteEvents>();
    w.RefreshEvents();
    runReading(w);
    EXPECT_EQ(shown(w), joined(kFiveEvents));
    // The port is closed while the simulator still runs, and the process is then killed and waited
    // for, so that QProcess is not destroyed with a live child.
    ClosePort();
    gPacket.reset();
    simProcess.kill();
    simProcess.waitForFinished(2000);
}
#endif

} // namespace
