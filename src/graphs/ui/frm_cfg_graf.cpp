#include "graphs/ui/frm_cfg_graf.h"

#include "common/ui/named_widget.h"
#include "common/ui/vb_color.h"

#include <QGridLayout>

FrmCfgGraf::FrmCfgGraf(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Graph Configuration"));
    auto *layout = new QGridLayout(this);
    const struct {
        const char *caption;
        uint32_t colour;
        bool ticked;
    } curves[8] = {{"Act. Position", RGB(0, 0, 255), true}, {"Req. Position", RGB(255, 0, 0), true},
                   {"PI", RGB(255, 255, 128), false},       {"PA", RGB(255, 192, 128), false},
                   {"DP", RGB(192, 192, 255), false},       {"Free 6", RGB(192, 192, 0), false},
                   {"Free 7", RGB(255, 128, 128), false},   {"Free 8", RGB(255, 128, 128), false}};
    for (int i = 1; i <= 8; ++i) {
        const auto &c = curves[i - 1];
        auto *box = namedElement(CkDraw, this, QStringLiteral("CkDraw"), i, QString::fromLatin1(c.caption));
        box->setTristate(true);
        box->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
        auto *swatch = namedElement(PicColor, this, QStringLiteral("PicColor"), i);
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(16, 16);
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, vbColor(c.colour));
        swatch->setPalette(pal);
        layout->addWidget(box, i - 1, 0);
        layout->addWidget(swatch, i - 1, 1);
    }
    // Curves 6 and 7 are not offered until a graph asks for them.
    SetCkDraw(6, false);
    SetCkDraw(7, false);
}

void FrmCfgGraf::SetCkDraw(int16_t Index, bool flg)
{
    if (Index < 1 || Index > 7)
        return;
    CkDraw(Index)->setCheckState(flg ? Qt::Unchecked : Qt::PartiallyChecked);
    for (QWidget *w : {static_cast<QWidget *>(CkDraw(Index)), static_cast<QWidget *>(PicColor(Index))}) {
        w->setEnabled(flg);
        w->setVisible(flg);
    }
}
