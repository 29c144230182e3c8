// Shared pieces of the calibration and set-up windows: a handler that
// reports its errors, unloading a window from inside its own handler,
// placing a window relative to another, and writing the device's command
// register the way the confirmations do (through the main window's field
// of parameter 50, so that the last code stays visible there).
#pragma once

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"

#include <QString>
#include <QWidget>
#include <functional>

// A slot body that reports any error as "Error N in Sub name".
inline std::function<void()> deviceHandler(const char *name, std::function<void()> body)
{
    return [name, body] {
        try {
            body();
        } catch (...) {
            ErroreInSub(QString::fromLatin1(name));
        }
    };
}

// Unloads a window from inside one of its own handlers: the window is
// hidden and forgotten at once (the next form<T>() makes a fresh one) and
// destroyed when control is back in the event loop.
template <class T> void unloadFormLater()
{
    T *&slot = formSlot<T>();
    if (!slot)
        return;
    T *w = slot;
    slot = nullptr;
    forms_detail::forget(reinterpret_cast<void **>(&slot));
    w->hide();
    w->deleteLater();
}

// Moves w to the reference window's left plus fx of its width and its top
// plus fy of its height.
void placeBeside(QWidget &w, const QWidget &reference, double fx, double fy);

// frmMain.TCfg_Param(50) := code, then the field's text is written to the
// command register (command 130, 5 tries). True when the device took it.
bool WriteCommandRegister(int32_t code);

// Tells that the positioner stays Out Of Service and asks whether to
// return it to In Service; Yes writes service mode 3 (command 132, 5
// tries). Asks nothing without a device link. True when the device was
// returned.
bool OfferReturnToService(const QString &title);

// The service mode selected in the main window (GetCmbCfgParamValue 18)
// and SetStatoInterfaccia with it and the password level.
int16_t mainServiceMode();
void RefreshInterface();
