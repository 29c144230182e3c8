/*
 * Follows a report from SegnalaErrore to its destinations, and the answers of the message boxes
 * back to the caller. The fixture replaces the message log and event hooks with lambdas that write
 * to its lists, while the boxes are played by ScriptedMsgBox or by a hook set in the test. A
 * report goes to the message log first and then wherever its flags send it. The later tests make a
 * destination or a box fail and check what still gets through, with gOnError deciding whether
 * SegnalaErrore shows the error or throws it.
 */
#include "common/cp1252.h"
#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "mainwin/run_state.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {
// Records what reaches each window of the report routing.
class ReportRouting : public NmqzTest {
protected:
    // The base set-up runs first, so that the hooks set here are the ones in force during the
    // test. They capture this and are valid only while the fixture lives.
    void SetUp() override
    {
        NmqzTest::SetUp();
        reportHooks().messageLog = [this](const QString &l) { order.push_back("log:" + l); messageLog << l; };
        reportHooks().eventLog = [this](const QString &t, int s, const QString &ti) {
            order.push_back(QStringLiteral("event"));
            events << QStringLiteral("%1|%2|%3").arg(t).arg(s).arg(ti);
        };
    }
    // A log file that cannot be opened reads as empty, so tests that care whether it was created
    // ask QFile::exists instead.
    QByteArray logFile() const
    {
        QFile f(gFileLog);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList messageLog, events, order;
};
} // namespace

TEST_F(ReportRouting, EveryReportReachesTheMessageLogAndOnlyTheAskedPlacesBesides)
{
    ScriptedMsgBox box;
    // The three flags stand for the log file, the message box and the event line, in that order.
    // With all of them off, the message log still gets its line.
    SegnalaErrore(QStringLiteral("quiet"), vbCritical, QString(), false, false, false);
    ASSERT_EQ(messageLog.size(), 1);
    EXPECT_TRUE(messageLog[0].endsWith(QStringLiteral(" quiet")));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(box.calls().empty());
    EXPECT_FALSE(QFile::exists(gFileLog));

    SegnalaErrore(QStringLiteral("loud"), vbExclamation, QStringLiteral("T"), true, true, true);
    ASSERT_EQ(messageLog.size(), 2);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("loud"));
    EXPECT_EQ(box.calls()[0].style, 48);
    EXPECT_EQ(box.calls()[0].title, QStringLiteral("T"));
    EXPECT_EQ(events, QStringList{QStringLiteral("loud|48|T")});
    // Only the second report is in the file, because the first did not ask for it. The bytes are
    // the message log line plus CR LF.
    EXPECT_EQ(logFile(), toCp1252(messageLog[1] + QStringLiteral("\r\n")));
}

