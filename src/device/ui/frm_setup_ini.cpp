#include "device/ui/frm_setup_ini.h"

#include "common/ui/named_widget.h"

#include <QVBoxLayout>

FrmSetupIni::FrmSetupIni(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QVBoxLayout(this);
    LCfg_Param_48 = namedWidget<QLabel>(this, QStringLiteral("LCfg_Param_48"),
                                        QStringLiteral("signal fail valve open or close ?"));
    CmbCfg_Param_48 = namedWidget<QComboBox>(this, QStringLiteral("CmbCfg_Param_48"));
    CmbCfg_Param_48->setEditable(true);
    CmbCfg_Param_48->setEditText(QStringLiteral("'Please Select'"));
    CmdNext = namedWidget<QPushButton>(this, QStringLiteral("CmdNext"), QStringLiteral("Next >"));
    layout->addWidget(LCfg_Param_48);
    layout->addWidget(CmbCfg_Param_48);
    layout->addStretch();
    layout->addWidget(CmdNext, 0, Qt::AlignRight);
}
