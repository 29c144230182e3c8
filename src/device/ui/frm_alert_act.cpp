#include "device/ui/frm_alert_act.h"

#include "common/ui/named_widget.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

FrmAlertAct::FrmAlertAct(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alert"));
    auto *layout = new QHBoxLayout(this);
    auto *picture = named(new QLabel(this), QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    LbActivity = namedWidget<QLabel>(this, QStringLiteral("LbActivity"));
    LbWarning = namedWidget<QLabel>(this, QStringLiteral("LbWarning"));
    column->addWidget(LbActivity);
    column->addWidget(new QLabel(QStringLiteral("Are you sure ?"), this));
    column->addWidget(LbWarning);
    auto *buttons = new QHBoxLayout;
    CmdYes = namedWidget<QPushButton>(this, QStringLiteral("CmdYes"), QStringLiteral("Yes"));
    CmdNo = namedWidget<QPushButton>(this, QStringLiteral("CmdNo"), QStringLiteral("No"));
    buttons->addWidget(CmdYes);
    buttons->addWidget(CmdNo);
    column->addLayout(buttons);
    layout->addLayout(column);
}
