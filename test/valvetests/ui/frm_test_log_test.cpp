// The tests log: lines to the log window and to the visible test window,
// the window's controls, layout, hiding and its place beside a test window.
#include "common/ui/forms.h"
#include "support/control_table.h"
#include "support/wrapped_list.h"
#include "test_support.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/frm_valve_signature.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>

namespace {

class TestLogTest : public NmqzTest {};

QStringList lines(const QListWidget &l)
{
    QStringList out;
    for (int i = 0; i < l.count(); ++i)
        out << l.item(i)->text();
    return out;
}

TEST_F(TestLogTest, LinesGoToTheLogAndTheFirstVisibleTestWindow)
{
    // No test window visible: only the log gets the line.
    AggiungiEventoTest(QStringLiteral("Frequency test finished"));
    FrmTestLog &log = form<FrmTestLog>();
    ASSERT_EQ(log.ListEvents->count(), 1);
    const QString first = log.ListEvents->item(0)->text();
    EXPECT_TRUE(first.endsWith(QStringLiteral(": Frequency test finished"))) << first.toStdString();
    EXPECT_GT(first.indexOf(QStringLiteral(": ")), 0) << "a date and time first";
    EXPECT_FALSE(log.isVisible()) << "writing does not show the log";

    // Step and wave windows visible: the step window's list only.
    form<FrmTestFreq>().show();
    form<FrmStepResponse>().show();
    AggiungiEventoTest(QStringLiteral("Step test started"));
    EXPECT_EQ(form<FrmStepResponse>().ListEvents->count(), 1);
    EXPECT_EQ(form<FrmTestFreq>().ListEvents->count(), 0);
    form<FrmStepResponse>().hide();
    form<FrmValveSignature>().show();
    AggiungiEventoTest(QStringLiteral("Valve test started"));
    EXPECT_EQ(form<FrmValveSignature>().ListEvents->count(), 1);
    EXPECT_EQ(form<FrmTestFreq>().ListEvents->count(), 0);
    form<FrmValveSignature>().hide();
    AggiungiEventoTest(QStringLiteral("Wave"));
    EXPECT_EQ(form<FrmTestFreq>().ListEvents->count(), 1);
    EXPECT_EQ(log.ListEvents->count(), 4);
    EXPECT_TRUE(lines(*log.ListEvents).last().endsWith(QStringLiteral(": Wave")));
}

TEST_F(TestLogTest, ManyLinesKeepTheNewestInViewWithNothingSelected)
{
    FrmTestFreq &w = form<FrmTestFreq>();
    w.resize(400, 300);
    w.ListEvents->setGeometry(0, 0, 380, 200);
    w.show();
    for (int i = 0; i < 1000; ++i)
        AggiungiEventoTest(QStringLiteral("line %1").arg(i));
    QListWidget &l = *w.ListEvents;
    ASSERT_EQ(l.count(), 1000);
    EXPECT_TRUE(l.selectedItems().isEmpty());
    EXPECT_EQ(l.currentRow(), -1);
    QCoreApplication::processEvents();
    const QRect r = l.visualItemRect(l.item(999));
    EXPECT_TRUE(l.viewport()->rect().intersects(r)) << "the newest line is in view";
    EXPECT_EQ(form<FrmTestLog>().ListEvents->count(), 1000);
}

// Escape closes the tests log as "Close Tests Log" does, wherever the
// focus is in it; the lines stay.
TEST_F(TestLogTest, EscapeClosesTheTestsLog)
{
    FrmTestLog &log = form<FrmTestLog>();
    AggiungiEventoTest(QStringLiteral("kept"));
    for (QWidget *target :
         {static_cast<QWidget *>(log.ListEvents), static_cast<QWidget *>(log.CmdOK), static_cast<QWidget *>(&log)}) {
        SCOPED_TRACE(target->objectName().toStdString());
        log.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &escape);
        EXPECT_FALSE(log.isVisible());
    }
    EXPECT_EQ(log.ListEvents->count(), 1);
}

