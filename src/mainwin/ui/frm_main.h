// The main window. Its controls are public members named as the rest of
// the tool refers to them; parameter controls are arrays indexed by
// parameter index, device-variable rows by variable number. The window is
// laid out on the pages of SSTabMain:
//   0 "Device Status"   device variables, position bars, service mode, status
//   1 "Configuration"   travel control, tuning, characterization, inputs/outputs
//   2 "Calibration"     calibration commands, sensor limits, offset map
//   3 "Advanced"        switched control, command register, status words
//   4 "HART"            identity fields, polling, clock, exchange fields
// The handlers of the controls are added with the code that gives them
// their behaviour; here the controls exist in their design state.
#pragma once

#include "common/rtf_writer.h"
#include "common/ui/control_array.h"
#include "mainwin/cls_refresh.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHash>
#include <QTextEdit>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include <functional>

// A filled circle (the communication LED and the digital input and output
// indicators). Its fill colour is the state it shows.
class ShapeLamp : public QWidget {
    Q_OBJECT
public:
    explicit ShapeLamp(QWidget *parent = nullptr);
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor &c);
    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor fill_ = Qt::black;
};

// Background colour of a panel (the configuration shapes and frames whose
// colour tells where the values on screen come from).
void setPanelBackColor(QWidget *panel, const QColor &c);
QColor panelBackColor(const QWidget *panel);

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);

    // --- Parameter controls by parameter index ------------------------------
    ControlArray<QLineEdit> TCfg_Param;   // 0-5, 7-17, 27-44, 46, 47, 49, 50, 75-78, 86-89, 94
    ControlArray<QCheckBox> CckCfg_Param; // 2, 3, 19-25, 45, 91, 95
    ControlArray<QComboBox> CmbCfg_Param; // 18, 26, 67, 70, 71, 79, 80
    ControlArray<QLabel> LCfg_Param;      // 0-19, 25-44, 46, 47, 49, 50, 67, 70, 71, 75-78, 86-89, 94

    // Single parameter fields.
    QLineEdit *TDeadBand = nullptr;     // dead band (parameter index 6), %
    QLineEdit *TFailPosition = nullptr; // fail position as text
    QLineEdit *T4mAPosition = nullptr;  // 4 mA position as text
    QLineEdit *txtAttrito = nullptr;    // valve friction reported by QZM devices (device code 164)
    QLineEdit *TQuickExit0 = nullptr;   // close quick-exit threshold, %
    QLineEdit *TQuickExit100 = nullptr; // open quick-exit threshold, %
    QCheckBox *CkQExit0 = nullptr;      // quick exit at 0 % switched on
    QCheckBox *CkQExit100 = nullptr;    // quick exit at 100 % switched on
    QLabel *LabelQuickExit0 = nullptr;  // lies over TQuickExit0; double click explains
    QLabel *LabelQuickExit100 = nullptr;
    QCheckBox *CckTuningMONO = nullptr; // keep opening and closing tuning equal
    QComboBox *CmbPressureFallBack = nullptr;
    QLabel *LbPressureFallBack = nullptr;
    QLabel *LCfg_Param_68_69 = nullptr; // " Digital Outputs 1-2"
    QLabel *LabelSpoolOscill = nullptr; // caption of CckCfg_Param(91)
    QLabel *LbDynOffMapBit = nullptr;   // caption of CckCfg_Param(95)

    // --- Device variables --------------------------------------------------------
    ControlArray<QLineEdit> TDEVVAR;     // values 0..7
    ControlArray<QLabel> LDEVVARUI;      // unit labels 0..7
    ControlArray<QLabel> LDEVVARNAME;    // name labels 0..7
    ControlArray<QLineEdit> TELABVAR;    // elaborated variable 0 (position error)
    QGroupBox *FramePressures = nullptr; // rows 4 and 5
    QProgressBar *ProgBarActPos = nullptr;
    QProgressBar *ProgBarReqPos = nullptr;

    // --- Status, warnings and indicators -------------------------------------
    QLabel *LbWarning = nullptr;
    QLabel *ImageWarning = nullptr;
    QGroupBox *FrameSystemStatus = nullptr;
    QPlainTextEdit *TxtInfo_uiStatus03 = nullptr;
    QPushButton *CmdRefresh_uiStatus03 = nullptr;
    QPushButton *CmdClear_uiStatus0and2 = nullptr;
    QFrame *FrameDigitalIO = nullptr;
    QLabel *LbDigital = nullptr;
    ControlArray<ShapeLamp> ShDigIn;  // 1, 2
    ControlArray<ShapeLamp> ShDigOut; // 1, 2
    ShapeLamp *ShLedComm = nullptr;
    // Beside the lamp while the values shown come from a configuration
    // file: polling stops then, so the red lamp is not a lost link.
    QLabel *LbConfigFromFile = nullptr;
    QLabel *LbColdStart = nullptr;
    QLabel *PictureColdStart = nullptr;
    // Beside the cold-start indicator while the values shown were read
    // before the device restarted (ShowConfigStale).
    QLabel *LbConfigStale = nullptr;
    QLabel *ImagePage0_QZ = nullptr;
    QLabel *ImagePage0_MZ = nullptr;
    QLabel *LbTag = nullptr;
    QLabel *LbSerialNumber = nullptr;
    QLabel *LbDesc = nullptr;
    QLabel *LbMessage = nullptr;

    // --- Configuration panels (background colour by configuration state) --------
    QFrame *ShapeSysSetup = nullptr;          // travel control
    QFrame *ShapeCfg2 = nullptr;              // tuning
    QFrame *ShapeCfg3 = nullptr;              // inputs, analog output, fail position
    QFrame *ShapeCfg4 = nullptr;              // switched control
    QLabel *LabelCfg4 = nullptr;
    QFrame *ShapeTranFuncCurve = nullptr;     // characterization
    QFrame *ShapeCalibrationCfg = nullptr;    // calibration commands
    QFrame *ShapeCalibrationParams = nullptr; // calibration state and data source
    QFrame *ShapePosSensor = nullptr;         // position sensor
    QFrame *ShapeAnaOutCalib = nullptr;       // analog output calibration
    QFrame *ShapePressSensCalib = nullptr;    // pressure sensor calibration
    QLabel *LabelPressSensCalib = nullptr;
    QFrame *ShapeUnivReq = nullptr;           // command register
    QLabel *LabelUnivReq = nullptr;
    QFrame *FrameDPCalibData = nullptr;       // DP offset map
    QLabel *LbDpOffset = nullptr;
    QFrame *Frame0_100Position = nullptr;     // 4 mA position
    QLabel *Image0_100Position = nullptr;
    QFrame *FrameTravCtrl = nullptr;          // travel-control flags 19-22

    // --- Position sensor ---------------------------------------------------------
    QSlider *SliderPosADC = nullptr;
    QLabel *PicturePosADC = nullptr;
    ControlArray<QLabel> PictureLimitPosADC;      // 0 lower, 1 upper
    ControlArray<QLabel> PictureValidLimitPosADC; // 0 lower, 1 upper

    // --- Calibration ---------------------------------------------------------------
    ControlArray<QPushButton> CmdCalib; // 1..5
    QComboBox *CmbLCLimsCalib = nullptr;
    QComboBox *CmbPressSensCalib = nullptr;
    QPushButton *CmdRestore = nullptr;
    QPushButton *CmdPosSensorAdjust = nullptr;
    QPushButton *CmdDPOffsetMap = nullptr;
    QPushButton *CmdCalibration = nullptr;

    // --- Command register ----------------------------------------------------------
    ControlArray<QPushButton> CmdREQ110; // 0 "Abort REQ110", 1 "Refresh"

    // --- HART panel ------------------------------------------------------------------
    QLineEdit *txtHARTMessage = nullptr;
    QLineEdit *txtHARTTag = nullptr;
    QLineEdit *txtHARTDesc = nullptr;
    QLineEdit *txtHARTDate = nullptr;
    QLabel *lblPollingAddress = nullptr;
    QLineEdit *txtPollingAddress = nullptr;
    QLineEdit *txtLongAddress = nullptr;
    QComboBox *CmbHARTMode = nullptr;
    QLineEdit *TxtDate = nullptr;
    QLineEdit *txtTime = nullptr;
    QLineEdit *txtComando = nullptr;
    QLineEdit *txtResponseCode = nullptr;
    QLineEdit *txtDeviceStatus = nullptr;
    QLineEdit *txtErrorCode = nullptr;
    QLabel *lblDebugBuf = nullptr;
    QPushButton *CmdPoll = nullptr;
    QPushButton *CmdSendDate = nullptr;

    // --- Command buttons -------------------------------------------------------------
    QPushButton *CmdRefresh = nullptr;
    QPushButton *CmdDownload = nullptr;
    QPushButton *CmdLogin = nullptr;
    QPushButton *CmdGraph = nullptr;
    QPushButton *CmdHistory = nullptr;
    QPushButton *CmdStepTest = nullptr;
    QPushButton *CmdVS = nullptr;
    QPushButton *CmdTestFreq = nullptr;
    QPushButton *CmdTranFuncCurve = nullptr;
    QPushButton *CmdDigitalOutputs = nullptr;
    QPushButton *cmdRemoteEvents = nullptr;
    QPushButton *CmdDynVar = nullptr;
    QPushButton *CmdShowLog = nullptr;
    QPushButton *CmdDebugHart = nullptr;

    // Event-log button and its two pictures: 0 normal, 1 alert.
    QPushButton *CmdDiag = nullptr;
    ControlArray<QLabel> ImgCmdDiag;

    // --- Pages ----------------------------------------------------------------------------
    QTabWidget *SSTabMain = nullptr;

    // --- Menus ------------------------------------------------------------------------------
    QMenu *MnuFile = nullptr;
    QAction *MnuLoad = nullptr;
    QAction *MnuSave = nullptr;
    QAction *MnuReport = nullptr;
    QAction *MnuExit = nullptr;
    QMenu *MnuDevice = nullptr;
    QAction *MnuDownload = nullptr;
    QAction *MnuUpload = nullptr;
    QAction *MnuUploadCompleto = nullptr;
    QMenu *MnuMeasUnits = nullptr;
    ControlArray<QAction> MnuSistemaMisura; // 0 metric, 1 imperial
    QMenu *MnuPassword = nullptr;
    QAction *MnuLogin = nullptr;
    QAction *MnuCambioPwd = nullptr;
    QMenu *MnuDataRec = nullptr;
    QAction *MnuStatusRec = nullptr;
    QAction *MnuStartStopRec = nullptr;
    QAction *MnuGraph = nullptr; // the menu bar entry is itself the command
    QMenu *MnuTest = nullptr;
    QAction *MnuTestVS = nullptr;
    QAction *MnuTestSR = nullptr;
    QAction *MnuTestFreq = nullptr;
    QMenu *MnuAbout = nullptr;
    QAction *MnuInfo = nullptr;

    // --- Timers (intervals of the design; all stopped but TmrLedComm) -------------------
    QTimer *TimerRefresh = nullptr;    // 1000 ms: one polling cycle
    QTimer *TimerGraf = nullptr;       // 60 ms: live graph on RS232
    QTimer *TimerBackground = nullptr; // 500 ms: historic graph redraw
    QTimer *TimeTMOutComm = nullptr;   // 2000 ms: communication time-out
    QTimer *TmrLedComm = nullptr;      // 300 ms: communication LED
    QTimer *TimerEnd = nullptr;        // 200 ms: shutdown

    // --- Public variables ---------------------------------------------------------------------
    // Polling wanted (switched by the trace windows' menu).
    bool bAutoRefresh = true;
    // The status text being collected line by line before it is shown in
    // TxtInfo_uiStatus03.
    QString StrInfo_uiStatus03;

    // True when the 4 mA position is the opposite of the fail position and a
    // fail position is known: the input current is then shown mirrored.
    bool maInversion() const;

    // --- Configuration file, transfer menus and diagnostic report ----------------
    // The one file dialog of the window (Load, Save, Report).
    QFileDialog *CommonDialog1 = nullptr;
    void MnuLoad_Click();
    void MnuSave_Click();
    void MnuDownload_Click();
    void MnuUpload_Click();
    void MnuUploadCompleto_Click();
    void MnuReport_Click();
    // Writes the diagnostic report into a new file (AppendStdReport: at the
    // end of the file). False, after the error was reported, when it could
    // not be written; a blank name does nothing and gives False.
    bool CreaStdReport(const QString &NomeFile);
    bool AppendStdReport(const QString &NomeFile);
    // Does nothing.
    void AggiungiReport(QTextEdit *RText);
    // The whole diagnostic report document.
    void ScriviReportRtf(RtfWriter &out);
    // Shows CommonDialog1 with a filter of the form "Formato RTF (*.rtf)
    // |*.rtf", starting with the last name chosen with the same filter or
    // an empty one; a name typed without an extension gets the filter's.
    // Save asks before an existing file is replaced. The chosen name, or a
    // null text when cancelled.
    QString ShowFileDialog(const QString &filter, bool save);
    // Replaces CommonDialog1 by a fresh dialog in the same folder.
    void NewFileDialog();
    // The last name chosen in the file dialog, by filter.
    QHash<QString, QString> LastFileName;
    // The file dialog, for tests to answer. May be empty.
    struct FileMenuHooks {
        // Answers the file dialog instead of showing it: gets the dialog as
        // it would be shown and returns the name (a null text: cancelled).
        std::function<QString(QFileDialog &)> chooseFile;
    };
    static FileMenuHooks &fileMenuHooks();
    void InstallFileMenus();

    // --- Parameter editing ---------------------------------------------------------------------
    // Connects the parameter controls, the HART identity fields and the
    // serial number and quick-exit labels to the handlers below.
    void InstallParamEditing();
    // Check boxes and lists that write the device when changed.
    void CckCfg_Param_Click(int16_t index);
    void CmbCfg_Param_Click(int16_t index);
    void CckTuningMONO_Click();
    void CkQExit0_Click();
    void CkQExit100_Click();
    void CmbPressureFallBack_Click();
    // Commit gesture (mouse button released over the field): the value entry dialog.
    void TCfg_Param_MouseUp(int16_t index);
    void TDeadBand_MouseUp();
    void TQuickExit0_MouseUp();
    void TQuickExit100_MouseUp();
    void T4mAPosition_MouseUp();
    void TFailPosition_MouseUp();
    // Text change of a limit field: the trend windows redraw their limit lines.
    void TCfg_Param_Change(int16_t index);
    // HART identity fields, polling address and send/receive mode.
    void txtHARTMessage_MouseUp();
    void txtHARTTag_MouseUp();
    void txtHARTDesc_MouseUp();
    void txtHARTDate_MouseUp();
    void txtPollingAddress_MouseUp();
    void CmbHARTMode_Click();
    // Configuration state and upload data check.
    void SetStatoConfigurazione(int16_t stato, bool flg_calibdata);
    void UploadParametri(bool Completo);
    // A single field whose value came from a file and is not in the device
    // although its panel no longer says so (an upload does not write it):
    // the field itself carries the file colour until the device fills it
    // or the configuration state is set again.
    // tip: what the mark means, shown as the field's tip (a value from a
    // file when not given).
    void MarkNotInDevice(QWidget *field, bool on, const QString &tip = QString());
    bool IsMarkedNotInDevice(const QWidget *field) const;
    // A value confirmed in its entry dialog with no device connected:
    // marked as not in the device, tip saying what an upload does with it,
    // until the mark is taken off (MarkNotInDevice with on false, or the
    // configuration state set again).
    void MarkEnteredOffline(QWidget *field, const QString &tip);
    bool IsEnteredOffline(const QWidget *field) const;
    // The fields marked so now, in the order they were first marked.
    QList<QWidget *> EnteredOfflineFields() const;
    // Quick-exit conditions and serial number entry.
    void LabelQuickExit0_DblClick();
    void LabelQuickExit100_DblClick();
    // Ticks the condition boxes of FrmQExit100En for side 0 (closing) or 100 (opening).
    void FillQExitConditions(int16_t side);
    void LbSerialNumber_DblClick();

    // --- Start-up and initialisation ----------------------------------------------------
    // Prepares the window before it is first shown (start-up calls it once
    // per pass, before the configuration download when online).
    void Inizializza();
    // Adapts title, captions, pictures, lists and the live-graph kind to the
    // device family and firmware in gDeviceSWVersion.
    void SetDifferenzeVersioni();
    // Shows Image0_100Position by the 4 mA and fail position settings and
    // refreshes the curve window when it is visible.
    void SistemaInterfaccia0_100Position();
    // Digital inputs and outputs (QZ) or warning limits frame (other families).
    void FrameDigitalIO_Configuration();
    // Menu "S&tart/Stop" of the data recording.
    void MnuStartStopRec_Click();
    // One polling cycle of the refresh list (TimerRefresh and the valve tests).
    void RefreshStdVariabili();
    // Every entry of the refresh list once (end of Inizializza, CmdRefresh).
    void RefreshAllVariabili();
    // Releases the refresh list (the next full refresh builds a new one).
    void ReleaseRefreshList();
    // The refresh list (null until the first full refresh).
    std::unique_ptr<ClsRefresh> m_Refresh;
    int16_t m_ErroriRefresh = 0; // consecutive failed polling cycles, 0..10
    bool m_CommPersa = false;    // the link was declared lost
