/*
 * Carries version texts and a ready-made compatibility verdict into the version window.
 * InstallSWVersionWindows fills the hook table, and the core then reaches the window only through
 * those hooks. The lambdas look the form up when they are called, not when they are installed.
 */
#include "params/ui/sw_version_ui.h"

#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "mainwin/ui/frm_about.h"

#include <QApplication>
#include <QLineEdit>

void ApplySWFieldColour(QLineEdit *field, const SWFieldColour &colour)
{
    if (!field || colour.kind == SWFieldColour::Unchanged)
        return;
    QPalette pal = field->palette();
    // The default comes from the application's palette for this kind of widget, because the
    // field's own palette may still hold the colour of an earlier verdict.
    if (colour.kind == SWFieldColour::WindowBackground)
        pal.setColor(QPalette::Base, QApplication::palette(field).color(QPalette::Base));
    else
        pal.setColor(QPalette::Base, vbColor(colour.rgb));
    field->setPalette(pal);
}

void ShowSWCompatibility(const SWCompatibility &verdict)
{
    frmAbout &a = form<frmAbout>();
    ApplySWFieldColour(a.txtNMVersion, verdict.toolColour);
    ApplySWFieldColour(a.TCfg_Param_83, verdict.deviceColour);
    // addItems appends, so without this the messages of successive verdicts would pile up.
    a.LstMessage->clear();
    a.LstMessage->addItems(verdict.messages);
    a.LstMessage->setVisible(verdict.messagesVisible());
    a.txtRecommNMExeName->setText(verdict.recommendedExeName);
    const bool run = verdict.runVisible();
    a.LbRecommNMExeName->setVisible(run);
    a.txtRecommNMExeName->setVisible(run);
    a.cmdRUN->setVisible(run);
    a.cmdRUN->setEnabled(run);
}

void BringAboutToFront()
{
    frmAbout &a = form<frmAbout>();
    // Qt applies a change of modality only once the window has been hidden and shown again, so the
    // hide must come before setModal.
    a.hide();
    a.setModal(false);
    a.show();
    a.raise();
    a.activateWindow();
}

void InstallSWVersionWindows()
{
    SWVersionHooks &h = swVersionHooks();
    h.showDeviceVersionText = [](const QString &text) { form<frmAbout>().TCfg_Param_83->setText(text); };
    h.showToolVersionText = [](const QString &text) { form<frmAbout>().txtNMVersion->setText(text); };
    h.showMinToolVersion = [](const QString &text) { form<frmAbout>().TCfg_Param_90->setText(text); };
    h.showCompatibility = ShowSWCompatibility;
    h.bringAboutToFront = BringAboutToFront;
}
