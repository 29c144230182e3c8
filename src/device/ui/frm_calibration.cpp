#include "device/ui/frm_calibration.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>

namespace {

// One row of a group: caption, field, optional unit label.
QLineEdit *addRow(QGridLayout *grid, QWidget *owner, const QString &name, QLabel *caption, QLabel *unit = nullptr)
{
    const int row = grid->rowCount();
    auto *field = namedWidget<QLineEdit>(owner, name);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    if (unit)
        grid->addWidget(unit, row, 2);
    return field;
}

QLabel *plainLabel(QWidget *owner, const QString &text) { return new QLabel(text, owner); }

QLineEdit *readOnly(QLineEdit *f)
{
    f->setReadOnly(true);
    return f;
}

} // namespace

FrmCalibration::FrmCalibration(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("CALIBRATION"));
    auto *layout = new QGridLayout(this);

    auto group = [this](const QString &name, const QString &title) {
        auto *g = namedWidget<QGroupBox>(this, name, title);
        new QGridLayout(g);
        return g;
    };
    auto grid = [](QGroupBox *g) { return static_cast<QGridLayout *>(g->layout()); };

    FrmSensorPos = group(QStringLiteral("FrmSensorPos"), QStringLiteral("Sensor Position Calibration"));
    {
        auto *g = grid(FrmSensorPos);
        TActPos = readOnly(addRow(g, FrmSensorPos, QStringLiteral("TActPos"), plainLabel(FrmSensorPos, QStringLiteral(" ActPos")),
                                  plainLabel(FrmSensorPos, QStringLiteral("%"))));
        TActSensPos = readOnly(addRow(g, FrmSensorPos, QStringLiteral("TActSensPos"), plainLabel(FrmSensorPos, QStringLiteral("Actual"))));
        TMinSensPos = addRow(g, FrmSensorPos, QStringLiteral("TMinSensPos"), plainLabel(FrmSensorPos, QStringLiteral("Min:")));
        TMaxSensPos = addRow(g, FrmSensorPos, QStringLiteral("TMaxSensPos"), plainLabel(FrmSensorPos, QStringLiteral("Max:")));
    }

    auto *input = group(QStringLiteral("FrmInputCal"), QStringLiteral("4-20 mA Input Calibration"));
    {
        auto *g = grid(input);
        TmAInput = readOnly(addRow(g, input, QStringLiteral("TmAInput"), plainLabel(input, QStringLiteral(" Input")),
                                   plainLabel(input, QStringLiteral("mA"))));
        TActmAInp = readOnly(addRow(g, input, QStringLiteral("TActmAInp"), plainLabel(input, QStringLiteral("Actual"))));
        T4mAAdc = addRow(g, input, QStringLiteral("T4mAAdc"), plainLabel(input, QStringLiteral(" 4 mA")));
        T20mAAdc = addRow(g, input, QStringLiteral("T20mAAdc"), plainLabel(input, QStringLiteral("20 mA")));
    }

    auto *output = group(QStringLiteral("FrmOutputCal"), QStringLiteral("4-20 mA Output Calibration"));
    {
        auto *g = grid(output);
        T4mAOutDac = addRow(g, output, QStringLiteral("T4mAOutDac"), plainLabel(output, QStringLiteral(" 4 mA")));
        T20mAOutDac = addRow(g, output, QStringLiteral("T20mAOutDac"), plainLabel(output, QStringLiteral("20 mA")));
    }

    // The three pressure sensors: device variable, raw reading, two points.
    struct Sensor {
        int devVar;
        const char *frame, *title, *caption, *raw, *p0, *p3;
        QLineEdit **rawField, **p0Field, **p3Field;
    };
    const Sensor sensors[] = {
        {5, "FrmPBCal", "OUT1 (PB)  Sensor Calibration", " Out 1", "TPBRaw", "TPB0bar", "TPB3bar", &TPBRaw, &TPB0bar, &TPB3bar},
        {4, "FrmPACal", "OUT2 (PA)  Sensor Calibration", " Out 2", "TPARaw", "TPA0bar", "TPA3bar", &TPARaw, &TPA0bar, &TPA3bar},
        {3, "FrmPICal", "IN  (PI)  Sensor Calibration", " IN", "TPIRaw", "TPI0bar", "TPI3bar", &TPIRaw, &TPI0bar, &TPI3bar},
    };
    QGroupBox *sensorFrames[3] = {};
    int s = 0;
    for (const Sensor &sensor : sensors) {
        auto *frame = group(QString::fromLatin1(sensor.frame), QString::fromLatin1(sensor.title));
        auto *g = grid(frame);
        auto *unit = namedElement(LDEVVARUI, frame, QStringLiteral("LDEVVARUI"), sensor.devVar, QStringLiteral("bar"));
        const int row = g->rowCount();
        auto *value = namedElement(TDEVVAR, frame, QStringLiteral("TDEVVAR"), sensor.devVar);
        value->setReadOnly(true);
        g->addWidget(plainLabel(frame, QString::fromLatin1(sensor.caption)), row, 0);
        g->addWidget(value, row, 1);
        g->addWidget(unit, row, 2);
        *sensor.rawField = readOnly(addRow(g, frame, QString::fromLatin1(sensor.raw), plainLabel(frame, QStringLiteral("Actual"))));
        *sensor.p0Field = addRow(g, frame, QString::fromLatin1(sensor.p0), plainLabel(frame, QStringLiteral(" 0 bar")));
        *sensor.p3Field = addRow(g, frame, QString::fromLatin1(sensor.p3), plainLabel(frame, QStringLiteral(" 3 bar")));
        sensorFrames[s++] = frame;
    }

    FrmLoopCal = group(QStringLiteral("FrmLoopCal"), QStringLiteral("Inner Loop Calibration"));
    {
        auto *g = grid(FrmLoopCal);
        LbILDacOffset = namedWidget<QLabel>(FrmLoopCal, QStringLiteral("LbILDacOffset"), QStringLiteral("DAC Offset"));
        TILDacOffset = addRow(g, FrmLoopCal, QStringLiteral("TILDacOffset"), LbILDacOffset);
        TPILRaw = readOnly(addRow(g, FrmLoopCal, QStringLiteral("TPILRaw"), plainLabel(FrmLoopCal, QStringLiteral("Actual"))));
        LbIL0bar = namedWidget<QLabel>(FrmLoopCal, QStringLiteral("LbIL0bar"), QStringLiteral("DAC 0 bar cal point"));
        TPIL0bar = addRow(g, FrmLoopCal, QStringLiteral("TPIL0bar"), LbIL0bar);
        LbIL3bar = namedWidget<QLabel>(FrmLoopCal, QStringLiteral("LbIL3bar"), QStringLiteral("SPOOL 0 bar cal point"));
        TPIL3bar = addRow(g, FrmLoopCal, QStringLiteral("TPIL3bar"), LbIL3bar);
    }

    // Fields outside the frames.
    auto *misc = new QGridLayout;
    TSerialNr = namedWidget<QLineEdit>(this, QStringLiteral("TSerialNr"));
    LbSerialNr = namedWidget<QLabel>(this, QStringLiteral("LbSerialNr"));
    misc->addWidget(new QLabel(QStringLiteral("Serial Number"), this), 0, 0);
    misc->addWidget(TSerialNr, 0, 1);
    misc->addWidget(LbSerialNr, 0, 2);
    LbBoardType = namedWidget<QLabel>(this, QStringLiteral("LbBoardType"), QStringLiteral("Board Type"));
    TBoardType = namedWidget<QLineEdit>(this, QStringLiteral("TBoardType"));
    TBoardType->setReadOnly(true);
    misc->addWidget(LbBoardType, 1, 0);
    misc->addWidget(TBoardType, 1, 1);
    LbSpoolCorrection = namedWidget<QLabel>(this, QStringLiteral("LbSpoolCorrection"), QStringLiteral("Spool Correction"));
    TSpoolCorrection = namedWidget<QLineEdit>(this, QStringLiteral("TSpoolCorrection"));
    TSpoolCorrection->setReadOnly(true);
    misc->addWidget(LbSpoolCorrection, 2, 0);
    misc->addWidget(TSpoolCorrection, 2, 1);

    layout->addWidget(FrmSensorPos, 0, 0);
    layout->addWidget(input, 0, 1);
    layout->addWidget(output, 0, 2);
    layout->addWidget(sensorFrames[0], 1, 0);
    layout->addWidget(sensorFrames[1], 1, 1);
    layout->addWidget(sensorFrames[2], 1, 2);
    layout->addWidget(FrmLoopCal, 2, 0);
    layout->addLayout(misc, 2, 1, 1, 2);
}
