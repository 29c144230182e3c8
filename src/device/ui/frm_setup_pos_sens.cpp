#include "device/ui/frm_setup_pos_sens.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QLabel>

FrmSetupPosSens::FrmSetupPosSens(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QGridLayout(this);
    TCurrPosADCReading = namedWidget<QLineEdit>(this, QStringLiteral("TCurrPosADCReading"));
    TCurrPosADCReading->setReadOnly(true);
    layout->addWidget(new QLabel(QStringLiteral("  Actual sensor pos. reading"), this), 0, 0);
    layout->addWidget(TCurrPosADCReading, 0, 1);
    const QString limitCaptions[2] = {QStringLiteral(" Sensor pos. lower limit"),
                                      QStringLiteral(" Sensor pos. upper limit")};
    for (int i = 0; i < 2; ++i) {
        auto *t = namedElement(TCurrPosADCLimits, this, QStringLiteral("TCurrPosADCLimits"), i);
        t->setReadOnly(true);
        layout->addWidget(new QLabel(limitCaptions[i], this), 1 + i, 0);
        layout->addWidget(t, 1 + i, 1);
    }

    SliderPosADC = namedWidget<QSlider>(this, QStringLiteral("SliderPosADC"), Qt::Horizontal);
    SliderPosADC->setRange(0, 4095);
    layout->addWidget(SliderPosADC, 3, 0, 1, 2);

    // The bar: markers are children placed by x position.
    PicturePosADC = namedWidget<QFrame>(this, QStringLiteral("PicturePosADC"));
    PicturePosADC->setFrameShape(QFrame::Box);
    PicturePosADC->setMinimumHeight(16);
    for (int i = 0; i < 2; ++i) {
        auto *lim = namedElement(PictureLimitPosADC, PicturePosADC, QStringLiteral("PictureLimitPosADC"), i);
        lim->setFrameShape(QFrame::VLine);
        lim->setGeometry(0, 0, 3, 16);
        auto *valid = namedElement(PictureValidLimitPosADC, PicturePosADC,
                                   QStringLiteral("PictureValidLimitPosADC"), i);
        valid->setFrameShape(QFrame::VLine);
        valid->setFrameShadow(QFrame::Sunken);
        valid->setGeometry(0, 0, 3, 16);
    }
    layout->addWidget(PicturePosADC, 4, 0, 1, 2);

    CmdPosSensorAdjust = namedWidget<QPushButton>(this, QStringLiteral("CmdPosSensorAdjust"),
                                                  QStringLiteral("Position Sensor Adjustment"));
    CmdNext = namedWidget<QPushButton>(this, QStringLiteral("CmdNext"), QStringLiteral("Next >"));
    layout->addWidget(CmdPosSensorAdjust, 5, 0);
    layout->addWidget(CmdNext, 6, 1, Qt::AlignRight);
}
