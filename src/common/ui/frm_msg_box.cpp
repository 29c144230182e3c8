#include "common/ui/frm_msg_box.h"

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/ui/window_place.h"
#include "common/util.h"
#include "common/vb.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

namespace {
QLabel *makeIcon(QWidget *parent, QStyle::StandardPixmap which, const char *name)
{
    auto *l = named(new QLabel(parent), QString::fromLatin1(name));
    const int w = twipsToPixels(500), h = twipsToPixels(570);
    l->setFixedSize(w, h);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    return l;
}
// Drops the key presses already waiting when a box that waits for an
// answer comes up: they were pressed before it was there, for the window
// under it (a second Escape pressed while the first one waited behind a
// slow exchange), and must not answer it. One pass of the event loop
// delivers what waits, timers and sockets left for later. A key from the
// window system is spontaneous and carries the time it was pressed; a key
// that a handler run in this pass sends itself is neither, and goes on.
class QueuedKeysDrop final : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            const auto *k = static_cast<const QKeyEvent *>(e);
            return k->spontaneous() || k->timestamp() != 0;
        }
        default: return false;
        }
    }
};

// The program's own milliseconds, from its first use.
int64_t programMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

// The window system times each input event on its own clock. The smallest
// difference seen between an event's arrival and its time is the least
// delay of any: a key's time plus it is when the key was pressed on the
// program's clock (or a little after).
int64_t gInputClockOffset = 0;
bool gInputClockKnown = false;
const RunStateReset resetInputClock([] { gInputClockKnown = false; });

void noteInputTime(const QInputEvent &e)
{
    if (e.timestamp() == 0)
        return;
    const int64_t offset = programMs() - int64_t(e.timestamp());
    if (!gInputClockKnown || offset < gInputClockOffset)
        gInputClockOffset = offset;
    gInputClockKnown = true;
}

bool isKeyEvent(QEvent::Type t)
{
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
}

void dropQueuedKeys()
{
    QueuedKeysDrop drop;
    qApp->installEventFilter(&drop);
    // Keys that an exchange's keep-alive left with the window system wait
    // in the platform's queue, which the event loop reads only once woken.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    qApp->removeEventFilter(&drop);
}
} // namespace

FrmMsgBox::FrmMsgBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMsgBox"));
    markAsBox(*this);
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PictureCri = makeIcon(this, QStyle::SP_MessageBoxCritical, "PictureCri");
    PictureQst = makeIcon(this, QStyle::SP_MessageBoxQuestion, "PictureQst");
    PictureExc = makeIcon(this, QStyle::SP_MessageBoxWarning, "PictureExc");
    PictureInf = makeIcon(this, QStyle::SP_MessageBoxInformation, "PictureInf");

    TxtDate = named(new QLineEdit(this), QStringLiteral("TxtDate"));
    TxtDate->setReadOnly(true);
    TxtDate->setFrame(false);
    TxtMessage = named(new QPlainTextEdit(this), QStringLiteral("TxtMessage"));
    TxtMessage->setReadOnly(true);

    CmdOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("CmdOK"));
    CmdNo = named(new QPushButton(QStringLiteral("No"), this), QStringLiteral("CmdNo"));
    // Return presses the button that has the focus (the dialog makes a
    // focused auto-default button its default one).
    for (QPushButton *b : {CmdOK, CmdNo}) {
        b->setFixedSize(twipsToPixels(915), twipsToPixels(330) + 4);
        b->setAutoDefault(true);
    }
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdNo, &QPushButton::clicked, this, [this] { CmdNo_Click(); });

    // Icons in a column at the left, the one on show 620 twips from the top.
    auto *icons = new QVBoxLayout;
    icons->setContentsMargins(0, 0, 0, 0);
    icons->addSpacing(twipsToPixels(620) - 9);
    for (QLabel *l : {PictureInf, PictureExc, PictureCri, PictureQst})
        icons->addWidget(l);
    icons->addStretch(1);

    auto *text = new QVBoxLayout;
    text->addWidget(TxtDate);
    text->addWidget(TxtMessage, 1);

    auto *top = new QHBoxLayout;
    top->addLayout(icons);
    top->addLayout(text, 1);

    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch(1);
    buttonRow_->addWidget(CmdOK);
    buttonRow_->addWidget(CmdNo);
    buttonRow_->addStretch(1);

    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttonRow_);

    resize(twipsToPixels(5055) + 40, twipsToPixels(2220) + 40);
    qApp->installEventFilter(this);
    showIcon(PictureInf);
    CmdNo->hide();
}

bool FrmMsgBox::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type t = e->type();
    const bool key = isKeyEvent(t);
    if (!key && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease)
        return false;
    const auto *input = static_cast<const QInputEvent *>(e);
    if (!e->spontaneous() || input->timestamp() == 0)
        return false;
    noteInputTime(*input);
    if (!key || !isVisible() || CmdNo->isHidden())
        return false;
    // Only the box's own keys: those of the windows it blocks Qt drops.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    const bool forBox = widget ? widget->window() == this : watched == windowHandle();
    if (!forBox)
        return false;
    const int64_t pressedAt = int64_t(input->timestamp()) + gInputClockOffset;
    return !painted_ || pressedAt < paintedAtMs_;
}

