// What the entry dialogs ("Parameter Send", "Parameter Edit") share: the
// parameter's name, the error line, the confirm and cancel buttons with
// Enter and Escape, the activation each time the dialog is shown, and the
// unload from inside one of its own handlers.
#pragma once

#include "common/ui/forms.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QHBoxLayout;

class EntryDialog : public QDialog {
    Q_OBJECT
public:
    EntryDialog(const QString &caption, QWidget *parent);
    // Destroying a dialog with the focus in one of its fields makes the
    // field emit editingFinished: the dialog's handlers are disconnected
    // first, so none runs on a half-destroyed dialog.
    ~EntryDialog() override;

    QLabel *LbNomePar = nullptr;       // the parameter's name
    QLabel *LbErr = nullptr;           // error line
    QPushButton *CmdInvia = nullptr;   // confirm
    QPushButton *CmdAnnulla = nullptr; // cancel

    // What the dialog does each time it is shown.
    virtual void Form_Activate() = 0;
    // Confirm and cancel (the buttons, Enter and Escape, closing).
    virtual void CmdInvia_Click() = 0;
    virtual void CmdAnnulla_Click() = 0;

    // Shows the error line with the text.
    void ShowError(const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;

    // The error line, then the row of the two buttons: a long message
    // wraps on its own line and leaves the buttons their size.
    QLayout *buttonRow();

    // Unloads the dialog T (this one): hides it, takes it out of the window
    // registry now and destroys it once control has gone back to the event
    // loop, since it may be unloaded from inside one of its own handlers.
    // before runs first; a second unload does nothing.
    template <class T, class F> void unloadSelf(T *self, F before)
    {
        if (unloading_)
            return;
        unloading_ = true;
        before();
        hide();
        if (formSlot<T>() == self) {
            formSlot<T>() = nullptr;
            forms_detail::forget(reinterpret_cast<void **>(&formSlot<T>()));
        }
        deleteLater();
    }

private:
    bool unloading_ = false;
};
