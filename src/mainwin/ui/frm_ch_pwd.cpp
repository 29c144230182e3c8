/*
 * Builds and runs the password-change dialog: three masked fields, and handlers that either refuse
 * with a message or store the new password and hide the window. showEvent passes control to
 * Form_Activate, so each showing starts with empty fields and the current level in the caption. OK
 * checks the level, the old password, the length and the retyped text in that order, and the first
 * check that fails ends the attempt. The handlers hide the dialog rather than destroy it, so its
 * fields outlive a use.
 */
#include "mainwin/ui/frm_ch_pwd.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "mainwin/passwords.h"
#include "params/password_level.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QShowEvent>

frmChPwd::frmChPwd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowIcon(QIcon(QStringLiteral(":/mainwin/stdform.png")));
    auto *layout = new QGridLayout(this);
    const QString captions[3] = {QStringLiteral(" &Old Password:"), QStringLiteral(" &New Password:"),
                                 QStringLiteral(" &ReType New Password:")};
    for (int i = 0; i < 3; ++i) {
        auto *field = namedElement(txtPassword, this, QStringLiteral("txtPassword"), i);
        field->setEchoMode(QLineEdit::Password);
        auto *label = new QLabel(captions[i], this);
        label->setBuddy(field);
        layout->addWidget(label, i, 0);
        layout->addWidget(field, i, 1, 1, 2);
    }
    cmdOK = namedWidget<QPushButton>(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = namedWidget<QPushButton>(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    layout->addWidget(cmdOK, 3, 1);
    layout->addWidget(cmdCancel, 3, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmChPwd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

// Escape and the close box reach a QDialog through reject, so sending it to the Cancel handler
// wipes the typed passwords on these paths too.
void frmChPwd::reject() { cmdCancel_Click(); }

void frmChPwd::Form_Activate()
{
    setWindowTitle(QStringLiteral("Change Password  (Pwd Level: %1)").arg(gPasswordLevel));
    for (int i = 0; i <= 2; ++i)
        txtPassword(i)->clear();
    txtPassword(0)->setFocus();
}

void frmChPwd::cmdOK_Click()
{
    try {
        // One copy of the level serves the range test, the check of the old password and the
        // storing, so all three concern the same level.
        const int16_t n = gPasswordLevel;
        auto refuse = [this](const QString &text, int style) {
            SegnalaErrore(text, style, windowTitle(), false, false, true);
        };
        if (n < 1 || n > 3) {
            refuse(QStringLiteral("Operation NOT allowed. You must login before."), vbExclamation);
            hide();
            return;
        }
        if (!VerificaPassword(n, txtPassword(0)->text())) {
            txtPassword(0)->setFocus();
            txtPassword(0)->selectAll();
            refuse(QStringLiteral("Wrong Password"), vbInformation);
            return;
        }
        const QString fresh = txtPassword(1)->text();
        // The length counts the text exactly as typed, blanks included: "abcd" is refused and
        // "abcde" goes on to the retype check.
        if (fresh.size() < 5) {
            refuse(QStringLiteral("Password min. 5 characters"), vbInformation);
            return;
        }
        if (txtPassword(2)->text() != fresh) {
            refuse(QStringLiteral("Error retyping password"), vbInformation);
            return;
        }
        // A password the store did not keep is no change: the old one
        // stays in force, and the user learns which file and why.
        QString why;
        if (!ImpostaPassword(n, fresh, &why)) {
            refuse(QStringLiteral("Password NOT changed: it could not be saved.") + gCrLf + why, vbCritical);
            return;
        }
        // The hidden dialog keeps its widgets, so the passwords are wiped before it disappears.
        for (int i = 0; i <= 2; ++i)
            txtPassword(i)->clear();
        hide();
    } catch (...) {
        ErroreInSub(QStringLiteral("cmdOK_Click"));
    }
}

void frmChPwd::cmdCancel_Click()
{
    for (int i = 0; i <= 2; ++i)
        txtPassword(i)->clear();
    hide();
}
