// Set-up wizard, page 8: end of the wizard. Finish stores the settings as
// default and sets the service mode; the page is then unloaded.
#pragma once

#include "device/ui/wizard_page.h"

#include <QCheckBox>
#include <QLabel>

class FrmSetupEnd : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupEnd(QWidget *parent = nullptr);

    QLabel *LabelTipoTune = nullptr;     // which self tune completed
    QCheckBox *CckInService = nullptr;   // "Return positioner to INSERVICE"
    QPushButton *CmdFinish = nullptr;

    void Form_Activate() override;
    // Stores the settings (0x3010), then service mode 3 or 4. A store the
    // device did not take keeps the page and writes no mode.
    void CmdFinish_Click();
};
