#include "device/ui/frm_dig_outs_cfg.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QVBoxLayout>

FrmDigOutsCfg::FrmDigOutsCfg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Digital Outputs Configuration"));
    auto *layout = new QVBoxLayout(this);
    ShapeDigOutsCfg = namedShape(this, QStringLiteral("ShapeDigOutsCfg"));
    auto *panel = new QVBoxLayout(ShapeDigOutsCfg);

    // Event rows by bit: 0..6 both outputs, 7..8 OUT1 only, 9..15 unused
    // (kept so that unused bits of a mask read from the device survive).
    const QString captions[16] = {
        QStringLiteral(" Not IN SERVICE"),         QStringLiteral(" Position Below Limit1"),
        QStringLiteral(" Position Above Limit2"),  QStringLiteral(" Pressure Fail (<min)"),
        QStringLiteral(" Position Error (inst.)"), QStringLiteral(" Loop Current Fail"),
        QStringLiteral(" Pressure Fall Back"),     QStringLiteral("Sensor Out Of Range"),
        QStringLiteral("Position Error (latched)"), QStringLiteral(" Free 5"),
        QStringLiteral(" Free 6"),                 QStringLiteral(" Free 7"),
        QStringLiteral(" Free 8"),                 QStringLiteral(" Free 9"),
        QStringLiteral(" Free 10"),                QStringLiteral(" Free 11")};
    auto *frameDI = namedWidget<QGroupBox>(ShapeDigOutsCfg, QStringLiteral("FrameDI"));
    auto *framePosError = namedWidget<QGroupBox>(ShapeDigOutsCfg, QStringLiteral("FramePosError"),
                                                 QStringLiteral("Position Error"));
    auto *frame1 = namedWidget<QGroupBox>(ShapeDigOutsCfg, QStringLiteral("Frame1"), QStringLiteral("Non Usati"));
    frame1->hide();
    auto *gridDI = new QGridLayout(frameDI);
    auto *gridPos = new QGridLayout(framePosError);
    auto *grid1 = new QGridLayout(frame1);
    LCfg_Param_68 = namedWidget<QLabel>(frameDI, QStringLiteral("LCfg_Param_68"), QStringLiteral("OUT 1"));
    LCfg_Param_69 = namedWidget<QLabel>(frameDI, QStringLiteral("LCfg_Param_69"), QStringLiteral("OUT 2"));
    gridDI->addWidget(LCfg_Param_68, 0, 1);
    gridDI->addWidget(LCfg_Param_69, 0, 2);
    for (int bit = 0; bit < 16; ++bit) {
        QGroupBox *frame = bit <= 6 ? frameDI : bit <= 8 ? framePosError : frame1;
        QGridLayout *grid = bit <= 6 ? gridDI : bit <= 8 ? gridPos : grid1;
        auto *caption = namedElement(LCfg_Param_68_69, frame, QStringLiteral("LCfg_Param_68_69"), bit, captions[bit]);
        auto *out1 = namedElement(CckCfg_Param_68, frame, QStringLiteral("CckCfg_Param_68"), bit);
        auto *out2 = namedElement(CckCfg_Param_69, frame, QStringLiteral("CckCfg_Param_69"), bit);
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        grid->addWidget(out1, row, 1);
        grid->addWidget(out2, row, 2);
        if (bit >= 7)
            out2->hide();
    }
    panel->addWidget(frameDI);
    panel->addWidget(framePosError);
    panel->addWidget(frame1);

    auto *limits = new QGridLayout;
    const QString limitCaptions[3] = {QStringLiteral(" Position Limit 1 (%)"), QStringLiteral(" Position Limit 2 (%)"),
                                      QStringLiteral(" Min PI Pressure (bar)")};
    for (int i = 1; i <= 3; ++i) {
        limits->addWidget(namedElement(LCfg_Param_72_74, ShapeDigOutsCfg, QStringLiteral("LCfg_Param_72_74"), i,
                                       limitCaptions[i - 1]),
                          i, 0);
        limits->addWidget(namedElement(TCfg_Param_72_74, ShapeDigOutsCfg, QStringLiteral("TCfg_Param_72_74"), i), i, 1);
    }
    CkPressureSSD = namedWidget<QCheckBox>(ShapeDigOutsCfg, QStringLiteral("CkPressureSSD"));
    LbPressureSSD = namedWidget<QLabel>(ShapeDigOutsCfg, QStringLiteral("LbPressureSSD"),
                                        QStringLiteral(" Pressure Safety Shut Down"));
    limits->addWidget(LbPressureSSD, 4, 0);
    limits->addWidget(CkPressureSSD, 4, 1);
    panel->addLayout(limits);
    layout->addWidget(ShapeDigOutsCfg);
}

void FrmDigOutsCfg::InitForm() {}

void FrmDigOutsCfg::Data2Form(int16_t) {}

void FrmDigOutsCfg::SetAbilitazioni(int16_t, int16_t) {}
