// "Historic Graph": a slow trend of the device variables that the polling
// cycle receives, one sample per decoded device-variable answer (and one
// per fast-capture sample), on a chart of its own. It is tied to the
// history switch gStoricoAttivo: only while the switch is on does the main
// window open it, the answer decoder feed it, the background timer redraw
// it and the graph configuration dialog re-colour it. Closing it hides it.
#pragma once

#include "chart/cls_graph.h"
#include "graphs/ui/graph_window.h"
#include "chart/ui/graph_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <memory>

class PlotSurface;

class FrmGrafSlow : public GraphWindow {
    Q_OBJECT
public:
    explicit FrmGrafSlow(QWidget *parent = nullptr);
    ~FrmGrafSlow() override;

    clsGraph GraficoSlow; // the chart; curve set 0 holds the samples

    // ---- controls
    PlotSurface *PicCrv = nullptr;
    QWidget *PicAsseX = nullptr, *picAsseY = nullptr;
    QPushButton *CmdGraphCfg = nullptr, *CmdClose = nullptr, *CmdRefresh = nullptr, *CmdZall = nullptr,
                *CmdZallVert = nullptr, *cmdZoomIn = nullptr, *cmdZoomOut = nullptr;
    QCheckBox *CkSliding = nullptr; // "Sliding": the chart scrolls with the newest sample
    QComboBox *CmbUmGraph = nullptr;

    // ---- public operations
    // Applies the graph configuration dialog's boxes and colours to curves
    // 1..8.
    void RiconfiguraGraficoSlow();
    // Adds one sample of the latest device variables at time t (ms).
    void AddPoint(float t);

protected:
    clsGraph &chart() override { return GraficoSlow; }

private:
    void InizializzaGraficoSlow();
    void ConfiguraGraficoSlow(clsGraph &g, bool bindLabels);

    std::unique_ptr<LogoCaptionControl> m_CapX, m_CapY;
};

// The links of the historic graph: the background timer's redraw, the
// decoder's feed and dead band, the graph configuration dialog's OK. Each
// acts only while the history switch is on.
void InstallFrmGrafSlow();
