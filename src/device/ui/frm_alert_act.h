// "Alert": confirmation of a fixed device action (save as default, position
// sensor adjustment, restore factory settings).
#pragma once

#include "device/ui/asked_device_state.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

class FrmAlertAct : public QDialog {
    Q_OBJECT
public:
    explicit FrmAlertAct(QWidget *parent = nullptr);

    // 1 save as default, 2 position sensor adjustment, 3 restore factory settings.
    int16_t NumAlertAct = 0;
    // Where action 2 opens the pressurization window: beside this window
    // (the main window when empty) at these fractions of its size.
    QWidget *PlaceFrom = nullptr;
    double PlaceX = 2.0 / 3.0;
    double PlaceY = 0.53;
    // The control that opened the window: asked again after the device
    // changed only while it would still be offered.
    AskedOpener Opener;

    QLabel *LbActivity = nullptr; // the action asked about
    QLabel *LbWarning = nullptr;
    QLabel *LbAskedAgain = nullptr; // why it asks again (hidden until then)
    QPushButton *CmdYes = nullptr;
    QPushButton *CmdNo = nullptr;

    // Carries out the action (1 and 3 through the command register, 2 opens
    // the manual pressurization window), then unloads the window. A device
    // that is no longer as it was when the window opened gets nothing: the
    // window says why and asks again, or closes when the opener is no
    // longer offered in the device's state now.
    void CmdYes_Click();
    void CmdNo_Click();

protected:
    // Esc and the close box are No: the window is unloaded, nothing written.
    void reject() override { CmdNo_Click(); }
    // Activation: the action's text and warning, focus on No; the device's
    // state is taken as the one asked about.
    void showEvent(QShowEvent *e) override;

private:
    AskedDeviceState asked_;
};
