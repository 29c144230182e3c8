/*
 * Asks for a password, turns it into a level and applies that level to the rest of the tool. Both
 * buttons assign PasswordLevel first and then call ApplyPwdLevel, which reads it to refresh the
 * caption, the controls, the service-mode list and the tabs. The dialog is hidden after use, and
 * Form_Activate puts the focus back in the field at each showing.
 */
#include "mainwin/ui/frm_login.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "mainwin/passwords.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/password_level.h"

#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>

// PasswordLevel is a reference bound to gPasswordLevel here, so an assignment in a handler changes
// the process-wide level at once.
frmLogin::frmLogin(QWidget *parent) : QDialog(parent), PasswordLevel(gPasswordLevel)
{
    setWindowTitle(QStringLiteral("Login"));
    setWindowIcon(QIcon(QStringLiteral(":/mainwin/stdform.png")));
    auto *layout = new QGridLayout(this);
    txtPassword = namedWidget<QLineEdit>(this, QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    auto *label = new QLabel(QStringLiteral("&Password:"), this);
    label->setBuddy(txtPassword);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtPassword, 0, 1, 1, 2);
    cmdOK = namedWidget<QPushButton>(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = namedWidget<QPushButton>(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel->setAutoDefault(false);
    layout->addWidget(cmdOK, 1, 1);
    layout->addWidget(cmdCancel, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

// QDialog::reject is deliberately not called: the dialog just disappears, the level stays as it is
// and no rejected signal is sent.
void frmLogin::reject() { hide(); }

void frmLogin::keyPressEvent(QKeyEvent *e)
{
    // Escape presses "Cancel", as in every dialog: it logs out, as the
    // button does. The close box only hides the dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmLogin::Form_Activate()
{
    txtPassword->setFocus();
}

void frmLogin::ApplyPwdLevel()
{
    AggiornaCaption();
    // PasswordLevel must already hold the new level. The value of parameter 18, the service mode,
    // is read before InitCmbServiceMode runs on that list.
    SetStatoInterfaccia(GetCmbCfgParamValue(18), PasswordLevel);
    InitCmbServiceMode(PasswordLevel);
    LimitaTabPerLivello(PasswordLevel);
}

void frmLogin::cmdOK_Click()
{
    try {
        const int16_t level = LivelloPassword(txtPassword->text());
        if (level > 0) {
            PasswordLevel = level;
            txtPassword->clear();
            ApplyPwdLevel();
            hide();
            return;
        }
        txtPassword->setFocus();
        txtPassword->selectAll();
        // The level drops to 0 and is applied before the message appears, so the main window
        // already shows the logged-out state behind it.
        PasswordLevel = 0;
        ApplyPwdLevel();
        // With no password set at all, no text could log in: say why.
        const bool anySet = IsPasswordSet(1) || IsPasswordSet(2) || IsPasswordSet(3);
        SegnalaErrore(anySet ? QStringLiteral("Password not valid") : QStringLiteral("No password is set for this level."),
                      vbInformation, QStringLiteral("Login"), false, false, true);
    } catch (...) {
        ErroreInSub(QStringLiteral("cmdOK_Click"));
    }
}

void frmLogin::cmdCancel_Click()
{
    try {
        txtPassword->clear();
        PasswordLevel = 0;
        ApplyPwdLevel();
        hide();
    } catch (...) {
        ErroreInSub(QStringLiteral("cmdCancel_Click"));
    }
}
