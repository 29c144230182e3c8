// What the eight pages of the set-up wizard share: the navigation buttons,
// the placement beside the main window, and activation. A page's
// Form_Activate runs when it is shown and again whenever it becomes the
// active window after another one was; Form_Deactivate when it stops being
// the active window or is hidden.
#pragma once

#include <QDialog>
#include <QPushButton>

class QBoxLayout;

class WizardPage : public QDialog {
    Q_OBJECT
public:
    explicit WizardPage(QWidget *parent = nullptr);

    QPushButton *CmdPrev = nullptr;   // "< Previous"
    QPushButton *CmdNext = nullptr;   // "Next >" (pages 1 to 6)
    QPushButton *CmdCancel = nullptr; // "Cancel": hides the page, which ends the wizard

    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    // Hides the page, which ends the wizard. After a self tune that did
    // not reach the last page, the device is left out of service (a run
    // starts in mode 0): the user is told and offered to return it.
    virtual void CmdCancel_Click();

    // A self tune of this wizard put the device out of service and no
    // Finish has set its mode since.
    static bool TuneLeftOutOfService;

    // Esc and the title-bar close box: what the page's own Cancel does,
    // and only while Cancel is usable. While a self tune runs, and on the
    // last page (which only Finish ends), they do nothing, so the page and
    // its ABORT or Finish stay on screen.
    void reject() override;

protected:
    // The button row under the page (Next only where the page has one).
    void addNavigation(QBoxLayout *layout, bool withNext);
    // Focus on Next when it is enabled (pages 1 to 6, errors ignored).
    void focusNext();
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void activate();
    bool active_ = false;
};

// Opens a page at the common placement (the main window's left plus 0.11
// of its width, its top plus 0.33 of its height) and hides the page that
// opened it.
void OpenWizardPage(QDialog &page, QDialog *from);

// A page's value written with command 132 (5 tries). False only when the
// write failed while a port is in use (offline a failed write does not
// stop the wizard).
bool WriteWizardValue(int16_t index, int value);
