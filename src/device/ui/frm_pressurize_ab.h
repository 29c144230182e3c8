// "Position Sensor Adjustement": manual pressurization of the two output
// ports, to drive the valve by hand. While the window is open the device
// is in service mode 2 (fixed differential pressure); the slider's value
// (-10000..10000) is written to the manual pressurization (parameter 47)
// with "Send" or a released Enter; "Close", a released Esc or the title
// bar put the device into mode 4 and unload the window.
//
// The work the window does when it is loaded (mode 2, the neutral value 0)
// runs when it is first shown; the pressurization activity (9), which
// makes the refresh list read the position each cycle, is held while the
// window is shown and active.
#pragma once

#include "common/ui/control_array.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

class FrmPressurizeAB : public QDialog {
    Q_OBJECT
public:
    explicit FrmPressurizeAB(QWidget *parent = nullptr);

    QSlider *SliderPressurizeAB = nullptr; // -10000..10000
    ControlArray<QLabel> LPressurize;      // port labels: 0 right (positive) half, 1 left half
    QLabel *LbWarning = nullptr;           // "Valve will move !"
    QPushButton *CmdInvia = nullptr;       // "Send"
    QPushButton *CmdEsc = nullptr;         // "Close"
    QLabel *LbSendState = nullptr;         // why Send is disabled, hidden while it is usable

    // Send is usable only while the device answers and is in the mode the
    // window set (2); otherwise it is disabled and the reason shown. While
    // the window is shown this follows the main window's word that the
    // link or the device's mode changed.
    void UpdateSendState();

    // Writes the slider's value to parameter 47.
    void CmdInvia_Click();
    // Closes: service mode 4, then the window is unloaded. False when the
    // user chose to keep the window after an unconfirmed mode write.
    bool CmdEsc_Click();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();

    bool loaded_ = false;
    bool unloading_ = false;
    bool modeSet_ = false; // mode 2 and the neutral value were written at load
    QMetaObject::Connection followState_; // to the main window's DeviceStateChanged while shown
};