// A verdict longer than the log is wide is read whole: its line wraps
// inside the list, which never scrolls sideways, also after the window is
// made narrower.
TEST_F(TestLogTest, LongVerdictWrapsInsideTheLog)
{
    const QString verdict = QStringLiteral(
        "Test completed with 35 samples missing (0.6 s from 1.9 s: the device did not answer 14 polls; "
        "0.4 s from 5.2 s: the PC was busy)");
    AggiungiEventoTest(QStringLiteral("short line"));
    AggiungiEventoTest(verdict);
    FrmTestLog &log = form<FrmTestLog>();
    log.show();
    expectSecondRowWrapped(log, *log.ListEvents);
}

TEST_F(TestLogTest, WindowControlsLayoutClearAndHiding)
{
    checkWindows({{"FrmTestLog",
                   [] { return static_cast<QWidget *>(&form<FrmTestLog>()); },
                   "Tests Log",
                   {{"LbListEvents", "TESTS  EVENT  LOG", Kind::Label},
                    {"ListEvents", nullptr, Kind::List},
                    {"CmdClear", "Clear History Events", Kind::Button},
                    {"CmdOK", "Close Tests Log", Kind::Button}}}});
    FrmTestLog &log = form<FrmTestLog>();
    EXPECT_FALSE(log.windowIcon().isNull());
    EXPECT_FALSE(log.CmdClear->icon().isNull());
    EXPECT_FALSE(log.CmdOK->icon().isNull());

    log.resize(600, 450);
    log.Form_Resize();
    EXPECT_NEAR(log.ListEvents->width(), 600 - 700 / 15, 1);
    EXPECT_NEAR(log.ListEvents->height(), 450 - 2000 / 15, 1);
    EXPECT_EQ(log.CmdOK->x() + log.CmdOK->width(), log.ListEvents->x() + log.ListEvents->width());
    EXPECT_NEAR(log.CmdOK->y(), 450 - log.CmdOK->height() - 700 / 15, 1);
    EXPECT_NEAR(log.CmdClear->x() + log.CmdClear->width(), log.CmdOK->x() - 200 / 15, 1);
    EXPECT_EQ(log.CmdClear->y(), log.CmdOK->y());
    EXPECT_EQ(log.LbListEvents->width(), log.ListEvents->width());
    // Smaller than its margins: controls stay.
    const QRect before = log.ListEvents->geometry();
    log.resize(30, 30);
    log.Form_Resize();
    EXPECT_EQ(log.ListEvents->geometry(), before);
    log.resize(600, 450);
    AggiungiEventoTest(QStringLiteral("Valve signature test started"));
    log.grab().save(picturePath(QStringLiteral("frm_test_log.png")));
    log.CmdClear_Click();

    // Clear empties; the title bar's close hides and keeps the lines.
    AggiungiEventoTest(QStringLiteral("a"));
    AggiungiEventoTest(QStringLiteral("b"));
    log.show();
    QCloseEvent close;
    QCoreApplication::sendEvent(&log, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(log.isVisible());
    EXPECT_EQ(log.ListEvents->count(), 2);
    log.CmdClear_Click();
    EXPECT_EQ(log.ListEvents->count(), 0);
    log.show();
    log.CmdOK_Click();
    EXPECT_FALSE(log.isVisible());
}

TEST_F(TestLogTest, ShownAtTheRightEdgeBesideTheTestWindowUnlessVisible)
{
    FrmValveSignature &w = form<FrmValveSignature>();
    w.move(40, 120);
    w.show();
    AggiungiEventoTest(QStringLiteral("before"));
    MostraLogTest(w);
    FrmTestLog &log = form<FrmTestLog>();
    EXPECT_TRUE(log.isVisible());
    // Its frame ends at the right edge of the screen, not past it.
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    EXPECT_EQ(log.frameGeometry().right() + 1, screenWidth);
    EXPECT_EQ(log.y(), w.y());
    // Moved by the user while visible: stays there.
    log.move(10, 10);
    MostraLogTest(w);
    EXPECT_EQ(log.pos(), QPoint(10, 10));
    // Hidden and shown again: placed again, lines kept.
    log.close();
    w.move(40, 200);
    MostraLogTest(w);
    EXPECT_EQ(log.y(), w.y());
    EXPECT_EQ(log.frameGeometry().right() + 1, screenWidth);
    EXPECT_EQ(log.ListEvents->count(), 1);
}

} // namespace
