// The program's own message box: an icon by style, the date and time the
// message was shown, the text and either "OK" or a pair of answer buttons.
// Only questions (Yes/No and Skip/Retry) block their caller; every other
// message is shown and the caller carries on. One window serves every
// message: a new message hides the one on screen and takes its place.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdint>
#include <vector>

class QEventLoop;
class QHBoxLayout;

class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget *parent = nullptr);
    ~FrmMsgBox() override;

    QLabel *PictureCri = nullptr;
    QLabel *PictureQst = nullptr;
    QLabel *PictureExc = nullptr;
    QLabel *PictureInf = nullptr;
    QLineEdit *TxtDate = nullptr;
    QPlainTextEdit *TxtMessage = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdNo = nullptr;

    // The button last pressed: 6 CmdOK, 7 CmdNo. Not reset by a new message.
    int16_t response = 0;

    // Shows a message by style (16, 48, 64, 4, anything else like 64).
    // Style 4 waits for Yes (6) or No (7); the others return 1 at once.
    // With vbDefaultButton2 added, No is the button Return presses.
    int16_t ShowMessage(const QString &text, int16_t style, const QString &title);
    // Shows a Yes/No question (style as ShowMessage's) without waiting for
    // its answer: the ShowMessage of the same question that follows waits
    // on this showing instead of preparing the box again.
    void ShowQuestionAhead(const QString &text, int16_t style, const QString &title);
    // Shows the Skip/Retry question; 6 for "Skip", 7 for "Retry".
    int16_t ShowSkipRetry(const QString &text, const QString &title);

    void CmdOK_Click();
    void CmdNo_Click();

    // The icon on show (tests and pictures).
    QLabel *visibleIcon() const;

public slots:
    void reject() override;

protected:
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    // Keys for the box that were pressed before it was painted, as the
    // window system timed them, are dropped: they were meant for the window
    // under it (a second Escape pressed right after the one that asked).
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void prepare(const QString &title);
    // The Yes/No pair, its icon and default button, and the text.
    void setQuestion(const QString &text, int16_t style);
    void showIcon(QLabel *icon);
    void placePair();
    // Shows the window and waits until it is hidden; true when one of the
    // two buttons answered this showing.
    bool runModal();
    void showModeless();
    // Gives the button Return presses the focus (and the default).
    void focusDefaultButton();

    QHBoxLayout *buttonRow_ = nullptr;
    QPushButton *defaultButton_ = nullptr; // the button Return presses when shown
    uint64_t showing_ = 0;  // number of the current showing
    uint64_t answered_ = 0; // showing that a button answered
    uint64_t ahead_ = 0;    // showing of a question shown ahead, its wait still to come
    bool painted_ = false;    // painted since it was last shown
    int64_t paintedAtMs_ = 0; // when (programMs)
    int16_t aheadStyle_ = 0; // that question's style
    std::vector<QEventLoop *> loops_;
};
