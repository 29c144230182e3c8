/*
 * Drives the text logs and the event list as a user would, by menu actions, buttons, close box and
 * Escape, then compares their text, captions and pictures with exact expectations. Time comes from
 * a counter in the fixture, which the tests move by hand, so the milliseconds behind a logged line
 * can be worked out beforehand. The windows are shared forms fetched by type, and the main window
 * matters beside them: it holds the polling flag that the trace windows switch and the button
 * whose picture tells of new events. The order of calls counts, since the counter or flag must be
 * set before the window that reads it is created or written to.
 */
#include "common/msg_box_mng.h"
#include "common/trace_sink.h"
#include "common/ui/forms.h"
#include "common/ui/frm_debug_hart.h"
#include "common/ui/frm_general_debug.h"
#include "common/ui/frm_log.h"
#include "common/ui/frm_msg_box.h"
#include "common/ui/frm_nm_log.h"
#include "common/ui/report_windows.h"
#include "common/ui/scrivi_log.h"
#include "common/util.h"
#include "mainwin/ui/frm_main.h"
#include "support/wrapped_list.h"
#include "test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QDateTime>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {
// Replaces the millisecond clock by the tick member, so elapsed times are exact and no test has to
// wait.
class LogWindows : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        installReportWindows();
        setTickSourceForTest([this] { return tick; });
    }
    void TearDown() override
    {
        // The clock function captures this fixture, so it is removed before the fixture goes away;
        // a later log line would otherwise read a destroyed counter.
        setTickSourceForTest(nullptr);
        NmqzTest::TearDown();
    }
    // Splits a log's text into its lines. The final line end makes split() return one empty piece
    // at the back, which is checked and dropped, so an empty log gives an empty list.
    static QStringList lines(const TextLogWindow &w)
    {
        QStringList l = w.Text().split(QStringLiteral("\r\n"));
        EXPECT_EQ(l.last(), QString()); // the text ends with a line end
        l.removeLast();
        return l;
    }
    // Compares pixels, since an icon does not tell which picture it was made from. The icon is
    // asked for at the picture's own size so that both images can be equal.
    static bool showsPicture(const QPushButton *button, const QLabel *picture)
    {
        const QImage want = picture->pixmap().toImage();
        return button->icon().pixmap(want.size()).toImage() == want;
    }

    // Current time in milliseconds as the logs see it. It is unsigned 32-bit, so it wraps to 0
    // after 0xFFFFFFFF, which the wrap test relies on.
    uint32_t tick = 0;

};
} // namespace

TEST_F(LogWindows, ClearKeepsTheTimingAndTheCounterWrapIsHandled)
{
    tick = 5000;
    FrmNMLog &w = form<FrmNMLog>();
    w.AppendLine(QStringLiteral("before clear"));
    // The 10 ms before the clear and the 5 ms after it add up to the 15 expected below: time runs
    // from the last line written, not from the clear.
    tick += 10;
    w.MnuClear->trigger();
    EXPECT_EQ(w.Text(), QString());
    tick += 5;
    w.AppendLine(QStringLiteral("after clear")); // timing survives the clear
    EXPECT_EQ(lines(w), QStringList{QStringLiteral("after clear   msec:15")});

    w.MnuClear->trigger();
    // From 0xFFFFFFF0 there are 16 ms to the wrap and 0x20 is 32 more, so the unsigned difference
    // is 48 although the second reading is the smaller number.
    tick = 0xFFFFFFF0u;
    w.AppendLine(QStringLiteral("before wrap"));
    tick = 0x20;
    w.AppendLine(QStringLiteral("after wrap"));
    EXPECT_EQ(lines(w)[1], QStringLiteral("after wrap   msec:48"));
}

TEST_F(LogWindows, FirstLinesAndTextAppendedAtTheEnd)
{
    tick = 5000;
    FrmNMLog &w = form<FrmNMLog>();
    // Nothing was logged before, so the first line is timed from zero and shows the whole counter,
    // 5000.
    w.AppendLine(QStringLiteral("first"));
    w.AppendLine(QStringLiteral("same tick"));
    tick += 250;
    // AppendText adds neither a time nor a line end and does not restart the timing: the line
    // completed below shows 250 + 50 = 300 ms since "same tick".
    w.AppendText(QStringLiteral("partial "));
    tick += 50;
    w.AppendLine(QStringLiteral("after text"));
    EXPECT_EQ(lines(w), (QStringList{QStringLiteral("first   msec:5000"), QStringLiteral("same tick   msec:0"),
                                     QStringLiteral("partial after text   msec:300")}));
}