TEST_F(ReportRouting, ReportLineIsDateTimeBlankText)
{
    const QDateTime t(QDate(2024, 3, 9), QTime(14, 5, 7));
    EXPECT_EQ(NowText(t), QLocale().toString(t.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
                              QLocale().toString(t.time(), QLocale::LongFormat));
    const QString line = reportLine(QStringLiteral("two\r\nlines"));
    // The clock runs on between the call and this check, so only the date and the text are
    // compared, not the time.
    EXPECT_TRUE(line.startsWith(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(" ")));
    EXPECT_TRUE(line.endsWith(QStringLiteral(" two\r\nlines")));
}

TEST_F(ReportRouting, LogFileIsAppendedInWindows1252WithCrLf)
{
    SegnalaErrore(QStringLiteral("first 20°C"), 0, QString(), true, false, false);
    SegnalaErrore(QStringLiteral("second"), 0, QString(), true, false, false);
    const QByteArray bytes = logFile();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at LF gives two lines and an empty rest after the last line end; the CR stays on
    // each line.
    ASSERT_EQ(lines.size(), 3);
    // The degree sign must be the single byte B0. The literal is split because the C after it
    // would otherwise be read as another hex digit.
    EXPECT_TRUE(lines[0].endsWith(" first 20\xB0" "C\r"));
    EXPECT_TRUE(lines[1].endsWith(" second\r"));
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST_F(ReportRouting, MessageBoxComesBeforeTheEventLine)
{
    // This box writes to the same list as the two log hooks, which makes the order across all
    // three visible.
    reportHooks().msgBox = [this](const QString &, int, const QString &) {
        order.push_back(QStringLiteral("box"));
        return 0;
    };
    SegnalaErrore(QStringLiteral("x"), vbInformation, QString(), false, true, true);
    ASSERT_EQ(order.size(), 3);
    EXPECT_TRUE(order[0].startsWith(QStringLiteral("log:")));
    EXPECT_EQ(order[1], QStringLiteral("box"));
    EXPECT_EQ(order[2], QStringLiteral("event"));
}

TEST_F(ReportRouting, UnwritableLogFileDoesNotSwallowTheBoxOrTheEventLine)
{
    // The parent folder does not exist, so opening the log file fails with error 75.
    gFileLog = QDir(folder()).filePath(QStringLiteral("missing/folder/NMQZ.log"));
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed);
        // When true, the file error ends in a system box; when false, it reaches the caller as a
        // VbError.
        gOnError = armed;
        ScriptedMsgBox box;
        events.clear();
        messageLog.clear();
        bool thrown = false;
        try {
            SegnalaErrore(QStringLiteral("device lost"), vbCritical, QStringLiteral("Link"), true, true, true);
        } catch (const VbError &e) {
            thrown = true;
            EXPECT_EQ(e.number, 75);
        }
        EXPECT_EQ(thrown, !armed);
        // In both cases the file error must wait until the message log, the box and the event line
        // have had the report.
        EXPECT_EQ(messageLog.size(), 1);
        EXPECT_EQ(events.size(), 1);
        ASSERT_GE(box.calls().size(), 1u);
        EXPECT_EQ(box.calls()[0].kind, MsgBoxCall::Message);
        EXPECT_EQ(box.calls()[0].text, QStringLiteral("device lost"));
        if (armed) {
            ASSERT_EQ(box.calls().size(), 2u);
            EXPECT_EQ(box.calls()[1].kind, MsgBoxCall::Api);
            EXPECT_TRUE(box.calls()[1].text.startsWith(QStringLiteral("Error 75 in Sub 'SegnalaErrore'\r\n")));
            EXPECT_EQ(box.calls()[1].style, 48);
            // The error box carries its own title, not the "Link" of the report.
            EXPECT_EQ(box.calls()[1].title, QStringLiteral("Log Message"));
        }
    }
}

TEST_F(ReportRouting, StyleOutsideSixteenBitsIsAnOverflowAfterTheLogLine)
{
    gOnError = true;
    {
        ScriptedMsgBox box;
        // 70000 is above 32767, the largest 16-bit value. The message log and the file are written
        // before the overflow, but the report's own box and event line are not reached.
        SegnalaErrore(QStringLiteral("odd"), 70000, QString(), true, true, true);
        EXPECT_EQ(messageLog.size(), 1);
        EXPECT_TRUE(QFile::exists(gFileLog));
        EXPECT_TRUE(events.isEmpty());
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_EQ(box.calls()[0].kind, MsgBoxCall::Api);
        EXPECT_EQ(box.calls()[0].text, QStringLiteral("Error 6 in Sub 'SegnalaErrore'\r\nOverflow"));
    }
    gOnError = false;
    try {
        // -40000 is below -32768, and asking for the event line alone is enough to overflow.
        SegnalaErrore(QStringLiteral("odd"), -40000, QString(), false, false, true);
        ADD_FAILURE();
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, 6);
    }
}

