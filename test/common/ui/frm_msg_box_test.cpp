#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_msg_box.h"
#include "common/ui/report_windows.h"
#include "support/return_key.h"
#include "support/window_system_key.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

namespace {
class MsgBoxWindow : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        installReportWindows();
    }
    // Presses a button of the message box once the caller waits for it.
    static void pressLater(QPushButton *FrmMsgBox::*button, int afterMs = 0)
    {
        QTimer::singleShot(afterMs, [button] {
            FrmMsgBox &b = form<FrmMsgBox>();
            if (b.isVisible())
                (b.*button)->click();
        });
    }
};
} // namespace

TEST_F(MsgBoxWindow, StylesPickIconButtonsAndModality)
{
    FrmMsgBox &b = form<FrmMsgBox>();
    const struct { int16_t style; QLabel *FrmMsgBox::*icon; } cases[] = {
        {vbCritical, &FrmMsgBox::PictureCri},
        {vbExclamation, &FrmMsgBox::PictureExc},
        {vbInformation, &FrmMsgBox::PictureInf},
        {vbOKOnly, &FrmMsgBox::PictureInf},
        {99, &FrmMsgBox::PictureInf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(MsgBoxMessage(QStringLiteral("Hello"), c.style, QStringLiteral("Title")), 1);
        EXPECT_TRUE(b.isVisible()); // returned while still on screen
        EXPECT_FALSE(b.isModal());
        EXPECT_EQ(b.visibleIcon(), b.*(c.icon));
        EXPECT_EQ(b.CmdOK->text(), QStringLiteral("OK"));
        EXPECT_TRUE(b.CmdNo->isHidden());
        EXPECT_EQ(b.TxtMessage->toPlainText(), QStringLiteral(" Hello"));
        EXPECT_FALSE(b.TxtDate->text().isEmpty());
        EXPECT_EQ(b.windowTitle(), QStringLiteral("Title"));
    }
    b.grab().save(picturePath(QStringLiteral("frm_msg_box_info.png")));
}

TEST_F(MsgBoxWindow, QuestionWaitsForYesOrNo)
{
    FrmMsgBox &b = form<FrmMsgBox>();
    bool wasModal = false;
    QTimer::singleShot(0, [&] { wasModal = form<FrmMsgBox>().isModal() && form<FrmMsgBox>().isVisible(); });
    pressLater(&FrmMsgBox::CmdOK);
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("Sure?"), vbYesNo, QString()), 6);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(b.response, 6);
    EXPECT_EQ(b.CmdOK->text(), QStringLiteral("Yes"));
    EXPECT_EQ(b.CmdNo->text(), QStringLiteral("No"));
    EXPECT_EQ(b.visibleIcon(), b.PictureQst);

    pressLater(&FrmMsgBox::CmdNo);
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("Sure?"), vbYesNo, QString()), 7);
    // A later information box answers OK, not the stale 7.
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("Info"), vbInformation, QString()), 1);
    EXPECT_EQ(b.response, 7);
}

TEST_F(MsgBoxWindow, SkipRetryQuestion)
{
    FrmMsgBox &b = form<FrmMsgBox>();
    QString okCaption, noCaption;
    QTimer::singleShot(0, [&] {
        okCaption = b.CmdOK->text();
        noCaption = b.CmdNo->text();
        b.grab().save(picturePath(QStringLiteral("frm_msg_box_skip_retry.png")));
        b.CmdNo->click();
    });
    EXPECT_EQ(MsgBoxSkipRetry(QStringLiteral("Pressure low"), QStringLiteral("Setup")), 7);
    EXPECT_EQ(okCaption, QStringLiteral("Skip"));
    EXPECT_EQ(noCaption, QStringLiteral("Retry"));
    pressLater(&FrmMsgBox::CmdOK);
    EXPECT_EQ(MsgBoxSkipRetry(QStringLiteral("Pressure low"), QStringLiteral("Setup")), 6);
}

