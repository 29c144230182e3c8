#include "device/ui/frm_alert_cal.h"

#include "common/ui/named_widget.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

FrmAlertCal::FrmAlertCal(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alert"));
    auto *layout = new QHBoxLayout(this);
    auto *picture = named(new QLabel(this), QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    LbCalibration1 = namedWidget<QLabel>(this, QStringLiteral("LbCalibration1"),
                                         QStringLiteral("Are you sure you want to start"));
    LbCalibration2 = namedWidget<QLabel>(this, QStringLiteral("LbCalibration2"), QStringLiteral("a calibration ?"));
    LbWarning = namedWidget<QLabel>(this, QStringLiteral("LbWarning"));
    column->addWidget(LbCalibration1);
    column->addWidget(LbCalibration2);
    column->addWidget(LbWarning);
    auto *buttons = new QHBoxLayout;
    CmdCalibration = namedWidget<QPushButton>(this, QStringLiteral("CmdCalibration"), QStringLiteral("Start Calibration"));
    CmdCancel = namedWidget<QPushButton>(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    buttons->addWidget(CmdCalibration);
    buttons->addWidget(CmdCancel);
    column->addLayout(buttons);
    layout->addLayout(column);
}
