/*
 * Builds the dialog of curve boxes and colour swatches and carries its settings to the graph
 * windows. A click on a box, or a colour accepted for a swatch, sets DatiModificati; OK reads that
 * flag and, if it is set, picks the window to refresh by gTipoGrafico and adds the historic graph
 * when gStoricoAttivo is set. The settings have no separate store here: they are the boxes' check
 * states and the swatches' palettes. The hooks and the replaceable colour chooser are
 * function-local statics, filled from outside through the references their accessors return.
 */
#include "graphs/ui/frm_cfg_graf.h"

#include "common/hooks.h"
#include "common/run_state_reset.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/vb_color.h"
#include "graphs/ui/curve_check_box.h"
#include "graphs/ui/frm_graf.h"
#include "mainwin/run_state.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>

std::function<std::optional<QColor>(const QColor &initial)> &curveColourChooser()
{
    static std::function<std::optional<QColor>(const QColor &)> f;
    return f;
}

std::optional<QColor> ChooseCurveColour(QWidget *parent, const QColor &initial)
{
    if (curveColourChooser())
        return curveColourChooser()(initial);
    // Reached with no chooser installed. QColorDialog answers a cancel with an invalid colour,
    // which becomes the empty optional below.
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

CfgGrafHooks &cfgGrafHooks()
{
    static CfgGrafHooks h;
    return h;
}

static const RunStateReset reset_cfgGrafHooks([] {
    cfgGrafHooks() = {};
    curveColourChooser() = nullptr;
});

FrmCfgGraf::FrmCfgGraf(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Graph Configuration"));
    setModal(false);
    auto *layout = new QGridLayout(this);
    const struct {
        const char *caption;
        uint32_t colour;
        bool ticked;
    } curves[8] = {{"Act. Position", RGB(0, 0, 255), true}, {"Req. Position", RGB(255, 0, 0), true},
                   {"PI", RGB(255, 255, 128), false},       {"PA", RGB(255, 192, 128), false},
                   {"DP", RGB(192, 192, 255), false},       {"Free 6", RGB(192, 192, 0), false},
                   {"Free 7", RGB(255, 128, 128), false},   {"Free 8", RGB(255, 128, 128), false}};
    // Control indexes run from 1 and grid rows from 0, so curve 1 sits in row 0 and curve 8 in row
    // 7; OK then takes row 8.
    for (int i = 1; i <= 8; ++i) {
        const auto &c = curves[i - 1];
        auto *box = namedWidget<CurveCheckBox>(this, arrayElementName(QStringLiteral("CkDraw"), i),
                                               QString::fromLatin1(c.caption));
        CkDraw.add(i, box);
        box->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
        auto *swatch = namedElement(PicColor, this, QStringLiteral("PicColor"), i);
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(16, 16);
        swatch->setAutoFillBackground(true);
        // A QFrame has no clicked signal, so presses on the swatch reach PicColor_Click through
        // eventFilter.
        swatch->installEventFilter(this);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, vbColor(c.colour));
        swatch->setPalette(pal);
        layout->addWidget(box, i - 1, 0);
        layout->addWidget(swatch, i - 1, 1);
        // The user's click only.
        connect(box, &QCheckBox::clicked, this, [this] { DatiModificati = true; });
    }
    CmdOK = namedWidget<QPushButton>(this, QStringLiteral("CmdOK"), QStringLiteral("OK"));
    layout->addWidget(CmdOK, 8, 0, 1, 2);
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    // Curves 6 and 7 are not offered until a graph asks for them.
    SetCkDraw(6, false);
    SetCkDraw(7, false);
}

void FrmCfgGraf::CheckCkDraw()
{
    for (int i = 1; i <= 7; ++i) {
        if (CkDraw(i)->checkState() != Qt::PartiallyChecked)
            continue;
        // A state set by the program emits no clicked signal, so withdrawing a curve here leaves
        // DatiModificati as it was.
        CkDraw(i)->setCheckState(Qt::Unchecked);
        for (QWidget *w : {static_cast<QWidget *>(CkDraw(i)), static_cast<QWidget *>(PicColor(i))}) {
            w->setEnabled(false);
            w->setVisible(false);
        }
    }
}

void FrmCfgGraf::SetCkDraw(int16_t Index, bool flg)
{
    // Index 8 is refused too: curve 8 keeps the state the constructor gave it, ticked or not by
    // the user alone.
    if (Index < 1 || Index > 7)
        return;
    // Offering a curve also clears its tick, even if it was already offered and ticked.
    CkDraw(Index)->setCheckState(flg ? Qt::Unchecked : Qt::PartiallyChecked);
    for (QWidget *w : {static_cast<QWidget *>(CkDraw(Index)), static_cast<QWidget *>(PicColor(Index))}) {
        w->setEnabled(flg);
        w->setVisible(flg);
    }
}

void FrmCfgGraf::PicColor_Click(int n)
{
    if (gAttGrafico)
        return;
    const QColor current = PicColor(n)->palette().color(QPalette::Window);
    // A cancelled dialog keeps the swatch's colour.
    const std::optional<QColor> chosen = ChooseCurveColour(this, current);
    if (!chosen)
        return;
    QPalette pal = PicColor(n)->palette();
    pal.setColor(QPalette::Window, *chosen);
    PicColor(n)->setPalette(pal);
    DatiModificati = true;
}

void FrmCfgGraf::CmdOK_Click()
{
    // The flag is not cleared here, so a second OK applies the settings again unless the opening
    // window has reset it.
    if (DatiModificati) {
        switch (gTipoGrafico) {
        case 0: callHook(cfgGrafHooks().refreshGrafFix); break;
        case 1: callHook(cfgGrafHooks().riconfiguraGrafV1); break;
        default: {
            FrmGraf &g = form<FrmGraf>();
            g.RiconfiguraGrafico();
            g.Grafico.RefreshView();
            break;
        }
        }
        if (gStoricoAttivo)
            callHook(cfgGrafHooks().riconfiguraGrafSlow);
    }
    hide();
}

bool FrmCfgGraf::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        for (int i = 1; i <= 8; ++i)
            if (PicColor.exists(i) && watched == PicColor(i)) {
                // A press on a disabled swatch opens no dialog but is still consumed by the return
                // below.
                if (PicColor(i)->isEnabled())
                    PicColor_Click(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, e);
}
