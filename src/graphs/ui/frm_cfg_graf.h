// "Graph Configuration": the draw check box and colour swatch of each curve,
// shared by the graph windows. One modeless window, created once and only
// hidden afterwards; its OK makes the graph window of the current graph
// kind (and the historic graph when active) apply the settings.
#pragma once

#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <optional>

// The colour dialog of the graph windows: the chosen colour, or nothing
// when the user cancelled (the caller then keeps its colour). Tests replace
// it through curveColourChooser().
std::optional<QColor> ChooseCurveColour(QWidget *parent, const QColor &initial);
std::function<std::optional<QColor>(const QColor &initial)> &curveColourChooser();

// The graph windows that the dialog's OK reaches and that are not built
// yet: each is installed by its window; empty ones do nothing.
struct CfgGrafHooks {
    // FrmGrafFix.RefreshView (graph kind 0).
    std::function<void()> refreshGrafFix;
    // FrmGrafV1.RiconfiguraGrafico and its chart's RefreshView (graph kind 1).
    std::function<void()> riconfiguraGrafV1;
    // FrmGrafSlow.RiconfiguraGraficoSlow and GraficoSlow.RefreshView.
    std::function<void()> riconfiguraGrafSlow;
};
CfgGrafHooks &cfgGrafHooks();

class FrmCfgGraf : public QDialog {
    Q_OBJECT
public:
    explicit FrmCfgGraf(QWidget *parent = nullptr);

    ControlArray<QCheckBox> CkDraw; // curves 1..8: 0 not drawn, 1 drawn, 2 grayed (not offered)
    ControlArray<QFrame> PicColor;  // curve colour swatches 1..8
    QPushButton *CmdOK = nullptr;
    // The user changed a box or a colour since the opening window cleared it.
    bool DatiModificati = false;

    // Grey boxes of curves 1..7 become unticked, disabled and hidden.
    void CheckCkDraw();
    // Offers (flg True, unticked) or withdraws (grayed, hidden) curve Index
    // 1..7; other indexes change nothing.
    void SetCkDraw(int16_t Index, bool flg);
    // A click on swatch n: the colour dialog (not while the live graph runs).
    void PicColor_Click(int n);
    // OK: applies the settings to the graph windows when something changed,
    // then hides the dialog.
    void CmdOK_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
};
