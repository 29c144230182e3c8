#include "device/ui/frm_setup_boost_type.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QVBoxLayout>

FrmSetupBoostType::FrmSetupBoostType(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QVBoxLayout(this);
    LCfg_Param_85_Gen = namedWidget<QLabel>(this, QStringLiteral("LCfg_Param_85_Gen"),
                                            QStringLiteral("Does the actuator have boosters or quick exhaust fitted ?"));
    ShapeBoostTypeCfg = namedShape(this, QStringLiteral("ShapeBoostTypeCfg"));
    auto *panel = new QGridLayout(ShapeBoostTypeCfg);
    group_ = new QButtonGroup(this);
    for (int i = 0; i <= 1; ++i) {
        auto *opt = namedElement(OptCfg_Param_85, ShapeBoostTypeCfg, QStringLiteral("OptCfg_Param_85"), i);
        auto *lbl = namedElement(LCfg_Param_85, ShapeBoostTypeCfg, QStringLiteral("LCfg_Param_85"), i);
        group_->addButton(opt, i);
        panel->addWidget(opt, i, 0);
        panel->addWidget(lbl, i, 1);
    }
    CmdNext = namedWidget<QPushButton>(this, QStringLiteral("CmdNext"), QStringLiteral("Next >"));
    layout->addWidget(LCfg_Param_85_Gen);
    layout->addWidget(ShapeBoostTypeCfg);
    layout->addStretch();
    layout->addWidget(CmdNext, 0, Qt::AlignRight);
}
