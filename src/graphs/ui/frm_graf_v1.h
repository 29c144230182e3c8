// "Position Graph": the live trend window of graph kind 1 (firmware older
// than 1.7), fed one fast-capture sample at a time by the answer decoder.
// It owns the chart Grafico that scrolls with time, shows the newest
// position and pressure values, draws the device's position limits, and
// offers its own curve panel (boxes and colours), the inverted position
// axis and the zooms. Closing it hides it, so the chart and its samples
// live as long as the program.
#pragma once

#include "chart/cls_graph.h"
#include "graphs/ui/graph_window.h"
#include "chart/ui/graph_controls.h"
#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

class PlotSurface;

class FrmGrafV1 : public GraphWindow {
    Q_OBJECT
public:
    explicit FrmGrafV1(QWidget *parent = nullptr);
    ~FrmGrafV1() override;

    // ---- public variables
    clsGraph Grafico;           // the chart
    bool bGraphRunning = false; // started from this window's Start and not yet stopped

    // ---- controls
    PlotSurface *PicCrv = nullptr;                                           // the plot
    QWidget *PicAsseX = nullptr, *picAsseY1 = nullptr, *picAsseY2 = nullptr; // axis captions
    QPushButton *CmdStartGraf = nullptr, *CmdMove = nullptr, *CmdClear = nullptr, *CmdRefresh = nullptr,
                *CmdEsc = nullptr, *CmdZall = nullptr, *CmdZallHor = nullptr, *CmdZallVert = nullptr,
                *cmdZoomIn = nullptr, *cmdZoomOut = nullptr;
    QLineEdit *TPosGraf = nullptr; // manual set-point, %
    QCheckBox *CkAllinea = nullptr, *CkInverted = nullptr;
    QComboBox *CmbUmDelta = nullptr, *CmbUmXGraph = nullptr, *CmbYDxUmGraph = nullptr;
    QFrame *FrGrCfg = nullptr;      // the curve panel
    ControlArray<QCheckBox> CkDraw; // curves 1..7: 0 unticked, 1 ticked, 2 grey (not offered)
    ControlArray<QFrame> PicColor;  // curve colour swatches 1..7
    QLabel *LbActPosition = nullptr, *LbReqPosition = nullptr, *LbPa = nullptr, *LbPb = nullptr, *LbDP = nullptr;
    QLabel *LbX = nullptr, *LbY = nullptr, *LbY2 = nullptr, *LbYMin = nullptr, *LbDelta = nullptr;
    QLabel *LbErrRunGraph = nullptr; // failed receives, written by the fast capture
    QLineEdit *txtToolTipX = nullptr, *txtToolTipY = nullptr;
    // Menu "File": "Save Image", "Save Values", "Load Values", "Graph Compare".
    QMenuBar *MenuBar = nullptr;
    QMenu *MnuFile = nullptr;
    QAction *MnuSaveGraf = nullptr, *MnuSaveValues = nullptr, *MnuLoadValues = nullptr, *MnuMergeValues = nullptr;

    // ---- public operations
    bool GetTPosGraf(float &Position);
    // Probe values file: the dead band of curve set 0, the curve panel and
    // every sample of curve set 0. Errors go to the log with a message; both
    // return whether they succeeded.
    bool SalvaValoriSonda(const QString &FileName);
    // Reads and checks the whole file first; a damaged file changes nothing.
    // Into curve set 0 the file brings its dead band and panel and replaces
    // the chart's samples; into set 1 (a comparison) it changes that set
    // only, with the file's dead band.
    bool CaricaValoriSonda(const QString &FileName, int16_t nSet = 0);
    void MouseWheel(int32_t Rotation);
    void RiconfiguraGrafico();
    void AddPoint(std::span<const int32_t> Valori);
    void PulisciNumeriGrafico();
    void VisualizzaNumeriGrafico(bool SiNo);
    void SetCkDraw(int16_t Index, bool flg);
    void CheckCkDraw();
    // Appends "Messaggio date time" to the log file; with flag also shows it.
    void AggiornaLog(const QString &Messaggio, bool flag);
    void CmbUmDeltaReload();
    // Shows the device's position limits (cut-offs) as lines.
    void AggiornaVisualizzazioneLimiti();
    void ChiudiGrafico();
    void SetGrafDeadBand(float dband, int nSet = 0);

    // ---- chart set-up
    void PreparaGrafico();
    void InizializzaCurve(bool bFirst);
    void ImpostaUnitaDx();
    void AggiornaEtichettaPosizione();

    // ---- event handlers (also driven by the tests)
    void CmdStartGraf_Click();
    void CmdMove_Click();
    void CmdClear_Click();
    void CkInverted_Click();
    void PicColor_DblClick(int i);
    void CmbUmXGraph_Click();
    void Form_Activate() override;
    // File menu, each inside the file-dialog activity (refused while another
    // file dialog runs); a cancelled dialog does nothing.
    void MnuSaveGraf_Click();
    void MnuSaveValues_Click();
    void MnuLoadValues_Click();
    // Empties curve set 1, gives it the curves of set 0 and a time offset
    // of 100, then loads a file into it.
    void MnuMergeValues_Click();

    // State readable for the tests.
    double DeadBand(int nSet) const { return m_DeadBand.at(size_t(nSet)); }
    double LimInf() const { return m_LimInf; }
    double LimSup() const { return m_LimSup; }
    int16_t RememberedValveAction() const { return m_AzioneValvola; }
    QString UnitText() const { return m_UmPressione; }

protected:
    clsGraph &chart() override { return Grafico; }
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    uint32_t swatchColour(int i) const;

    std::array<double, 3> m_DeadBand{};
    double m_LimInf = 0, m_LimSup = 0;
    int16_t m_optionInf = 0, m_optionSup = 0;
    int16_t m_AzioneValvola = -48;
    QString m_UmPressione = QStringLiteral("bar");

    std::unique_ptr<LogoCaptionControl> m_CapX, m_CapY1, m_CapY2;
    std::unique_ptr<LabelControl> m_LbX, m_LbY, m_LbY2;
    std::unique_ptr<TextBoxControl> m_TipX, m_TipY;
    std::unique_ptr<UnitListControl> m_UmDx;
};

// The graph timer's redraw for graph kind 1: draws what is pending on the
// position trend window's chart.
void RedrawGraficoV1();

// Installs the window's links: the window chooser's close, the graph
// configuration dialog's OK (this window and the historic graph), the
// background redraw of the historic graph and its feed by the decoder.
void InstallFrmGrafV1();