TEST_F(LogWindows, TraceStartsPausesAndSwitchesPolling)
{
    tick = 100;
    frmMain &m = form<frmMain>();
    // Set before the trace window is created, because its menu caption depends on it: with polling
    // on, the menu offers to stop it.
    m.bAutoRefresh = true;
    frmDebugHart &h = form<frmDebugHart>();
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Hart Log"));
    EXPECT_TRUE(h.DebugEnabled);
    EXPECT_EQ(h.Pause->text(), QStringLiteral("Pause"));
    EXPECT_EQ(h.mnuAutoRef->text(), QStringLiteral("StopAutoRef"));

    h.Pause->trigger();
    EXPECT_FALSE(h.DebugEnabled);
    EXPECT_EQ(h.Pause->text(), QStringLiteral("Run"));
    h.Pause->trigger();
    EXPECT_TRUE(h.DebugEnabled);

    // The switch acts on the main window's flag, and the caption names what the next click will
    // do, not the present state.
    h.mnuAutoRef->trigger();
    EXPECT_FALSE(m.bAutoRefresh);
    EXPECT_EQ(h.mnuAutoRef->text(), QStringLiteral("StartAutoRef"));
    EXPECT_TRUE(h.DebugEnabled); // the trace itself keeps running
    frmGeneralDebug &g = form<frmGeneralDebug>();
    g.show();
    EXPECT_EQ(g.mnuAutoRef->text(), QStringLiteral("StartAutoRef")); // follows the main window
    g.mnuAutoRef->trigger();
    EXPECT_TRUE(m.bAutoRefresh);
    EXPECT_EQ(g.mnuAutoRef->text(), QStringLiteral("StopAutoRef"));

    // The fourth line comes from switching polling off, not from a pause: it is written although
    // DebugEnabled stays true. In the same way the second start line of the other window, below,
    // comes from switching polling on again.
    EXPECT_EQ(lines(h), (QStringList{QStringLiteral("-- Log Started --   msec:100"),
                                     QStringLiteral("-- Log Paused --   msec:0"), QStringLiteral("-- Log Started --   msec:0"),
                                     QStringLiteral("-- Log Paused --   msec:0")}));
    EXPECT_EQ(g.windowTitle(), QStringLiteral("Graf Log"));
    // This window writes its lines without the msec part.
    EXPECT_EQ(lines(g), (QStringList{QStringLiteral("-- Log Started --"), QStringLiteral("-- Log Started --")}));
}

TEST_F(LogWindows, HartTraceSinkWritesOnlyWhileShownAndRunning)
{
    TraceHooks &t = hartTraceHooks();
    EXPECT_FALSE(t.isEnabled()); // created hidden
    frmDebugHart &h = form<frmDebugHart>();
    h.show();
    EXPECT_TRUE(t.isEnabled());
    h.PauseLog();
    EXPECT_FALSE(t.isEnabled());
    // append() does not look at the state itself, so a pause holds back just the callers that ask
    // isEnabled() first.
    t.append(QStringLiteral("12:00:00")); // time marks go in regardless
    EXPECT_TRUE(h.Text().contains(QStringLiteral("12:00:00   msec:")));
}

TEST_F(LogWindows, ClosingATextLogOnlyHidesIt)
{
    FrmNMLog &w = form<FrmNMLog>();
    w.AppendLine(QStringLiteral("kept"));
    w.show();
    // close() returns false because the window refuses the close and hides itself instead; that is
    // how the form and its text survive.
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(formLoaded<FrmNMLog>());
    EXPECT_TRUE(w.Text().startsWith(QStringLiteral("kept")));
}

// Escape closes the message log as its close box does, from its text too.
TEST_F(LogWindows, EscapeClosesTheMessageLog)
{
    FrmNMLog &w = form<FrmNMLog>();
    w.AppendLine(QStringLiteral("kept"));
    // The key goes to the text box first and then to the window itself, as the box is what would
    // receive it while it has the focus. Each pass shows the window again, since the one before
    // hid it.
    for (QWidget *target : {static_cast<QWidget *>(w.RTBox), static_cast<QWidget *>(&w)}) {
        SCOPED_TRACE(target->objectName().toStdString());
        w.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(formLoaded<FrmNMLog>());
    }
    EXPECT_TRUE(w.Text().startsWith(QStringLiteral("kept")));
}

TEST_F(LogWindows, TextLogKeepsTheNewestLines)
{
    frmGeneralDebug &g = form<frmGeneralDebug>();
    // Drops whatever the window wrote when it was created, so that the count below covers just the
    // lines fed here.
    g.RTBox->clear();
    // Feed the lines in large pieces to keep the test quick.
    const int total = TextLogWindow::kMaxLogLines + 7;
    QString chunk;
    for (int i = 0; i < total; ++i) {
        chunk += QStringLiteral("line %1\r\n").arg(i);
        // The second condition sends the last piece, which is usually shorter than the limit and
        // would otherwise be lost.
        if (chunk.size() > 200000 || i == total - 1) {
            g.AppendText(chunk);
            chunk.clear();
        }
    }
    const QStringList l = lines(g);
    ASSERT_EQ(l.size(), TextLogWindow::kMaxLogLines);
    EXPECT_EQ(l.first(), QStringLiteral("line 7"));
    EXPECT_EQ(l.last(), QStringLiteral("line %1").arg(total - 1));
}

