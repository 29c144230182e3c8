// "Transfer Function Curve": the characterization curve editor. The 16
// points live in the texts of the X and Y fields; the plot, the straight
// line, the auto points and the files work on them through the window-free
// curve code (device/curve_editor.h, device/curve_plot.h).
#pragma once

#include "common/ui/c_logo.h"
#include "common/ui/control_array.h"
#include "device/curve_editor.h"
#include "device/curve_plot.h"
#include "params/ui/value_stores.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class PlotSurface;

class FrmTable : public QWidget {
    Q_OBJECT
public:
    explicit FrmTable(QWidget *parent = nullptr);

    QMenuBar *MenuBar = nullptr;
    QMenu *MnuFile = nullptr;               // "File" menu
    QAction *MnuLoad = nullptr;             // "Load Table"
    QAction *MnuSave = nullptr;             // "Save Table"
    QAction *MnuTCurve = nullptr;           // "Load Theoric Curve"
    QMenu *MnuPoint = nullptr;              // pop-up of a type-15 point
    QAction *MnuSetPoint = nullptr;         // "Set"
    QAction *MnuAutoPoint = nullptr;        // "Auto"
    QGroupBox *FrameTranFuncCurve = nullptr; // "Curve Data"
    QLabel *LabelX = nullptr;               // row caption of the X fields
    QLabel *LCfg_Param_51_66 = nullptr;     // row caption of the Y fields; names the curve in data checks
    QLabel *LbUsr = nullptr;                // row caption of the gauge row
    ControlArray<QLineEdit> TX;             // input positions of points 1..16, %
    ControlArray<QLineEdit> TY;             // outputs of points 1..16, %
    ControlArray<QLineEdit> TXUsr;          // gauge readings of the feedback-linearization wizard
    PlotSurface *PicCrv = nullptr;          // the plot
    QWidget *PicAsseX = nullptr;            // horizontal caption strip
    QWidget *picAsseY = nullptr;            // vertical caption strip
    QLabel *LbX = nullptr;                  // mouse position
    QLabel *LbY = nullptr;
    QLabel *LbDialog = nullptr;             // status
    QLabel *LbNonInviata = nullptr;         // shown while the table differs from what was sent
    QPushButton *CmdEsc = nullptr;          // "Close"
    QPushButton *CmdInvia = nullptr;        // send the curve
    QPushButton *CmdFbLWz = nullptr;        // "FB Lin. Wizard"
    QLabel *LbSetPoint = nullptr;
    QLineEdit *TReqPos = nullptr;           // set-point as echoed by the device
    QLabel *LbProbeValue = nullptr;
    QLineEdit *TProbe = nullptr;            // position sensor reading, % of the sensor limits

    bool MfyPoint = false;  // mouse editing of the points allowed
    int16_t TipoCurva = 0;  // curve type shown (program parameter 26)
    CurveTable TabellaCurva{};
    std::array<bool, 17> PuntoImpostato{}; // 1..16: entered by the user ("Set")
    int16_t PuntoSelezionato = -1;
    int16_t InizioRetta = -1, FineRetta = -1;
    bool TestoModificato = false;
    // The table shown was loaded or edited and has not been sent whole
    // since: the window says so and its Close asks.
    bool TabellaNonInviata = false;
    // Theoretical curve, up to 101 points.
    std::vector<std::pair<float, float>> CurvaTeorica;
    // X-axis end labels of the plot and their unit ("mA", "%"; empty before
    // the first activation).
    float AsseXSinistra = 0, AsseXDestra = 100;
    QString AsseXUnita;

    // Reloads the Y fields for the current curve type and redraws.
    void FormActivate();
    // What the main window's refresh pass does while the editor is shown:
    // the X-axis end labels follow the split range and the plot is redrawn;
    // the points, marks and selection the user works on stay.
    void AggiornaAsseX();
    void ImpostaTipoCurva();
    void DisegnaTabella();
    // The value the editor accepts for point ip (1..16) of the curve: y
    // kept at least half a percent inside its neighbours.
    float PuntoYVerificato(int16_t ip, float y) const;
    void GeneraRetta(int16_t &iStart, int16_t &iEnd);
    void RicalcolaPuntiAuto();
    void SelezionaPunto(double x, double y, int shift);
    // Raw position sensor limits, for the probe display.
    void SetPosLimitInf(double d);
    void SetPosLimitSup(double d);
    // A position sensor reading: while the editor is shown, TProbe shows it
    // as a percentage of the sensor limits (the raw reading when the limits
    // are not known or too close).
    void SetProbePosition(double d);

    // Commits Y field i (leaving it, or Enter).
    void CommitY(int i);
    // Stores the Y fields as the user curve (types 3 and 15).
    void Form_Deactivate();

    void CmdInvia_Click();
    // Close: while the table shown has not been sent, asks first; True
    // when the window was hidden.
    bool CmdEsc_Click();
    void CmdFbLWz_Click();
    void TReqPos_Commit();
    void MnuLoad_Click();
    void MnuSave_Click();
    void MnuTCurve_Click();
    // Curve table and theoretical curve files; each reports its own errors
    // and leaves everything as it was on a failure.
    void SalvaCurvaHV(const QString &FileName);
    void CaricaCurvaHV(const QString &FileName);
    void CaricaCurvaTeorica(const QString &FileName);

    // Mouse on the plot, in plot units (buttons 1 left, 2 right; shift 1).
    void PicCrv_MouseDown(int button, int shift, double x, double y);
    void PicCrv_MouseMove(int button, int shift, double x, double y);
    void PicCrv_MouseUp(int button, int shift, double x, double y);

    // The points as the fields hold them.
    curve::CurvePoints points() const;
    // What the plot draws now.
    curve::PlotInput plotInput(const curve::CurvePoints &p) const;

    // Stand-ins for tests: the pop-up menu (returns the chosen action or
    // none) and the two modal entries of the wizard (return the text the
    // dialog's value field holds when it closes). Empty: the real dialogs.
    struct DialogHooks {
        std::function<QAction *(QMenu &)> popup;
        std::function<QString(const QString &name, const QString &preset)> gaugeEntry;
    };
    static DialogHooks &dialogHooks();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override; // Escape presses "Close"

private:
    void pressClose(); // "Close", when it can be pressed
    void MostraControlliFbLin(bool show);
    void setPoints(const curve::CurvePoints &p);
    void paintCaptions();
    void fileMenu(int kind);
    void setNonInviata(bool on);
    // What the status line LbDialog says, as a value: the line is cleared
    // or kept by what it stands for, never by its words.
    enum class Status { None, PointRule, Sending, SendCompleted, SendFailed };
    void showStatus(Status status, const QString &text = QString());
    Status status_ = Status::None;
    // X-axis end labels from the main window's split range and inversion.
    void asseXDaFinestra();
    double limitInf_ = -1; // -1 until received
    double limitSup_ = -1;
    cLogo logoX_, logoY_;
    bool hiddenSinceActivate_ = true; // the Set marks are cleared on the next activation
    int16_t shownType_ = -32768;
};
