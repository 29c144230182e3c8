/*
 * Builds a fixed dialog: a title, five rows that pair a status box with a condition text, and an
 * Ok button that accepts it. Nothing here checks a condition; the boxes show what is set on
 * CkStatus from outside.
 */
#include "device/ui/frm_q_exit100_en.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

FrmQExit100En::FrmQExit100En(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Parameter enabling condition"));
    auto *layout = new QVBoxLayout(this);
    LabelTitle = namedWidget<QLabel>(this, QStringLiteral("LabelTitle"),
                                     QStringLiteral("You can change this parameter when all the following conditions are met:"));
    layout->addWidget(LabelTitle);
    auto *frame = new QGroupBox(this);
    auto *grid = new QGridLayout(frame);
    const QString conditions[5] = {
        QStringLiteral("Hw is  QZ with Firmware version\ngreater than 2.2.0.0"),
        QStringLiteral("Password Level2 has been entered"),
        QStringLiteral("System is Not \"In Service\""),
        QStringLiteral("Travel Control is  \"Cutoff\" or \"SoftCutoff\""),
        QStringLiteral("Quick Exit Is Checked")};
    // Control indexes start at 1 but conditions starts at 0: box 1 goes with conditions[0], box 5
    // with conditions[4].
    for (int i = 1; i <= 5; ++i) {
        auto *box = namedElement(CkStatus, frame, QStringLiteral("CkStatus"), i);
        // Status only: the user cannot tick it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Ignoring the mouse is not enough: with focus, the box could still be toggled with the
        // space bar.
        box->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(box, i, 0);
        grid->addWidget(namedElement(LbCondition, frame, QStringLiteral("LbCondition"), i, conditions[i - 1]), i, 1);
    }
    layout->addWidget(frame);
    CmdOk = namedWidget<QPushButton>(this, QStringLiteral("CmdOk"), QStringLiteral("Ok"));
    layout->addWidget(CmdOk, 0, Qt::AlignRight);
    connect(CmdOk, &QPushButton::clicked, this, &QDialog::accept);
}
