// "Position Graph": the live trend window of graph kind 2, fed block by
// block by the acquisition manager. It owns the chart Grafico, shows the
// latest sample values beside the plot, offers the curve check boxes and
// colours, the time / valve-signature / error views, the limit lines, and
// the manual move of the valve. Closing it hides it, so the chart and its
// samples live as long as the program.
#pragma once

#include "chart/cls_graph.h"
#include "graphs/ui/graph_window.h"
#include "chart/ui/graph_controls.h"
#include "common/ui/control_array.h"
#include "params/sw_version.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class PlotSurface;

// What the window asks of the valve-test windows, which are not built yet:
// each is installed by its window; an empty one uses the fallback written
// beside it.
struct FrmGrafHooks {
    // TestInCorso (empty: gTipoTestInCorso is not 0).
    std::function<bool()> testInCorso;
    // MostraTestAttivo: brings the running test's window to the front
    // (empty: nothing).
    std::function<void()> mostraTestAttivo;
    // The wave test window's frequency (Hz) and amplitude (%) (empty: 0).
    std::function<float()> waveFrequency;
    std::function<float()> waveAmplitude;
};
FrmGrafHooks &frmGrafHooks();

class FrmGraf : public GraphWindow {
    Q_OBJECT
public:
    explicit FrmGraf(QWidget *parent = nullptr);
    ~FrmGraf() override;

    // ---- public variables
    clsGraph Grafico;                         // the chart
    bool bGraphRunning = false;               // kept for the interface; nothing reads it
    int32_t m_GrafTestType = 0;               // test type shown: 0 none, 1 step, 2 signature, 3 wave
    float m_LimInf = 0, m_LimSup = 0;         // position limits, 0.01 % units
    int16_t m_optionInf = 0, m_optionSup = 0; // limit kinds: 1 limit, 2 cut-off, 3 soft cut-off
    int16_t m_TransferCurve = 0;              // characterization curve code
    float m_QExitInf = 0, m_QExitSup = 0;     // quick-exit thresholds, 0.01 % units
    bool m_QExitInfEnabled = false, m_QExitSupEnabled = false;
    QString m_Tag, m_Serial, m_Desc, m_Msg;        // device identity of the graph
    double m_StartDateTime = 0, m_EndDateTime = 0; // date serials; 0 none
    QString m_Description;                         // free description of the graph
    bool GraphDIEnabled = false;                   // the digital-input curve is present

    // ---- controls
    QMenuBar *MenuBar = nullptr;
    QAction *mnuSaveImage = nullptr, *mnuSaveGraph = nullptr, *mnuLoadGraph = nullptr, *mnuGraphCompare = nullptr;
    QWidget *Client = nullptr;     // the area below the menu that the layout routine arranges
    PlotSurface *PicCrv = nullptr; // the plot
    QWidget *PicAsseX = nullptr, *picAsseY1 = nullptr, *picAsseY2 = nullptr;    // axis captions
    QLabel *LbX = nullptr, *LbY = nullptr, *LbY2 = nullptr, *LbDelta = nullptr; // cursor read-outs
    QLineEdit *txtToolTipX = nullptr, *txtToolTipY = nullptr;
    ControlArray<QCheckBox> CkDraw;  // curve boxes 1..9 (unticked, ticked, grey = not offered)
    ControlArray<QFrame> PicColor;   // curve colour swatches 1..9
    ControlArray<QCheckBox> CkT;     // trip rows 1, 2
    QLabel *LabelTrip = nullptr;     // "DI"
    // Legend beside "Req. Pos." of the dotted lines drawn around it at the
    // dead band; shown while they are drawn.
    QWidget *LbDeadBand = nullptr;
    ControlArray<QLineEdit> txtTrip; // trip status names 0, 1 (placed by the chart)
    QLabel *LbActPosition = nullptr, *LbReqPosition = nullptr, *LberrPos = nullptr, *LbPi = nullptr, *LbPb = nullptr,
           *LbDP = nullptr, *LBDp2 = nullptr, *LbSpola = nullptr, *LbPWM = nullptr;
    QComboBox *CmbUmXGraph = nullptr, *CmbUmDelta = nullptr, *CmbYDxUmGraph = nullptr;
    QLabel *LbUmX = nullptr, *LbUmDx = nullptr;
    QCheckBox *CkAllinea = nullptr, *CkInverted = nullptr;
    QPushButton *CmdStartGraf = nullptr, *CmdClear = nullptr, *CmdMove = nullptr, *CmdEsc = nullptr,
                *CmdNormalView = nullptr, *CmdVsView = nullptr, *CmdErrView = nullptr, *CmdZall = nullptr,
                *CmdZallHor = nullptr, *CmdZallVert = nullptr, *cmdZoomIn = nullptr, *cmdZoomOut = nullptr,
                *CmdRefresh = nullptr, *CmdProvaPolling = nullptr;
    QLineEdit *TPosGraf = nullptr;  // manual set-point
    QFrame *FrMain = nullptr;       // the lower frame with the commands
    QTimer *TmrEndResize = nullptr; // one redraw 250 ms after the last resize step

