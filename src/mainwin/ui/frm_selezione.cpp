#include "mainwin/ui/frm_selezione.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QStyle>
#include <QVBoxLayout>

FrmSelezione::FrmSelezione(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Communication"));
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("Communication Port"), this);
    auto *grid = new QGridLayout(frame);
    CmbModalita = namedWidget<QComboBox>(frame, QStringLiteral("CmbModalita"));
    CmbModalita->addItems({QStringLiteral("RS232"), QStringLiteral("HART MODEM")});
    CmbPorta = namedWidget<QComboBox>(frame, QStringLiteral("CmbPorta"));
    CmbBaudRate = namedWidget<QComboBox>(frame, QStringLiteral("CmbBaudRate"));
    CmbBaudRate->addItems({QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                           QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                           QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                           QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200"),
                           QStringLiteral("128000"), QStringLiteral("256000")});
    CmbBaudRate->hide();
    LbPollingAddress = namedWidget<QLabel>(frame, QStringLiteral("LbPollingAddress"), QStringLiteral("Polling Address"));
    txtPolAdr = namedWidget<QLineEdit>(frame, QStringLiteral("txtPolAdr"));
    grid->addWidget(CmbModalita, 0, 0);
    grid->addWidget(CmbPorta, 0, 1);
    grid->addWidget(CmbBaudRate, 0, 2);
    grid->addWidget(LbPollingAddress, 1, 0);
    grid->addWidget(txtPolAdr, 1, 1);
    layout->addWidget(frame);
    CmdConferma = namedWidget<QPushButton>(this, QStringLiteral("CmdConferma"));
    CmdConferma->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdConferma->setToolTip(QStringLiteral("Confirm"));
    layout->addWidget(CmdConferma, 0, Qt::AlignRight);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
}