void FrmMsgBox::paintEvent(QPaintEvent *e)
{
    if (!painted_) {
        painted_ = true;
        paintedAtMs_ = programMs();
    }
    QDialog::paintEvent(e);
}

FrmMsgBox::~FrmMsgBox()
{
    for (QEventLoop *l : loops_)
        l->exit();
}

QLabel *FrmMsgBox::visibleIcon() const
{
    for (QLabel *l : {PictureCri, PictureQst, PictureExc, PictureInf})
        if (!l->isHidden())
            return l;
    return nullptr;
}

void FrmMsgBox::showIcon(QLabel *icon)
{
    for (QLabel *l : {PictureCri, PictureQst, PictureExc, PictureInf})
        l->setVisible(l == icon);
}

void FrmMsgBox::prepare(const QString &title)
{
    // A message still on screen is replaced by the new one.
    if (isVisible())
        hide();
    CmdNo->setText(QStringLiteral("No"));
    CmdOK->setText(QStringLiteral("OK"));
    CmdNo->hide();
    defaultButton_ = CmdOK;
    buttonRow_->setSpacing(6);
    setWindowTitle(title);
    TxtDate->setText(NowText());
}

void FrmMsgBox::placePair()
{
    // The pair is centred, half a button apart.
    CmdNo->show();
    buttonRow_->setSpacing(CmdOK->width() / 2);
}

void FrmMsgBox::setQuestion(const QString &text, int16_t style)
{
    showIcon(PictureQst);
    CmdOK->setText(QStringLiteral("Yes"));
    placePair();
    if (msgSecondButtonDefault(style))
        defaultButton_ = CmdNo;
    TxtMessage->setPlainText(QStringLiteral(" ") + text);
}

void FrmMsgBox::ShowQuestionAhead(const QString &text, int16_t style, const QString &title)
{
    prepare(title);
    setQuestion(text, style);
    ahead_ = ++showing_;
    aheadStyle_ = style;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    focusDefaultButton();
}

int16_t FrmMsgBox::ShowMessage(const QString &text, int16_t style, const QString &title)
{
    // The question already on screen, shown ahead: its wait begins now.
    const uint64_t ahead = std::exchange(ahead_, 0);
    if (ahead != 0 && ahead == showing_ && answered_ != ahead && isVisible() && msgStyleKind(style) == vbYesNo &&
        style == aheadStyle_ && windowTitle() == title && TxtMessage->toPlainText() == QStringLiteral(" ") + text)
        return runModal() ? response : int16_t(vbNo);
    prepare(title);
    bool question = false;
    switch (msgStyleKind(style)) {
    case vbCritical: showIcon(PictureCri); break;
    case vbExclamation: showIcon(PictureExc); break;
    case vbInformation: showIcon(PictureInf); break;
    case vbYesNo:
        setQuestion(text, style);
        question = true;
        break;
    default:
        showIcon(PictureInf);
        if (InIDE())
            TxtDate->setText(QStringLiteral("msgtype sbagliato!"));
        break;
    }
    TxtMessage->setPlainText(QStringLiteral(" ") + text);
    if (question) {
        // Closed or replaced without an answer counts as "No".
        return runModal() ? response : int16_t(vbNo);
    }
    // While another modal window is open a window without modality could
    // not be used, so the message is then shown modal as well.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        runModal();
    else
        showModeless();
    return vbOK;
}

int16_t FrmMsgBox::ShowSkipRetry(const QString &text, const QString &title)
{
    prepare(title);
    showIcon(PictureQst);
    CmdOK->setText(QStringLiteral("Skip"));
    CmdNo->setText(QStringLiteral("Retry"));
    placePair();
    TxtMessage->setPlainText(QStringLiteral(" ") + text);
    return runModal() ? response : int16_t(vbNo);
}

void FrmMsgBox::focusDefaultButton()
{
    QPushButton *b = defaultButton_ ? defaultButton_ : CmdOK;
    b->setDefault(true);
    b->setFocus();
}

void FrmMsgBox::showModeless()
{
    ++showing_;
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowModal, false);
    show();
    raise();
    activateWindow();
    focusDefaultButton();
}

bool FrmMsgBox::runModal()
{
    const uint64_t mine = ++showing_;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    focusDefaultButton();
    dropQueuedKeys();
    QEventLoop loop;
    loops_.push_back(&loop);
    // Answered, or replaced by another message, while the keys were dropped.
    if (isVisible() && showing_ == mine && answered_ != mine)
        loop.exec(QEventLoop::DialogExec);
    std::erase(loops_, &loop);
    return answered_ == mine;
}

void FrmMsgBox::hideEvent(QHideEvent *e)
{
    // Hiding ends every wait for this window that is running; a wait that
    // begins after this (a new question replacing the old one) goes on.
    if (!e->spontaneous())
        for (QEventLoop *l : loops_)
            l->exit();
    painted_ = false;
    QDialog::hideEvent(e);
}

void FrmMsgBox::reject()
{
    // Escape or the close box: the window hides without an answer.
    hide();
}

void FrmMsgBox::CmdOK_Click()
{
    response = vbYes;
    answered_ = showing_;
    hide();
}

void FrmMsgBox::CmdNo_Click()
{
    response = vbNo;
    answered_ = showing_;
    hide();
}