TEST_F(MsgBoxWindow, ClosingOrReplacingAQuestionAnswersNo)
{
    FrmMsgBox &b = form<FrmMsgBox>();
    // First answer Yes so a stale 6 would show.
    pressLater(&FrmMsgBox::CmdOK);
    ASSERT_EQ(MsgBoxMessage(QStringLiteral("a"), vbYesNo, QString()), 6);

    QTimer::singleShot(0, [&] { b.close(); });
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("b"), vbYesNo, QString()), 7);

    QTimer::singleShot(0, [] { MsgBoxMessage(QStringLiteral("meanwhile"), vbCritical, QString()); });
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("c"), vbYesNo, QString()), 7);
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.TxtMessage->toPlainText(), QStringLiteral(" meanwhile"));
    EXPECT_EQ(b.visibleIcon(), b.PictureCri);
}

TEST_F(MsgBoxWindow, SecondMessageReplacesTheFirst)
{
    FrmMsgBox &b = form<FrmMsgBox>();
    MsgBoxMessage(QStringLiteral("one"), vbExclamation, QStringLiteral("A"));
    MsgBoxMessage(QStringLiteral("two"), vbInformation, QStringLiteral("B"));
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.TxtMessage->toPlainText(), QStringLiteral(" two"));
    EXPECT_EQ(b.windowTitle(), QStringLiteral("B"));
    EXPECT_EQ(b.visibleIcon(), b.PictureInf);
    b.CmdOK->click();
    EXPECT_FALSE(b.isVisible());
}

TEST_F(MsgBoxWindow, MessageWhileAnotherModalWindowIsOpenIsShownModal)
{
    QDialog other;
    other.setWindowModality(Qt::ApplicationModal);
    other.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &other);
    bool pressedWhileWaiting = false;
    QTimer::singleShot(0, [&] {
        FrmMsgBox &b = form<FrmMsgBox>();
        pressedWhileWaiting = b.isVisible() && b.isModal();
        b.CmdOK->click();
    });
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("while modal"), vbCritical, QString()), 1);
    EXPECT_TRUE(pressedWhileWaiting);
    EXPECT_FALSE(form<FrmMsgBox>().isVisible());

    pressLater(&FrmMsgBox::CmdNo);
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("question while modal"), vbYesNo, QString()), 7);
    other.hide();
}

TEST_F(MsgBoxWindow, ScriptedResponderKeepsTheWindowAway)
{
    ScriptedMsgBox script;
    script.answer(vbNo);
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("q"), vbYesNo, QString()), 7);
    EXPECT_FALSE(formLoaded<FrmMsgBox>());
}

// Return presses the button that has the focus: Yes, or No once the user
// has moved to it.
TEST_F(MsgBoxWindow, ReturnPressesTheFocusedButton)
{
    for (bool toNo : {false, true}) {
        QTimer::singleShot(0, [toNo] {
            FrmMsgBox &b = form<FrmMsgBox>();
            QApplication::setActiveWindow(&b);
            QPushButton *target = toNo ? b.CmdNo : b.CmdOK;
            target->setFocus(Qt::TabFocusReason);
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : target;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(focus, &release);
        });
        // Should Return do nothing, the box is closed without an answer.
        QTimer::singleShot(2000, [] { form<FrmMsgBox>().hide(); });
        const int16_t answer = MsgBoxMessage(QStringLiteral("Sure?"), vbYesNo, QString());
        EXPECT_EQ(answer, toNo ? 7 : 6) << toNo;
        EXPECT_EQ(form<FrmMsgBox>().response, toNo ? 7 : 6) << "answered, not closed";
    }
}

