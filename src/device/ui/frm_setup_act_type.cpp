#include "device/ui/frm_setup_act_type.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QVBoxLayout>

FrmSetupActType::FrmSetupActType(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QVBoxLayout(this);
    ShapeActTypeCfg = namedShape(this, QStringLiteral("ShapeActTypeCfg"));
    auto *panel = new QGridLayout(ShapeActTypeCfg);
    group_ = new QButtonGroup(this);
    for (int i = 1; i <= 3; ++i) {
        auto *opt = namedElement(OptCfg_Param_81, ShapeActTypeCfg, QStringLiteral("OptCfg_Param_81"), i);
        auto *lbl = namedElement(LCfg_Param_81, ShapeActTypeCfg, QStringLiteral("LCfg_Param_81"), i);
        group_->addButton(opt, i);
        panel->addWidget(opt, i, 0);
        panel->addWidget(lbl, i, 1);
    }
    CmdNext = namedWidget<QPushButton>(this, QStringLiteral("CmdNext"), QStringLiteral("Next >"));
    layout->addWidget(ShapeActTypeCfg);
    layout->addStretch();
    layout->addWidget(CmdNext, 0, Qt::AlignRight);
}
