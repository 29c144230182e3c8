#include "mainwin/ui/frm_ch_pwd.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QLabel>

frmChPwd::frmChPwd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Change Password"));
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
    layout->addWidget(cmdOK, 3, 1);
    layout->addWidget(cmdCancel, 3, 2);
}