// With the second-button-default flag, Return alone answers No; without it
// Return answers Yes. The flag changes nothing else about the question, and
// a later plain question has Yes as its default again.
TEST_F(MsgBoxWindow, SecondButtonDefaultMakesReturnAnswerNo)
{
    const struct {
        int16_t style;
        int16_t answer;
    } cases[] = {{vbYesNo, vbYes}, {int16_t(vbYesNo | vbDefaultButton2), vbNo}, {vbYesNo, vbYes}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        bool question = false;
        QTimer::singleShot(0, [&question] {
            FrmMsgBox &b = form<FrmMsgBox>();
            question = b.isModal() && !b.CmdNo->isHidden() && b.CmdOK->text() == QStringLiteral("Yes") &&
                       b.visibleIcon() == b.PictureQst;
            pressReturnIn(b);
        });
        QTimer::singleShot(2000, [] { form<FrmMsgBox>().hide(); });
        EXPECT_EQ(MsgBoxMessage(QStringLiteral("Sure?"), c.style, QString()), c.answer);
        EXPECT_EQ(form<FrmMsgBox>().response, c.answer) << "answered, not closed";
        EXPECT_TRUE(question);
    }
}

// Keys pressed before a question is up were meant for the window under it
// (a second Escape pressed while the first one waited behind a slow
// exchange): they wait in the queue, stamped by the window system, and do
// not answer the question, which waits for its own answer.
TEST_F(MsgBoxWindow, KeysPressedBeforeTheQuestionIsUpDoNotAnswerIt)
{
    const struct {
        const char *name;
        int key;
        QPushButton *FrmMsgBox::*answer; // the answer given once the box is up
        int16_t expected;
    } cases[] = {
        {"Escape (closes without an answer: No)", Qt::Key_Escape, &FrmMsgBox::CmdOK, vbYes},
        {"Return (the default button: Yes)", Qt::Key_Return, &FrmMsgBox::CmdNo, vbNo},
    };
    FrmMsgBox &b = form<FrmMsgBox>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            auto *k = new QKeyEvent(t, c.key, Qt::NoModifier);
            k->setTimestamp(4242);
            QCoreApplication::postEvent(&b, k);
        }
        pressLater(c.answer);
        QTimer::singleShot(2000, [] { form<FrmMsgBox>().hide(); });
        EXPECT_EQ(MsgBoxMessage(QStringLiteral("Stop Step Response Test ?"), vbYesNo, QString()), c.expected);
        EXPECT_EQ(b.response, c.expected) << "answered, not closed";
    }
}

// A key that reaches the question once it is up, but was pressed before it
// was painted (a second Escape pressed right after the one that asked, in
// flight while the box came up), does not answer it either; a key pressed
// once it shows does. The window system's times tell them apart: the first
// key reaches the program with no delay, so the second one's time places
// it on the program's clock.
TEST_F(MsgBoxWindow, KeysPressedBeforeTheQuestionIsPaintedDoNotAnswerItLaterOnesDo)
{
    FrmMsgBox &b = form<FrmMsgBox>();
    QWidget under;
    under.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));
    // The window system's clock, at the program's pace.
    constexpr ulong kFirstKeyAt = 5000;
    QElapsedTimer sinceFirstKey;
    sinceFirstKey.start();
    deliverEscapeFromWindowSystem(under.windowHandle(), kFirstKeyAt);

    bool upAfterEarlyKey = false, answeredByLateKey = false;
    // A timer, not a queued call: the box's wait has begun, the keys queued
    // before it dropped.
    QTimer::singleShot(1, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        b.repaint();
        // Pressed just before the first key reached the program: before
        // the box was there.
        deliverEscapeFromWindowSystem(b.windowHandle(), kFirstKeyAt - 1);
        upAfterEarlyKey = b.isVisible();
        // Pressed now, the box painted: it answers (No).
        deliverEscapeFromWindowSystem(b.windowHandle(), kFirstKeyAt + ulong(sinceFirstKey.elapsed()) + 1);
        answeredByLateKey = !b.isVisible();
        if (b.isVisible())
            b.CmdOK->click();
    });
    EXPECT_EQ(MsgBoxMessage(QStringLiteral("Stop Step Response Test ?"), vbYesNo, QString()), vbNo);
    EXPECT_TRUE(upAfterEarlyKey) << "a key pressed before the box was painted answered it";
    EXPECT_TRUE(answeredByLateKey) << "a key pressed once the box showed was dropped";
}
