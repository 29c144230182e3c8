// The value entry dialogs of one numeric parameter: a text field with a
// slider beside it, the limits under the slider's ends, an error line and
// the confirm and cancel buttons.
//
// FrmSendPar ("Parameter Send") checks the value, scales it and writes it
// to the device with one command (or puts it into a local target), then
// unloads itself; online it never writes the caller's field: the device's
// echo of the write lands there through the answer decoder. Offline a
// caller that names its field (OfflineTarget) gets the value there.
// FrmEditPar ("Parameter Edit", frm_edit_par.h) only hands the checked and
// scaled value back to its caller.
#pragma once

#include "params/ui/entry_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// What both value dialogs share: the controls, the limits and the slider logic.
class ParEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    explicit ParEntryDialog(const QString &caption, QWidget *parent = nullptr);

    // Set by the caller before showing the dialog.
    double LimInf = 0;    // lowest accepted value, display units
    double LimSup = 0;    // highest accepted value, display units
    double FatMolt = 1;   // the value handed on is the accepted value times FatMolt
    double FatSlider = 1; // slider steps per display unit
    QString FormatStr;    // pattern of the limit labels and of the slider's text

    QLineEdit *TParGen = nullptr;    // the value
    QSlider *SliderSendPar = nullptr;
    QLabel *LbMin = nullptr;
    QLabel *LbMax = nullptr;

    // Slider range, ticks and limit labels from the limits, FatSlider and FormatStr.
    void InitSliderSendVar();
    // Moves the slider to d (display units), clamped to its range.
    void SetSliderSendVar(double d);
    // The number typed (already known to be one). A number beyond any
    // double ("1E400") is "<name> out of limits" on the error line, as in
    // every other field, and gives nothing.
    std::optional<double> TypedValue();

    // What the dialog does each time it is activated: slider from the text,
    // the whole text selected and focused.
    void Form_Activate() override;

protected:
    // Slider to text, when the user moved it.
    void sliderToText();
    // Text to slider, when the field loses the focus.
    void textToSlider();

    class QHBoxLayout *optionRow_ = nullptr; // row under the slider for extra controls
    bool sliderUsable_ = false; // InitSliderSendVar gave the slider a range

private:
    bool movingSlider_ = false; // the dialog itself moves the slider
};

class FrmSendPar : public ParEntryDialog {
    Q_OBJECT
public:
    explicit FrmSendPar(QWidget *parent = nullptr);

    // The write command (128, 130, 132, 6 ...); negative: no device write,
    // HARTparcmd names a local target (6 polling address, 82 nominal supply
    // pressure of the set-up wizard).
    int16_t HARTsetcmd = -1;
    int32_t HARTparcmd = 0; // device parameter code passed with the command
    bool bUseOff = false;   // "OFF" may be chosen (reset by every load)
    // With no device connected, the field the value is for takes a confirmed
    // value here (the device value the write would carry) instead of a write
    // that fails at once; empty: offline the value goes nowhere. Set by
    // showEntryDialog on every showing.
    std::function<void(double deviceValue)> OfflineTarget;

    QCheckBox *CkOFF = nullptr;

    void Form_Activate() override;
    void CmdInvia_Click() override;
    void CmdAnnulla_Click() override;
    // The OFF box was clicked.
    void CkOFF_Click();

    // Stores gSendParText, hides the dialog and destroys it, so that the
    // next use loads a fresh one.
    void Unload();

protected:
    void closeEvent(QCloseEvent *e) override;
};

// The data text of a scaled value sent to the device: the general number
// format (up to 15 significant digits) with "." as the decimal point
// whatever the user's locale.
QString DataText(double v);
