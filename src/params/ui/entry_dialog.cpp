/*
 * Provides the common parts of an entry dialog: name label, red error label and two picture
 * buttons. The buttons, Enter, Escape and closing the window all lead to CmdInvia_Click or
 * CmdAnnulla_Click. Form_Activate runs at each show event.
 */
#include "params/ui/entry_dialog.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

EntryDialog::EntryDialog(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LbNomePar = named(new QLabel(QStringLiteral("Nome")), QStringLiteral("LbNomePar"));
    LbErr = named(new QLabel(QStringLiteral("Err")), QStringLiteral("LbErr"));
    LbErr->setStyleSheet(QStringLiteral("color: red"));
    CmdInvia = named(new QPushButton, QStringLiteral("CmdInvia"));
    CmdInvia->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // With auto-default on, Enter would press whichever button has the focus; off, the key reaches
    // keyPressEvent.
    CmdInvia->setAutoDefault(false);
    // Picture buttons the size of a captioned one, never squeezed.
    const QSize button(75, 28);
    CmdInvia->setMinimumSize(button);
    CmdAnnulla = named(new QPushButton, QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CmdAnnulla->setAutoDefault(false);
    CmdAnnulla->setMinimumSize(button);

    connect(CmdInvia, &QPushButton::clicked, this, [this] { CmdInvia_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
}

EntryDialog::~EntryDialog()
{
    // The children are deleted later, by the base class. Cutting their connections now keeps a
    // late signal from calling into a dialog that is already partly destroyed.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

// The caller has to put the returned layout into its own, which then takes ownership.
QLayout *EntryDialog::buttonRow()
{
    LbErr->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdInvia);
    buttons->addWidget(CmdAnnulla);
    auto *rows = new QVBoxLayout;
    rows->addWidget(LbErr);
    rows->addLayout(buttons);
    return rows;
}

void EntryDialog::ShowError(const QString &text)
{
    // Error texts are written like captions: "&&" shows one ampersand.
    LbErr->setText(ShownCaption(text));
    LbErr->setVisible(true);
}

void EntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void EntryDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A click on a disabled button does nothing, so the key obeys the button's state.
        CmdInvia->click();
        return;
    case Qt::Key_Escape:
        CmdAnnulla->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Does not call the base reject, so closing is up to CmdAnnulla_Click; calling reject() from there
// without naming the base class would recurse.
void EntryDialog::reject() { CmdAnnulla_Click(); }
