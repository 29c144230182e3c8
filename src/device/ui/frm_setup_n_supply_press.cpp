#include "device/ui/frm_setup_n_supply_press.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>

FrmSetupNSupplyPress::FrmSetupNSupplyPress(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QGridLayout(this);
    LCfg_Param_82 = namedWidget<QLabel>(this, QStringLiteral("LCfg_Param_82"),
                                        QStringLiteral(" Normal Supply Pressure"));
    TCfg_Param_82 = namedWidget<QLineEdit>(this, QStringLiteral("TCfg_Param_82"));
    layout->addWidget(LCfg_Param_82, 0, 0);
    layout->addWidget(TCfg_Param_82, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("bar"), this), 0, 2);
    auto *current = namedElement(TELABVAR, this, QStringLiteral("TELABVAR"), 1);
    current->setReadOnly(true);
    layout->addWidget(new QLabel(QStringLiteral(" Current Supply Pressure"), this), 1, 0);
    layout->addWidget(current, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("bar"), this), 1, 2);
    CmdNext = namedWidget<QPushButton>(this, QStringLiteral("CmdNext"), QStringLiteral("Next >"));
    layout->setRowStretch(2, 1);
    layout->addWidget(CmdNext, 3, 2);
}
