// The fixed "Position Graph": one fast capture of the device, at most 300
// samples of eight values over 10 seconds, drawn by the window itself on its
// plot surface, with rubber-band zoom, distance line and pan (graphs/zoom.h).
#pragma once

#include "chart/plot_canvas.h"
#include "common/ui/c_logo.h"
#include "graphs/pos_graph.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

class PlotSurface;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

class FrmGrafFix : public QWidget, public PlotEventSink {
    Q_OBJECT
public:
    explicit FrmGrafFix(QWidget *parent = nullptr);
    ~FrmGrafFix() override;

    PlotSurface *PicCrv = nullptr;
    QWidget *picAsseY1 = nullptr;
    QWidget *PicAsseX = nullptr;
    QWidget *picAsseY2 = nullptr;
    QPushButton *CmdStartGraf = nullptr;
    QPushButton *CmdStartMoveGraf = nullptr;
    QPushButton *CmdCfg = nullptr;
    QPushButton *CmdClear = nullptr;
    QPushButton *CmdEsc = nullptr;
    QPushButton *CmdZall = nullptr;
    QPushButton *CmdZallVert = nullptr;
    QPushButton *cmdZoomIn = nullptr;
    QPushButton *cmdZoomOut = nullptr;
    QLineEdit *TPosGraf = nullptr;
    QCheckBox *CkClear = nullptr;
    QCheckBox *CkContinuo = nullptr;
    QLabel *LbX = nullptr, *LbY1 = nullptr, *LbY2 = nullptr;
    QLabel *LbDTime = nullptr, *LbDPerc = nullptr, *LbDPres = nullptr;
    QLabel *LbErrRunGraph = nullptr;
    QLabel *LbYMin = nullptr;
    // Menu "File": "Save Image", "Save Values", "Load Values".
    QMenuBar *MenuBar = nullptr;
    QMenu *MnuFile = nullptr;
    QAction *MnuSaveGraf = nullptr, *MnuSaveValues = nullptr, *MnuLoadValues = nullptr;

    int16_t LastIndexSonda() const { return graph_->LastIndexSonda; }
    void LastIndexSonda(int16_t v) { graph_->LastIndexSonda = v; }
    // Reads and checks the manual set-point (-20 to 120 %); a message and
    // false when it is not a number or out of range.
    bool GetTPosGraf(float &Position);
    void DisegnaCurva(int16_t &ipasso);
    void DisegnaCurva(int ipasso) { graph_->DisegnaCurva(ipasso); }
    void DisegnaGriglia() { graph_->DisegnaGriglia(); }
    void ScriviDeltaX(double x);
    void ScriviDeltaY(double y);
    void RefreshView() { graph_->RefreshView(); }
    void RefreshViewGrezza(int16_t iStep) { graph_->RefreshViewGrezza(iStep); }
    void MouseWheel(int32_t Rotation);
    // Stores values 0..7 of a sample at index gNumPuntiFix when that is
    // 0..299 (the caller advances the count); a sample beyond the last is
    // dropped and reported once per capture.
    void AddPoint(std::span<const int32_t> Valori);

    // Probe values file: dead band gBandaMorta, the curve panel of the graph
    // configuration and samples 0..gNumPuntiFix-1. Errors are reported
    // through ErroreInSub; both return whether they succeeded.
    bool SalvaValoriSonda(const QString &FileName);
    // Reads and checks the whole file first (at most 301 samples); on
    // success the panel (when line 1 holds it) and the buffer are replaced,
    // on failure nothing changes.
    bool CaricaValoriSonda(const QString &FileName);
    // File menu, each inside the file-dialog activity (refused while another
    // file dialog runs); a cancelled dialog does nothing, an existing file is
    // replaced only after VerificaNuovoFile.
    void MnuSaveGraf_Click();
    void MnuSaveValues_Click();
    void MnuLoadValues_Click();
    // Buttons.
    void CmdStartGraf_Click();
    void CmdStartMoveGraf_Click();
    void CmdClear_Click();
    void CmdCfg_Click();
    void CmdEsc_Click();
    void CkContinuo_Click();
    void ZoomAll() { graph_->ZoomAll(); }
    void ZoomAllVert() { graph_->ZoomAllVert(); }
    void ZoomIn();
    void ZoomOut();
    // Form key down (VB key code).
    void KeyDown(int keyCode);
    // Unit settings and captions of an activation.
    void Activate();

    PosGraph &graph() { return *graph_; }
    const PosGraphUnits &units() const { return graph_->units; }
    cLogo &logoY1() { return logoY1_; }
    cLogo &logoX() { return logoX_; }
    cLogo &logoY2() { return logoY2_; }
    bool distanceFlag() const { return distance_; }

    // Plot events (user units).
    void PlotMouseDown(int button, int shift, double x, double y) override;
    void PlotMouseMove(int button, int shift, double x, double y) override;
    void PlotMouseUp(int button, int shift, double x, double y) override;
    void PlotDblClick() override {}
    void PlotMouseLost() override;
    void PlotKeyDown(int keyCode, int shift) override;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void applyUnits();
    void paintCaptions();
    void bindZoom();

    std::unique_ptr<PosGraph> graph_;
    QWidget *overlay_ = nullptr;
    cLogo logoY1_, logoX_, logoY2_;
    double x0_ = 0, y0_ = 0;
    bool distance_ = false;
    int rememberedUnits_ = 0;
    int rememberedAction_ = -48;
};

// Installs the window's hooks: the graph timer's redraw (graph kind 0), the
// reset at a capture start and the graph configuration's refresh.
void InstallFrmGrafFix();
