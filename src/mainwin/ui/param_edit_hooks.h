// Services of other parts of the tool that the main window's parameter
// editing calls (handlers of the parameter controls, the configuration
// state and the upload data check), for tests to stand in for; empty, the
// real ones are called.
#pragma once

#include <cstdint>
#include <functional>

struct ParamEditHooks {
    // SetStatoInterfaccia(service mode, password level).
    std::function<void(int16_t mode, int16_t level)> setStatoInterfaccia;
    // InitDevVarDisplay and ClearElabVar: empty the device-variable boxes.
    std::function<void()> initDevVarDisplay;
    std::function<void()> clearElabVar;
    // GetUserCurvePoint(n), n 1..16.
    std::function<float(int16_t n)> getUserCurvePoint;
    // GetCfgPar68_69(n), n 1 or 2.
    std::function<int32_t(int16_t n)> getCfgPar68_69;
    // GetOptCfgParValue(index 81 or 85).
    std::function<int16_t(int16_t index)> getOptCfgParValue;
    // IsActSizeValid.
    std::function<bool()> isActSizeValid;
    // UploadConfigurazione(complete).
    std::function<bool(bool completo)> uploadConfigurazione;
};
ParamEditHooks &paramEditHooks();

class QWidget;
class QDialog;

// Calls f when the mouse button is released over the widget (the main
// window's commit gesture on a field).
void onMouseRelease(QWidget *w, std::function<void()> f);
// Calls f on a double click of the widget.
void onDoubleClick(QWidget *w, std::function<void()> f);
// Shows an entry dialog without blocking; one already shown is brought to
// the front and set up again from what its caller just put into it.
void showEntryDialog(QDialog &dlg);
// The service mode selected in the main window and the password level
// handed to SetStatoInterfaccia.
void RefreshStatoInterfaccia();
// Both trend windows redraw their limit lines.
void AggiornaLimitiGrafici();