signals:
    // The link was declared lost or answers again (m_CommPersa), or the
    // device reported another service mode (gServiceMode).
    void DeviceStateChanged();

public:
    // --- Commands, menus, address poll, close request, fast capture ---------
    // (frm_main_commands.cpp, frm_main_calib.cpp, frm_main_poll.cpp,
    // frm_main_menus.cpp, fast_capture.cpp)
    // Connects the buttons and menus of this area; called once from the
    // constructor.
    void InstallCommands();
    void CmdCalib_Click(int16_t Index);
    void CmdRestore_Click();
    void CmdPosSensorAdjust_Click();
    void CmdRefresh_Click();
    void CmdDownload_Click();
    void CmdLogin_Click();
    void CmdGraph_Click();
    void CmdStepTest_Click();
    void CmdVS_Click();
    void CmdTestFreq_Click();
    void CmdTranFuncCurve_Click();
    void CmdDigitalOutputs_Click();
    void cmdRemoteEvents_Click();
    void CmdDynVar_Click();
    void CmdCalibration_Click();
    void CmdSendDate_Click();
    void CmdDiag_Click();
    void CmdShowLog_Click();
    void CmdDebugHart_Click();
    void CmdHistory_Click();
    void CmdRefresh_uiStatus03_Click();
    void CmdClear_uiStatus0and2_Click();
    void CmdREQ110_Click(int16_t Index);
    void CmdDPOffsetMap_Click();
    void CmdPoll_Click();
    // Empty when the store kept the choice, else why not ("<file>: <reason>",
    // said to the user unless the initialisation runs).
    QString MnuSistemaMisura_Click(int16_t Index);
    void MnuLogin_Click();
    void MnuCambioPwd_Click();
    void MnuGraph_Click();
    void MnuStatusRec_Click();
    void MnuExit_Click();
    void MnuInfo_Click();
    // Close request: UnloadMode 0 is the user closing the window (close box
    // or system menu), 1 the program, 2 the system shutting down, 3 the task
    // list. Cancel keeps the window open.
    void Form_QueryUnload(bool &Cancel, int16_t UnloadMode);
    void Form_Unload(bool &Cancel);
    void closeEvent(QCloseEvent *e) override;
    // One receive of a fast-capture sample (command 160) with up to
    // maxretry tries; the packet error of the last try, -1 when none.
    int16_t RunGraph(int16_t maxretry);
    // Returns after at least mssleep milliseconds, letting events run.
    void WaitMS(int32_t mssleep);

private:
    void buildMenus();
    void buildTimers();
    QWidget *buildStatusPage();
    QWidget *buildConfigurationPage();
    QWidget *buildCalibrationPage();
    QWidget *buildAdvancedPage();
    QWidget *buildHartPage();
    QWidget *buildButtonBar();
    QWidget *buildPositionSensor();
};