TEST_F(ReportRouting, ErroreInSubReportsThePendingErrorToLogAndBoxOnly)
{
    ScriptedMsgBox box;
    bool cursorRestored = false;
    reportHooks().restoreCursor = [&] { cursorRestored = true; };
    try {
        throw VbError(13, QStringLiteral("Type mismatch"));
    } catch (...) {
        // The error is taken from the exception being handled, so this call has to stand inside
        // the catch block.
        ErroreInSub(QStringLiteral("CaricaFile"));
    }
    const QString expected = QStringLiteral("Error 13 in Sub CaricaFile\r\nType mismatch");
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, expected);
    EXPECT_EQ(box.calls()[0].style, 0);
    EXPECT_EQ(box.calls()[0].title, QString());
    ASSERT_EQ(messageLog.size(), 1);
    EXPECT_TRUE(messageLog[0].endsWith(QStringLiteral(" ") + expected));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(QFile::exists(gFileLog));
    EXPECT_TRUE(cursorRestored);

    box.clear();
    // With no exception in flight the report is still shown, with number 0 and an empty
    // description.
    ErroreInSub(QStringLiteral("Nothing"));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("Error 0 in Sub Nothing\r\n"));
}

TEST_F(ReportRouting, OnlyQuestionsReturnTheAnswer)
{
    int next = 7;
    reportHooks().msgBox = [&](const QString &, int, const QString &) { return next; };
    reportHooks().skipRetry = [&](const QString &, const QString &) { return next; };
    // The box answers 7 each time, but only the Yes/No style passes that on; the others give 1,
    // including style 3.
    const struct { int16_t style; int16_t result; } cases[] = {
        {vbYesNo, 7}, {vbCritical, 1}, {vbExclamation, 1}, {vbInformation, 1}, {vbOKOnly, 1}, {3, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MsgBoxMessage(QStringLiteral("q"), c.style, QString()), c.result) << c.style;
    // The hooks hold next by reference, so this changes their answer; a second value shows that
    // the result is passed through and not fixed.
    next = 6;
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("q"), vbYesNo, QString()), 6);
    EXPECT_EQ(MsgBoxSkipRetry(QStringLiteral("q"), QString()), 6);
}

// The default-button flag keeps a Yes/No question a question: the box's
// answer comes back, the box sees the whole style, and a scripted
// responder answers it from its script.
TEST_F(ReportRouting, SecondButtonDefaultIsStillAQuestion)
{
    int seenStyle = -1;
    reportHooks().msgBox = [&](const QString &, int style, const QString &) {
        seenStyle = style;
        return int(vbNo);
    };
    const int16_t style = vbYesNo | vbDefaultButton2;
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("q"), style, QString()), vbNo);
    // The box gets both parts of the style: 4 for Yes/No plus 256 for the second button as
    // default.
    EXPECT_EQ(seenStyle, 260);
    // The flag alone does not make an information box a question.
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("i"), int16_t(vbInformation | vbDefaultButton2), QString()), vbOK);

    ScriptedMsgBox script;
    script.answer(vbNo);
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("q"), style, QString()), vbNo);
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_EQ(script.calls()[0].style, 260);
}

TEST_F(ReportRouting, FailingBoxFallsBackToTheSystemBox)
{
    reportHooks().msgBox = [](const QString &, int, const QString &) -> int { throw VbError(5); };
    reportHooks().skipRetry = [](const QString &, const QString &) -> int { throw VbError(9); };
    QStringList api;
    reportHooks().apiBox = [&](const QString &t, int s, const QString &ti) {
        api << QStringLiteral("%1|%2|%3").arg(t).arg(s).arg(ti);
        return 1;
    };
    // The box's exception does not reach the caller. A question without an answer gives 0, while a
    // plain message still gives 1, since its result never depended on the box.
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("q"), vbYesNo, QStringLiteral("Ttl")), 0);
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("i"), vbCritical, QStringLiteral("Ttl")), 1);
    EXPECT_EQ(MsgBoxSkipRetry(QStringLiteral("s"), QStringLiteral("W")), 0);
    ASSERT_EQ(api.size(), 3);
    // The system box shows the error instead of the question, with style 48 whatever style was
    // asked for, but keeps the caller's title.
    EXPECT_EQ(api[0], QStringLiteral("Error 5 in Sub 'MsgBoxMessage'\r\nInvalid procedure call or argument|48|Ttl"));
    EXPECT_EQ(api[2], QStringLiteral("Error 9 in Sub 'MsgBoxSkipRetry'\r\nSubscript out of range|48|W"));
}
