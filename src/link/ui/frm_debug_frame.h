// FrmDebugFrame ("Frame Debugger"): the raw frames that the graph
// acquisition and the device event log exchange with the device, shown byte
// by byte (position, hexadecimal, decimal) with the parser's verdict on the
// received frame. While "Capture" is checked every exchange replaces the two
// panes; the capture ends on the stop condition chosen in CmbWhat, so the
// request and the answer that caused it stay on screen. Either pane can be
// copied to the clipboard.
//
// Frames reach the window from the acquisition manager (sent frames and
// decoded samples) and from the receive hook of the raw frame parser, which
// installFrameDebugger() connects to this window.
#pragma once

#include "common/ui/control_array.h"
#include "link/hart_frame_rec.h"

#include <QComboBox>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <span>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;

// A drop-down list that keeps a text of its owner's choosing, the Tag of
// the original controls.
class TaggedComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    QString Tag;
};

class FrmDebugFrame : public QWidget {
    Q_OBJECT
public:
    explicit FrmDebugFrame(QWidget *parent = nullptr);
    ~FrmDebugFrame() override;

    // Stop-condition codes: the index of the entry in CmbWhat, kept as
    // decimal text in CmbWhat->Tag.
    enum StopCode : int {
        StopAny = 0,
        StopCommand = 1,
        StopByteTimeout = 2,
        StopTimerTimeout = 3,
        StopCrcErr = 4,
        StopGenErr = 5,
        StopWrongData = 6,
    };

    QGroupBox *Frame1 = nullptr;
    QCheckBox *CkCapture = nullptr;
    TaggedComboBox *CmbWhat = nullptr;
    TaggedComboBox *CmbNrCmd = nullptr;
    QLabel *LbErr = nullptr;
    QLabel *LbTxFrame = nullptr;
    QPushButton *CopyTx = nullptr;
    QLabel *LbRxFrame = nullptr;
    QPushButton *CopyRx = nullptr;
    QFrame *PicBoxTx = nullptr;
    QFrame *PicBoxRx = nullptr;
    ControlArray<QLabel> LbTxIndex, LbTxHex, LbTxDec;
    ControlArray<QLabel> LbRxIndex, LbRxHex, LbRxDec;
    QScrollBar *VScrollTx = nullptr;
    QScrollBar *VScrollRx = nullptr;
    QTimer *TmrScrollTx = nullptr;
    QTimer *TmrScrollRx = nullptr;

    // Shows bytes 0 to l - 1 of the frame in the sent pane. A count outside
    // 0 .. Txf.size() is cut to the bytes the buffer holds.
    void VisualizzaTxFrame(std::span<const uint8_t> Txf, int l);
    // Sets the verdict StrErr, then shows bytes 0 to l - 1 in the received
    // pane (the count is cut to the buffer as above).
    void VisualizzaRxFrame(std::span<const uint8_t> Rxf, int l, const QString &StrErr);
    // Ends the capture, but only once a request of two or more bytes is shown.
    void StopCapture();
    bool Capturing() const;
    // Plausibility stop on a decoded graph sample (elements 1 to 5: actual
    // and requested position in 0.01 %, supply and the two actuator
    // pressures); elements the sample does not hold are not checked.
    void DebugValori(std::span<const int32_t> valgraf);

    // The receive hook of the raw frame parser: while capturing, shows the
    // received bytes of a parsed answer with their verdict and ends the
    // capture when the chosen stop condition holds for it.
    void ShowParsedFrame(const HartFrameRec &rec);
    // Verdict text of a parser error code: "Frame OK", "CRC Err", "Gen. Err".
    static QString statusText(int errCode);

    // Opening from the graph acquisition's "Debug" button: a window not yet
    // visible is first placed at the bottom right of the screen (450 twips
    // above the bottom edge); then it is shown without blocking.
    void showAtScreenCorner();

    // The stop-condition code now selected (CmbWhat->Tag as a number).
    int stopCode() const;

    // State of a pane (tx true: sent pane), for the window's users and tests.
    int rowCount(bool tx) const;
    int scrollOffset(bool tx) const;
    int contentHeight(bool tx) const;
    int homeTop(bool tx) const;
    // The text the Copy button of a pane puts on the clipboard.
    QString paneText(bool tx) const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pane;
    Pane &pane(bool tx);
    const Pane &pane(bool tx) const;
    void emptyPane(Pane &p);
    void showFrame(Pane &p, std::span<const uint8_t> bytes, int l);
    void layoutPanes();
    void layoutScrollBar(Pane &p);
    void updateScrollVisibility(Pane &p);
    void scrollPane(Pane &p, int value);
    void copyPane(const Pane &p);
    void onCaptureChanged();
    void onWhatSelected(int index);

    Pane *tx_ = nullptr;
    Pane *rx_ = nullptr;
};

// Connects the frame debugger to the receive and send hooks of the link
// (frameDebugHooks), so that captured exchanges reach it. Called at start-up
// and by tests; the window also calls it when it is created. The hooks do
// nothing while the window does not exist or does not capture.
void installFrameDebugger();