    // ---- public operations
    void CmbUmDeltaReload();
    void CmdErrView_Click();
    void CmdNormalView_Click();
    bool GetTPosGraf(float &Position);
    void CmdStartGraf_Click();
    void CmdVsView_Click();
    void MouseWheel(int32_t Rotation);
    void InizializzaGrafico();
    void AggiornaAbilitazioniCampi();
    void RiconfiguraGrafico();
    void AddPoint(std::span<const int32_t> Valori);
    void PulisciNumeriGrafico();
    void VisualizzaNumeriGrafico(bool SiNo);
    void SetCkDraw(int16_t Index, bool flg);
    void SetErrView();
    void SetNormalView();
    void SetVSView();
    void ZoomAll();
    void ZoomAllVert();
    void ZoomAllHor();
    void ZoomPiu();
    void ZoomMeno();
    void RefreshGraph();
    void EseguiMovimento();
    float GetGrafDeadBand(int nSet = 0);
    void SetGrafDeadBand(float dband, int nSet = 0);
    // Shows the dead band's legend while the live set draws a dead band
    // around the requested position.
    void AggiornaLegendaBandaMorta();
    // Captures the device identity for the graph data file (filled in with
    // the file's writer).
    void GetDatiProdotto();
    void EnableInterface(bool bEnable);
    void EnableManualMove(bool bCmdMove, bool bTextPos);
    void AggiornaVisualizzazioneLimiti();
    void SetActuatorType();
    void ClearGraph();
    void SegnalaConfigurazioneTrips();
    void DisableDICurve();
    void EnableDICurve();
    int32_t actTYPE() const { return 0; }
    void SetSwVersion();

    // ---- window routines the rest of the window and the tests use
    void AggiornaStatoComandi();
    void ImpostaUnitaPressione();
    void ImpostaDidascaliaPosizione();
    void NascondiCurveDisabilitate();
    void ChiudiGrafico();
    void DisponiControlliGrafico();
    void Form_Activate() override;

    // The version record of the graph shown; SetSwVersionRecord replaces it
    // (the file loader's header scan).
    const SWVersion &swVersion() const { return m_SwVersion; }
    void SetSwVersionRecord(const SWVersion &rec) { m_SwVersion = rec; }
    int32_t TipoVista() const { return m_TipoVista; }
    QString UmPressione() const { return m_UmPressione; }
    bool InterfaceEnabled() const { return m_bInterfaceEnabled; }

    // Whether two version records differ in what decides the curve set
    // (actuator type, family, major, minor, build, build kind).
    static bool SWVersionDiversa(const SWVersion &a, const SWVersion &b);

protected:
    clsGraph &chart() override { return Grafico; }
    // The close box hides the window (keeping its chart) like "Exit Graph".
    void CloseBox() override { ChiudiGrafico(); }
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void connectCurveBoxes();
    void ImpostaColoriDefault();
    void ConfiguraCurveGrafico(clsGraph &g, bool bindLabels);
    void AdattaControlliCurve();
    void LeggiLimitiDaMain();
    void ImpostaScalaPosizione();
    void CmbUmXGraph_Click();
    void selectXAxis(int i);
    void CmbUmDelta_Click();
    void CkInverted_Click();
    void PicColor_Click(int i);
    void aggiornaBoxVista(bool vsView);
    bool running() const;
    bool testRunning() const;
    uint32_t swatchColour(int i) const;
    static void setBox(QCheckBox *b, int value);

    SWVersion m_SwVersion;
    int32_t m_TipoVista = 0;
    std::array<double, 3> m_DeadBand{};
    bool m_bInterfaceEnabled = true;
    bool m_bVistoInCorso = false; // the acquisition was seen running (by AggiornaStatoComandi)
    bool m_bCmdMove = false;
    bool m_bTextPos = false;
    bool m_bAggiornaCk = false;
    QString m_UmPressione = QStringLiteral("bar");

    // Chart adapters of the controls.
    std::unique_ptr<LogoCaptionControl> m_CapX, m_CapY1, m_CapY2;
    std::unique_ptr<LabelControl> m_LbX, m_LbY, m_LbY2;
    std::unique_ptr<TextBoxControl> m_TipX, m_TipY, m_Trip0, m_Trip1;
    std::unique_ptr<UnitListControl> m_UmDx;
};

// A value of a curve check box: 0 unticked, 1 ticked, 2 grey.
int CheckValue(const QCheckBox *box);
