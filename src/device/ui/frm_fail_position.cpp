#include "device/ui/frm_fail_position.h"

#include "common/ui/named_widget.h"
#include "mainwin/run_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

frmFailPosition::frmFailPosition(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fail Position"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("signal fail valve open or close ?"), this));
    CmbOption = namedWidget<QComboBox>(this, QStringLiteral("CmbOption"));
    CmbOption->addItems({QStringLiteral("Close"), QStringLiteral("Open")});
    CmbOption->setCurrentIndex(-1);
    layout->addWidget(CmbOption);
    auto *buttons = new QHBoxLayout;
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"));
    CmdInvia->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdAnnulla = namedWidget<QPushButton>(this, QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons->addWidget(CmdInvia);
    buttons->addWidget(CmdAnnulla);
    layout->addLayout(buttons);
}

void frmFailPosition::Data2Form()
{
    if (gFailPosition >= -1 && gFailPosition <= 1)
        CmbOption->setCurrentIndex(gFailPosition);
}
