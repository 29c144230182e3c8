#include "device/ui/frm_table.h"

#include "common/ui/named_widget.h"
#include "common/vb.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

FrmTable::FrmTable(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Transfer Function Curve"));
    auto *layout = new QVBoxLayout(this);
    MenuBar = namedWidget<QMenuBar>(this, QStringLiteral("MenuBar"));
    MnuFile = namedWidget<QMenu>(MenuBar, QStringLiteral("MnuFile"), QStringLiteral("File"));
    MenuBar->addMenu(MnuFile);
    layout->setMenuBar(MenuBar);

    FrameTranFuncCurve = namedWidget<QGroupBox>(this, QStringLiteral("FrameTranFuncCurve"), QStringLiteral("Curve Data"));
    FrameTranFuncCurve->setAutoFillBackground(true);
    auto *grid = new QGridLayout(FrameTranFuncCurve);
    LabelX = namedWidget<QLabel>(FrameTranFuncCurve, QStringLiteral("LabelX"), QStringLiteral("X %"));
    LabelX->setAutoFillBackground(true);
    LCfg_Param_51_66 = namedWidget<QLabel>(FrameTranFuncCurve, QStringLiteral("LCfg_Param_51_66"), QStringLiteral("Y %"));
    LCfg_Param_51_66->setAutoFillBackground(true);
    grid->addWidget(LabelX, 0, 0);
    grid->addWidget(LCfg_Param_51_66, 1, 0);
    for (int i = 1; i <= 16; ++i) {
        // The X positions are those of the linear curve until a table file
        // is loaded; they are never edited by hand.
        auto *x = namedElement(TX, FrameTranFuncCurve, QStringLiteral("TX"), i,
                               Format(100.0 * (i - 1) / 15.0, QStringLiteral("0.00")));
        x->setReadOnly(true);
        auto *y = namedElement(TY, FrameTranFuncCurve, QStringLiteral("TY"), i);
        y->setReadOnly(true);
        grid->addWidget(x, 0, i);
        grid->addWidget(y, 1, i);
    }
    layout->addWidget(FrameTranFuncCurve);

    auto *probe = new QGridLayout;
    LbSetPoint = namedWidget<QLabel>(this, QStringLiteral("LbSetPoint"), QStringLiteral("Manual Setpoint"));
    TReqPos = namedWidget<QLineEdit>(this, QStringLiteral("TReqPos"));
    LbProbeValue = namedWidget<QLabel>(this, QStringLiteral("LbProbeValue"), QStringLiteral("Probe Value"));
    TProbe = namedWidget<QLineEdit>(this, QStringLiteral("TProbe"));
    TProbe->setReadOnly(true);
    probe->addWidget(LbSetPoint, 0, 0);
    probe->addWidget(TReqPos, 0, 1);
    probe->addWidget(LbProbeValue, 1, 0);
    probe->addWidget(TProbe, 1, 1);
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"), QStringLiteral("Send"));
    probe->addWidget(CmdInvia, 0, 2);
    layout->addLayout(probe);
    layout->addStretch();
}

void FrmTable::FormActivate() {}

double FrmTable::pointValue(const ControlArray<QLineEdit> &row, int i) const
{
    // Curve points are typed with "," or "." as decimal separator.
    QString text = row(i)->text();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return Val(text);
}

float FrmTable::PuntoYVerificato(int16_t ip, float y) const
{
    double low, high;
    if (ip < 2) {
        low = -6.67;
        high = pointValue(TY, 2);
    } else if (ip >= 16) {
        low = pointValue(TY, 15);
        high = 106.67;
    } else {
        low = pointValue(TY, ip - 1);
        high = pointValue(TY, ip + 1);
    }
    double r = y;
    if (r < low + 0.5)
        r = low + 0.5;
    else if (r + 0.5 > high)
        r = high - 0.5;
    // Feedback linearization: a point stays within 10 % of its input.
    if (TipoCurva == 15) {
        const double x = pointValue(TX, std::clamp<int>(ip, 1, 16));
        if (r < x - 10)
            r = x - 10;
        else if (r > x + 10)
            r = x + 10;
    }
    return float(r);
}

void FrmTable::SetPosLimitInf(double d) { limitInf_ = d; }

void FrmTable::SetPosLimitSup(double d) { limitSup_ = d; }

void FrmTable::SetProbePosition(double d)
{
    if (!isVisible())
        return;
    if (limitInf_ > 0 && limitSup_ > 0 && std::fabs(limitSup_ - limitInf_) > 1)
        d = (d - limitInf_) * 100 / (limitSup_ - limitInf_);
    TProbe->setText(Format(d, QStringLiteral("0.00")));
}
