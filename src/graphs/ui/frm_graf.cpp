#include "graphs/ui/frm_graf.h"

#include "common/ui/named_widget.h"
#include "common/ui/vb_color.h"

#include <QGridLayout>

FrmGraf::FrmGraf(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Position Graph"));
    auto *layout = new QGridLayout(this);
    const struct {
        const char *caption;
        uint32_t colour;
        bool ticked;
    } curves[9] = {{"Act. Pos", RGB(0, 0, 255), true},   {"Req. Pos.", RGB(255, 0, 0), true},
                   {"PI", RGB(255, 216, 0), false},      {"PA", RGB(23, 114, 69), false},
                   {"DP", RGB(150, 75, 0), false},       {"Err", RGB(79, 79, 79), false},
                   {"Spool", RGB(0, 192, 192), false},   {"DP", RGB(0, 255, 0), false},
                   {"PWM", RGB(255, 128, 128), false}};
    for (int i = 1; i <= 9; ++i) {
        const auto &c = curves[i - 1];
        auto *box = namedElement(CkDraw, this, QStringLiteral("CkDraw"), i, QString::fromLatin1(c.caption));
        box->setToolTip(QStringLiteral("Curve Enable/Disable"));
        box->setTristate(true);
        box->setChecked(c.ticked);
        auto *swatch = namedElement(PicColor, this, QStringLiteral("PicColor"), i);
        swatch->setToolTip(QStringLiteral("Set Curve Color"));
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(16, 16);
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, vbColor(c.colour));
        swatch->setPalette(pal);
        layout->addWidget(swatch, i - 1, 0);
        layout->addWidget(box, i - 1, 1);
    }
    layout->setColumnStretch(2, 1);
}

void FrmGraf::AddPoint(std::span<const int32_t>) {}

void FrmGraf::AggiornaVisualizzazioneLimiti() {}

void FrmGraf::EseguiMovimento() {}

void FrmGraf::SetCkDraw(int16_t Index, bool flg)
{
    if (Index < 1 || Index > 5)
        return;
    CkDraw(Index)->setCheckState(flg ? Qt::Unchecked : Qt::PartiallyChecked);
    for (QWidget *w : {static_cast<QWidget *>(CkDraw(Index)), static_cast<QWidget *>(PicColor(Index))}) {
        w->setEnabled(flg);
        w->setVisible(flg);
    }
}
