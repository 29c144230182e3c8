#include "mainwin/ui/frm_login.h"

#include "common/ui/named_widget.h"
#include "params/password_level.h"

#include <QGridLayout>
#include <QLabel>

frmLogin::frmLogin(QWidget *parent) : QDialog(parent), PasswordLevel(gPasswordLevel)
{
    setWindowTitle(QStringLiteral("Login"));
    auto *layout = new QGridLayout(this);
    txtPassword = namedWidget<QLineEdit>(this, QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    auto *label = new QLabel(QStringLiteral("&Password:"), this);
    label->setBuddy(txtPassword);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtPassword, 0, 1, 1, 2);
    cmdOK = namedWidget<QPushButton>(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = namedWidget<QPushButton>(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    layout->addWidget(cmdOK, 1, 1);
    layout->addWidget(cmdCancel, 1, 2);
}
