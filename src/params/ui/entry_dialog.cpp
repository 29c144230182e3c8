#include "params/ui/entry_dialog.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>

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
    CmdInvia->setAutoDefault(false);
    CmdAnnulla = named(new QPushButton, QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CmdAnnulla->setAutoDefault(false);

    connect(CmdInvia, &QPushButton::clicked, this, [this] { CmdInvia_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
}

EntryDialog::~EntryDialog()
{
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

QHBoxLayout *EntryDialog::buttonRow()
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LbErr, 1);
    buttons->addWidget(CmdInvia);
    buttons->addWidget(CmdAnnulla);
    return buttons;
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
        CmdInvia->click();
        return;
    case Qt::Key_Escape:
        CmdAnnulla->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void EntryDialog::reject() { CmdAnnulla_Click(); }