TEST_F(LogWindows, EventLogLinesPrefixesAndCap)
{
    frmMain &m = form<frmMain>();
    ScriviLog(QStringLiteral("boom"), vbCritical, QStringLiteral("Device"));
    ScriviLog(QStringLiteral("careful"), vbExclamation, QStringLiteral("T2"));
    ScriviLog(QStringLiteral("fyi"), vbInformation, QString());
    // A style without an icon of its own gets the Inf prefix, and the title of this last event
    // becomes the window's title.
    ScriviLog(QStringLiteral("plain"), vbOKOnly, QStringLiteral("Last"));
    FrmLog &f = form<FrmLog>();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Last"));
    const QRegularExpression stamp(QStringLiteral("^(Err|War|Inf): \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$"));
    const char *expected[][2] = {{"Err", "boom"}, {"War", "careful"}, {"Inf", "fyi"}, {"Inf", "plain"}};
    ASSERT_EQ(f.ListEvents->count(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto match = stamp.match(f.ListEvents->item(i)->text());
        ASSERT_TRUE(match.hasMatch()) << f.ListEvents->item(i)->text().toStdString();
        EXPECT_EQ(match.captured(1), QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(match.captured(2), QString::fromLatin1(expected[i][1]));
    }
    const QString today = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    // Skips the five characters of "Err: " to reach the date.
    EXPECT_TRUE(f.ListEvents->item(0)->text().mid(5).startsWith(today));
    EXPECT_TRUE(showsPicture(m.CmdDiag, m.ImgCmdDiag(1)));

    // With the 4 lines above this makes 114. The list keeps 101, so 13 fall out at the top: those
    // 4 and n0 to n8, which leaves n9 at row 0 and n109 at row 100.
    for (int i = 0; i < 110; ++i)
        ScriviLog(QStringLiteral("n%1").arg(i), vbInformation, QString());
    ASSERT_EQ(f.ListEvents->count(), kEventLogLines);
    EXPECT_TRUE(f.ListEvents->item(0)->text().endsWith(QStringLiteral(" n9")));
    EXPECT_TRUE(f.ListEvents->item(100)->text().endsWith(QStringLiteral(" n109")));
    EXPECT_EQ(f.ListEvents->currentRow(), 100);

    f.show();
    f.grab().save(picturePath(QStringLiteral("frm_log.png")));
    // The OK button counts as having seen the events: it hides the log and puts the main window's
    // button back to picture 0.
    f.CmdOK->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(showsPicture(m.CmdDiag, m.ImgCmdDiag(0)));
    f.CmdClear->click();
    EXPECT_EQ(f.ListEvents->count(), 0);
}

TEST_F(LogWindows, EventLogCloseBoxKeepsTheAlertPicture)
{
    frmMain &m = form<frmMain>();
    ScriviLog(QStringLiteral("x"), vbCritical, QString());
    FrmLog &f = form<FrmLog>();
    // An event without a title: the window keeps its own name, and its
    // button names this window.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Event Log"));
    EXPECT_EQ(f.CmdOK->text(), QStringLiteral("Close Event Log"));
    f.show();
    // Unlike the OK button, the close box hides the log without putting the button's picture back.
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(showsPicture(m.CmdDiag, m.ImgCmdDiag(1)));
}

// The event log opened from the main window leaves the other windows
// usable (the Graph button among them), and a line longer than the list
// is wide wraps at its words inside it, also once the window is narrower.
TEST_F(LogWindows, EventLogIsNotModalAndWrapsLongLines)
{
    const QString longLine = QStringLiteral(
        "Port Error: port COM1 is gone from the PC (its adapter or cable was removed) again, "
        "15 times in 30 s");
    // The short line goes in first so that the long one is the second row, the one checked for
    // wrapping.
    ScriviLog(QStringLiteral("short"), vbCritical, QString());
    ScriviLog(longLine, vbCritical, QString());
    frmMain &m = form<frmMain>();
    m.CmdDiag_Click();
    FrmLog &f = form<FrmLog>();
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no window is blocked while the log is open";
    expectSecondRowWrapped(f, *f.ListEvents);
    f.CmdOK->click();
}

TEST_F(LogWindows, ReportReachesEveryWindowAsAsked)
{
    tick = 42;
    // With the three switches on, the same report must show up in the text log, the event list and
    // the message box, which are checked in turn.
    SegnalaErrore(QStringLiteral("Timeout on command 3"), vbCritical, QStringLiteral("HART"), true, true, true);
    const QStringList log = lines(form<FrmNMLog>());
    ASSERT_EQ(log.size(), 1);
    // Compares no more than the first six characters with a freshly made line, as what follows may
    // differ between two calls.
    EXPECT_TRUE(log[0].startsWith(reportLine(QString()).left(6)));
    // The first line of a new log is timed from zero, hence 42, the counter's value.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" Timeout on command 3   msec:42")));
    EXPECT_EQ(form<FrmLog>().ListEvents->count(), 1);
    EXPECT_TRUE(form<FrmLog>().ListEvents->item(0)->text().startsWith(QStringLiteral("Err: ")));
    FrmMsgBox &b = form<FrmMsgBox>();
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.visibleIcon(), b.PictureCri);
    EXPECT_EQ(b.TxtMessage->toPlainText(), QStringLiteral(" Timeout on command 3"));
}
