#include "device/ui/frm_setup_act_size.h"

#include "common/ui/named_widget.h"

#include <QVBoxLayout>

FrmSetupActSize::FrmSetupActSize(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QVBoxLayout(this);
    ShapeActSizeCfg = namedShape(this, QStringLiteral("ShapeActSizeCfg"));
    auto *panel = new QVBoxLayout(ShapeActSizeCfg);
    SliCfg_Param_84 = namedWidget<QSlider>(ShapeActSizeCfg, QStringLiteral("SliCfg_Param_84"), Qt::Horizontal);
    SliCfg_Param_84->setRange(1, 10);
    SliCfg_Param_84->setTickInterval(1);
    SliCfg_Param_84->setTickPosition(QSlider::TicksBelow);
    SliCfg_Param_84->setValue(5);
    CckCfg_Param_84 = namedWidget<QCheckBox>(ShapeActSizeCfg, QStringLiteral("CckCfg_Param_84"),
                                             QStringLiteral("Don't know"));
    CckCfg_Param_84->setTristate(true);
    panel->addWidget(SliCfg_Param_84);
    panel->addWidget(CckCfg_Param_84);
    CmdNext = namedWidget<QPushButton>(this, QStringLiteral("CmdNext"), QStringLiteral("Next >"));
    layout->addWidget(ShapeActSizeCfg);
    layout->addStretch();
    layout->addWidget(CmdNext, 0, Qt::AlignRight);
}
