/*
 * Builds a window with a heading, a list and two buttons, and wires the buttons to their handlers
 * in the constructor. Lines come from outside through the public ListEvents; here the list is only
 * emptied, by the clear button. Closing hides the window and leaves the list as it is, then sets
 * the icon of a button on the main window.
 */
#include "common/ui/frm_log.h"

#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "mainwin/ui/frm_main.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FrmLog::FrmLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLog"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(kEventLogTitle);

    LbListEvents = named(new QLabel(QStringLiteral("EVENT LOG"), this), QStringLiteral("LbListEvents"));
    LbListEvents->setAlignment(Qt::AlignCenter);
    LbListEvents->setFixedHeight(twipsToPixels(330));
    QFont bold = LbListEvents->font();
    bold.setBold(true);
    LbListEvents->setFont(bold);
    ListEvents = named(new QListWidget(this), QStringLiteral("ListEvents"));
    // A line longer than the list is wrapped at its words, as in the tests
    // log, so that a port's cause is read whole without scrolling sideways.
    ListEvents->setWordWrap(true);
    // With elision on, a line that does not fit could end in dots instead of showing its full
    // text.
    ListEvents->setTextElideMode(Qt::ElideNone);
    // The items are laid out again whenever the list is resized, so the wrapping follows the new
    // width.
    ListEvents->setResizeMode(QListView::Adjust);
    ListEvents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto makeButton = [this](const QString &caption, const char *icon, const char *name) {
        auto *b = named(new QPushButton(LoadResIcon(QString::fromLatin1(icon)), QString(), this), QString::fromLatin1(name));
        b->setToolTip(caption);
        b->setText(caption);
        b->setMinimumSize(twipsToPixels(700), twipsToPixels(600));
        // Push buttons in a QDialog are auto-default unless told otherwise; with this off, Return
        // pressed in the list does not press Clear or Close.
        b->setAutoDefault(false);
        return b;
    };
    CmdClear = makeButton(QStringLiteral("Clear History Events"), "CLEAR", "CmdClear");
    CmdOK = makeButton(QStringLiteral("Close Event Log"), "EXIT", "CmdOK");
    connect(CmdClear, &QPushButton::clicked, this, [this] { CmdClear_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdClear);
    buttons->addSpacing(twipsToPixels(200));
    buttons->addWidget(CmdOK);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(twipsToPixels(360), twipsToPixels(150), twipsToPixels(340), twipsToPixels(300));
    all->addWidget(LbListEvents);
    all->addWidget(ListEvents, 1);
    all->addLayout(buttons);
    resize(twipsToPixels(7770), twipsToPixels(6630));
}

void FrmLog::CmdClear_Click() { ListEvents->clear(); }

void FrmLog::CmdOK_Click()
{
    hide();
    frmMain &m = form<frmMain>();
    // The icon is made from the pixmap held by element 0 of ImgCmdDiag.
    m.CmdDiag->setIcon(QIcon(m.ImgCmdDiag(0)->pixmap()));
}
