/*
 * Builds the calibration window and turns its clicks into device commands. Editable points open
 * through EditField, which looks the field up in editable_ and fills the shared entry dialog,
 * while the copy and step buttons go through Capture, CopyLive or StepDac. CopyLive and StepDac
 * use a text field as a mailbox: they clear it, send a read and take the text found there once
 * SendCommand returns. Which controls can be used follows gServiceMode, looked at again when the
 * window is shown or activated and before a factory default is stored. Closing only hides the
 * window, so the field texts live on.
 */
#include "device/ui/frm_calibration.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/units.h"
#include "common/vb.h"
#include "device/ui/asked_device_state.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_board_type.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "params/features.h"
#include "params/sw_version.h"
#include "params/ui/frm_send_par.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QStyle>

#include <QGridLayout>

namespace {

// One row of a group: caption, field, optional unit label.
QLineEdit *addRow(QGridLayout *grid, QWidget *owner, const QString &name, QLabel *caption, QLabel *unit = nullptr)
{
    // A new QGridLayout already reports one row, so the first row added to a group is row 1 and
    // row 0 stays empty. The number is taken before the widgets go in because adding them raises
    // rowCount. In the sensor position group TActPos, TActSensPos and TMinSensPos therefore get
    // rows 1, 2 and 3.
    const int row = grid->rowCount();
    auto *field = namedWidget<QLineEdit>(owner, name);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    if (unit)
        grid->addWidget(unit, row, 2);
    return field;
}

QLabel *plainLabel(QWidget *owner, const QString &text) { return new QLabel(text, owner); }

// A button in the field's row of its group, at the given column.
QPushButton *besideField(QLineEdit *field, const QString &name, const QString &caption, int column = 3)
{
    QWidget *group = field->parentWidget();
    // The cast checks nothing: the field must sit in a group whose layout is a QGridLayout, as the
    // constructor's group lambda makes it.
    auto *grid = static_cast<QGridLayout *>(group->layout());
    int row = 0, col = 0, rs = 0, cs = 0;
    // Finds the row the field was given, so that the button lands beside it. TMinSensPos is at row
    // 3, column 1, which puts its copy button at row 3, column 3. The column and spans are fetched
    // only because the call requires them.
    grid->getItemPosition(grid->indexOf(field), &row, &col, &rs, &cs);
    auto *b = namedWidget<QPushButton>(group, name, caption);
    // Push buttons in a QDialog are auto-default, so Enter in the window could press one of them,
    // and here a press sends device commands.
    b->setAutoDefault(false);
    grid->addWidget(b, row, column);
    return b;
}

// Shared by Capture and CmdSetFactoryDef_Click: the number written to this code tells the device
// what to do.
constexpr int32_t kRegisterCode = 110;

void calibrationError(const QString &text) { SegnalaErrore(text, 16, QStringLiteral("Error"), false, false, true); }

// Returns its argument, so that it can wrap addRow inside an assignment.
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
        // The layout installs itself on the group and is owned by it, so the pointer need not be
        // kept; the grid lambda below fetches it back.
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
        // These point to the window's members, not to widgets: the members are still null when the
        // table is built, and the loop stores each new field through them.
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
        // This first row does not go through addRow, because the value and its unit are elements
        // of control arrays indexed by device variable: for OUT 1 they are TDEVVAR(5) and
        // LDEVVARUI(5). The unit text follows gMeasUnits as it stands when the window is built.
        auto *unit = namedElement(LDEVVARUI, frame, QStringLiteral("LDEVVARUI"), sensor.devVar, units::pressureUnit(gMeasUnits));
        const int row = g->rowCount();
        auto *value = namedElement(TDEVVAR, frame, QStringLiteral("TDEVVAR"), sensor.devVar);
        value->setReadOnly(true);
        g->addWidget(plainLabel(frame, QString::fromLatin1(sensor.caption)), row, 0);
        g->addWidget(value, row, 1);
        g->addWidget(unit, row, 2);
        *sensor.rawField = readOnly(addRow(g, frame, QString::fromLatin1(sensor.raw), plainLabel(frame, QStringLiteral("Actual"))));
        *sensor.p0Field = addRow(g, frame, QString::fromLatin1(sensor.p0), plainLabel(frame, QStringLiteral(" 0 bar")));
        *sensor.p3Field = addRow(g, frame, QString::fromLatin1(sensor.p3), plainLabel(frame, QStringLiteral(" 3 bar")));
        // The order of the table decides the place in the window: OUT1, OUT2 and IN become columns
        // 0, 1 and 2, although their device variables run 5, 4, 3.
        sensorFrames[s++] = frame;
    }

    FrmLoopCal = group(QStringLiteral("FrmLoopCal"), QStringLiteral("Inner Loop Calibration"));
    {
        auto *g = grid(FrmLoopCal);
        // A member rather than a plain label, because UpdateOptionalFields has to hide the caption
        // together with its field.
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
    // Its text comes from FrmBoardType::SetBordType and not from typing; a click on it opens that
    // dialog.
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

    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    // The besideField calls have to come after the fields were added to their grids, since the
    // button's row is looked up from the field.
    CmdCopyActPosToMin = besideField(TMinSensPos, QStringLiteral("CmdCopyActPosToMin"), QStringLiteral("copy"));
    CmdCopyActPosToMax = besideField(TMaxSensPos, QStringLiteral("CmdCopyActPosToMax"), QStringLiteral("copy"));
    CopyActTo4mA = besideField(T4mAAdc, QStringLiteral("CopyActTo4mA"), QStringLiteral("copy"));
    CopyActTo20mA = besideField(T20mAAdc, QStringLiteral("CopyActTo20mA"), QStringLiteral("copy"));
    CopyPB0bar = besideField(TPB0bar, QStringLiteral("CopyPB0bar"), QStringLiteral("copy"));
    CopyPB3bar = besideField(TPB3bar, QStringLiteral("CopyPB3bar"), QStringLiteral("copy"));
    CopyPA0bar = besideField(TPA0bar, QStringLiteral("CopyPA0bar"), QStringLiteral("copy"));
    CopyPA3bar = besideField(TPA3bar, QStringLiteral("CopyPA3bar"), QStringLiteral("copy"));
    CopyPI0bar = besideField(TPI0bar, QStringLiteral("CopyPI0bar"), QStringLiteral("copy"));
    CopyPI3bar = besideField(TPI3bar, QStringLiteral("CopyPI3bar"), QStringLiteral("copy"));
    CopyIL0bar = besideField(TPIL0bar, QStringLiteral("CopyIL0bar"), QStringLiteral("copy"));
    // The output rows have no unit label, which leaves column 2 free: minus goes there and plus
    // into column 3.
    Cmd4mAOutDacDec = besideField(T4mAOutDac, QStringLiteral("Cmd4mAOutDacDec"), QStringLiteral("-"), 2);
    Cmd4mAOutDacInc = besideField(T4mAOutDac, QStringLiteral("Cmd4mAOutDacInc"), QStringLiteral("+"), 3);
    Cmd20mAOutDacDec = besideField(T20mAOutDac, QStringLiteral("Cmd20mAOutDacDec"), QStringLiteral("-"), 2);
    Cmd20mAOutDacInc = besideField(T20mAOutDac, QStringLiteral("Cmd20mAOutDacInc"), QStringLiteral("+"), 3);

    auto *bottom = new QHBoxLayout;
    PictureWarningOos = namedWidget<QLabel>(this, QStringLiteral("PictureWarningOos"));
    PictureWarningOos->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    LbWarningOos = namedWidget<QLabel>(this, QStringLiteral("LbWarningOos"),
                                       QStringLiteral("  System has to be Out Of Service to perform calibration"));
    LbWarningOos->setToolTip(QStringLiteral("The values shown can differ from those held in the device"));
    CmdSetFactoryDef = namedWidget<QPushButton>(this, QStringLiteral("CmdSetFactoryDef"),
                                                QStringLiteral("Set   As   FACTORY DEFAULT"));
    CmdEsc = namedWidget<QPushButton>(this, QStringLiteral("CmdEsc"));
    CmdEsc->setIcon(LoadResIcon(QStringLiteral("EXIT")));
    CmdEsc->setToolTip(QStringLiteral("Exit"));
    for (QPushButton *b : {CmdSetFactoryDef, CmdEsc})
        b->setAutoDefault(false);
    CmdEsc->setFixedWidth(48);
    // findChildren also descends into the groups, so one pass reaches the fields created up to
    // here. A field added after this loop would miss the minimum width.
    for (QLineEdit *f : findChildren<QLineEdit *>())
        f->setMinimumWidth(64);
    bottom->addWidget(PictureWarningOos);
    bottom->addWidget(LbWarningOos, 1);
    bottom->addWidget(CmdSetFactoryDef);
    bottom->addWidget(CmdEsc);
    layout->addLayout(bottom, 3, 0, 1, 3);

    // The editable fields: limits, caption of the entry dialog, device code.
    editable_ = {
        {T20mAAdc, 0, 4095, "4-20mA ADC 20mA cal point", 0, 78},
        {T4mAAdc, 0, 4095, "4-20mA ADC 4mA cal point", 0, 77},
        {T20mAOutDac, 0, 4095, "4-20mA DAC 20mA OUT cal point", 0, 148},
        {T4mAOutDac, 0, 4095, "4-20mA DAC 4mA OUT cal point", 0, 147},
        {TPB0bar, 0, 4095, "Out 1 0 bar cal point", 0, 81},
        {TPB3bar, 0, 4095, "Out 1 3 bar cal point", 0, 82},
        {TPA0bar, 0, 4095, "Out 2 0 bar cal point", 0, 85},
        {TPA3bar, 0, 4095, "Out 2 3 bar cal point", 0, 86},
        {TPI0bar, 0, 4095, "IN 0 bar cal point", 0, 83},
        {TPI3bar, 0, 4095, "IN 3 bar cal point", 0, 84},
        {TPIL0bar, 200, 850, "INNER LOOP DAC 0 bar cal point", 0, 87},
        {TPIL3bar, 0, 4095, "INNER LOOP SPOOL 0 bar cal point", 0, 88},
        {TILDacOffset, 0, 300, "INNER LOOP DAC Offset", 0, 203},
        {TMinSensPos, 0, 4095, nullptr, 7, 60},
        {TMaxSensPos, 0, 4095, nullptr, 8, 61},
        {TSerialNr, 1, 16777215, "Serial Number", 0, 156},
    };
    for (const Editable &e : editable_) {
        QLineEdit *field = e.field;
        // Read-only is not disabled: the field still receives the mouse release that opens the
        // entry dialog. Disabling is left to SetCalibEnabled, and EditField checks it.
        field->setReadOnly(true); // changed through the entry dialog only
        onMouseRelease(field, deviceHandler("Field_MouseUp", [this, field] { EditField(field); }));
    }
    onMouseRelease(TBoardType, deviceHandler("TBoardType_MouseUp", [this] { TBoardType_Click(); }));

    auto click = [this](QPushButton *b, const char *name, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, deviceHandler(name, std::move(f)));
    };
    // Pairs each button with its capture code and with the point that shows the result.
    // CopyActTo4mA writes 0x1010 and then reads point 77, which is the code of T4mAAdc in
    // editable_. A wrong pairing would store one point and refresh another.
    const struct {
        QPushButton *button;
        int32_t code, point;
    } captures[] = {
        {CopyActTo4mA, 0x1010, 77}, {CopyActTo20mA, 0x1020, 78}, {CopyPB0bar, 0x1050, 81}, {CopyPB3bar, 0x1060, 82},
        {CopyPI0bar, 0x1070, 83},   {CopyPI3bar, 0x1080, 84},    {CopyPA0bar, 0x1090, 85}, {CopyPA3bar, 0x10A0, 86},
    };
    for (const auto &c : captures) {
        // Copied into locals so that the handler holds plain values: the table is gone once the
        // constructor returns, while the clicks come later.
        const int32_t code = c.code, point = c.point;
        click(c.button, "Copy_Click", [this, code, point] { Capture(code, point); });
    }
    // The field passed must be the one into which the answer to the live code is decoded, because
    // CopyLive picks its value up there: code 1 goes with TActSensPos, code 127 with TPILRaw.
    click(CmdCopyActPosToMin, "CmdCopyActPosToMin_Click", [this] { CopyLive(TActSensPos, 1, 60); });
    click(CmdCopyActPosToMax, "CmdCopyActPosToMax_Click", [this] { CopyLive(TActSensPos, 1, 61); });
    click(CopyIL0bar, "CopyIL0bar_Click", [this] { CopyLive(TPILRaw, 127, 87); });
    click(Cmd4mAOutDacDec, "Cmd4mAOutDacDec_Click", [this] { StepDac(147, -1); });
    click(Cmd4mAOutDacInc, "Cmd4mAOutDacInc_Click", [this] { StepDac(147, +1); });
    click(Cmd20mAOutDacDec, "Cmd20mAOutDacDec_Click", [this] { StepDac(148, -1); });
    click(Cmd20mAOutDacInc, "Cmd20mAOutDacInc_Click", [this] { StepDac(148, +1); });
    click(CmdSetFactoryDef, "CmdSetFactoryDef_Click", [this] { CmdSetFactoryDef_Click(); });
    click(CmdEsc, "CmdEsc_Click", [this] { CmdEsc_Click(); });
}

// Mode 3 is In Service and 255 stands for a mode not read yet; any other number, such as 0,
// enables the controls.
void FrmCalibration::UpdateCalibEnabling() { SetCalibEnabled(gServiceMode != 3 && gServiceMode != 255); }

// The warning and the controls are opposites: the picture and its text show exactly while the
// controls are off. The live readings, TBoardType and CmdEsc are not in the list, so the window
// can still be left and the board type dialog opened in any mode. A new control that writes to the
// device has to be added here, or it would stay usable In Service.
void FrmCalibration::SetCalibEnabled(bool enabled)
{
    PictureWarningOos->setVisible(!enabled);
    LbWarningOos->setVisible(!enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{
             CmdCopyActPosToMin, CmdCopyActPosToMax, TMinSensPos, TMaxSensPos, CopyActTo4mA, CopyActTo20mA, T4mAAdc,
             T20mAAdc, CopyPB0bar, CopyPB3bar, TPB0bar, TPB3bar, CopyPA0bar, CopyPA3bar, TPA0bar, TPA3bar, CopyPI0bar,
             CopyPI3bar, TPI0bar, TPI3bar, CopyIL0bar, TPIL0bar, TPIL3bar, TILDacOffset, TSerialNr, T4mAOutDac,
             T20mAOutDac, Cmd4mAOutDacInc, Cmd4mAOutDacDec, Cmd20mAOutDacInc, Cmd20mAOutDacDec, CmdSetFactoryDef})
        w->setEnabled(enabled);
}

void FrmCalibration::UpdateOptionalFields()
{
    // Presence is expressed by visibility and permission by enabling, so this does not clash with
    // SetCalibEnabled: on a device without the offset, TILDacOffset can be enabled and still be
    // hidden.
    const bool offset = HasILDacOffset();
    TILDacOffset->setVisible(offset);
    LbILDacOffset->setVisible(offset);
    const bool board = HasBoardType();
    TBoardType->setVisible(board);
    LbBoardType->setVisible(board);
}

void FrmCalibration::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The service mode can change while the window is hidden, so the state left from the last
    // showing is not relied on.
    UpdateCalibEnabling();
    UpdateOptionalFields();
}

void FrmCalibration::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Qt sends ActivationChange both when a window gains and when it loses activation;
    // isActiveWindow lets only the gain through. The refresh then catches a mode that changed
    // while another window was in use.
    if (e->type() == QEvent::ActivationChange && isVisible() && isActiveWindow()) {
        UpdateCalibEnabling();
        UpdateOptionalFields();
    }
}

void FrmCalibration::closeEvent(QCloseEvent *e)
{
    // Refusing the event and hiding instead makes the title bar's close button act like CmdEsc,
    // and the field texts stay available to the code that uses them as its store.
    e->ignore();
    hide();
}

void FrmCalibration::CmdEsc_Click() { hide(); }

void FrmCalibration::EditField(QLineEdit *field)
{
    // SetCalibEnabled disables the fields; a release that still arrives here must not open a
    // dialog that can write the point.
    if (!field->isEnabled())
        return;
    // The entry is found by the field's pointer. A field without an entry has no limits and no
    // device code, so nothing is opened for it.
    const auto it = std::find_if(editable_.begin(), editable_.end(), [field](const Editable &e) { return e.field == field; });
    if (it == editable_.end())
        return;
    FrmSendPar &dlg = form<FrmSendPar>();
    // The digital outputs window fills the same dialog with its own limits, commands and texts, so
    // these have to be set afresh at each opening.
    dlg.LimInf = it->limInf;
    dlg.LimSup = it->limSup;
    dlg.LbErr->hide();
    // The two sensor ends have no caption in the table and borrow the text of main window labels 7
    // and 8.
    dlg.LbNomePar->setText(it->caption ? QString::fromLatin1(it->caption)
                                       : form<frmMain>().LCfg_Param(it->mainLabel)->text());
    dlg.TParGen->setText(field->text());
    // The same set command with which CopyLive and StepDac write a point; the code from the table
    // selects which one.
    dlg.HARTsetcmd = 130;
    dlg.HARTparcmd = it->code;
    // Factor 1 and the format "0" go with points that are whole numbers; the percentage limits of
    // the digital outputs window use 100 and "0.00".
    dlg.FatMolt = 1;
    dlg.FatSlider = dlg.FatMolt;
    dlg.FormatStr = QStringLiteral("0");
    dlg.LbErr->hide();
    showEntryDialog(dlg);
}

void FrmCalibration::TBoardType_Click()
{
    FrmBoardType &b = form<FrmBoardType>();
    b.show();
    // show changes nothing for a dialog that is already open behind another window; raise brings
    // it to the front.
    b.raise();
}

void FrmCalibration::Capture(int32_t code, int32_t point)
{
    // The order matters: this write makes the device store its present reading, and the read after
    // it fetches the stored point, where the reverse order would show the old one. The code
    // travels as decimal text, so 0x1010 is sent as "4112". The read goes out even if the write
    // failed, since it asks for what the device holds.
    SendCommand(130, kRegisterCode, QString::number(code), 5);
    SendCommand(131, point, QString(), 5);
}

void FrmCalibration::CopyLive(QLineEdit *actual, int32_t liveCode, int32_t point)
{
    // Without this a failed read would leave the previous reading in the field, and that old
    // number would pass the check below and be written as a calibration point.
    actual->clear();
    SendCommand(131, liveCode, QString(), 5);
    // The text itself tells whether the read worked: the answer decoder fills the field during
    // SendCommand, so an empty one means that no value came.
    const QString text = actual->text().trimmed();
    if (!IsNumeric(text)) {
        calibrationError(QStringLiteral("Error Reading ActualValue"));
        return;
    }
    // The conversion cuts a fraction off and does not round: "2047.9" would be sent as "2047".
    SendCommand(130, point, QString::number(qlonglong(Val(text))), 5);
}

void FrmCalibration::StepDac(int32_t code, int delta)
{
    // Any code other than 147 selects the 20 mA field, so callers may pass only 147 or 148.
    QLineEdit *field = code == 147 ? T4mAOutDac : T20mAOutDac;
    // Both points are emptied before the read, so that a failed read
    // cannot step a value the device did not confirm.
    field->clear();
    SendCommand(131, code, QString(), 5);
    const QString text = field->text().trimmed();
    // The bounds are those of a 16-bit integer and are checked before CInt gets the value. Text
    // that is not a number becomes -1e300, far outside them, so it could not slip through as a
    // valid zero.
    const double v = IsNumeric(text) ? Val(text) : -1e300;
    if (!IsNumeric(text) || v < -32768 || v > 32767) {
        calibrationError(QStringLiteral("Error Reading ActualValue"));
        return;
    }
    const int next = int(CInt(v)) + delta;
    // A step past either end is not written: "+" at 4095 gives 4096 and "-" at 0 gives -1, and
    // both leave the point alone.
    if (next >= 0 && next <= 4095)
        SendCommand(130, code, QString::number(next), 5);
    // Runs whether the step was written, refused by the range or failed, so that the field is
    // filled again from the device and not from the computed number.
    SendCommand(131, code, QString(), 5);
}

void FrmCalibration::CmdSetFactoryDef_Click()
{
    // Offered Out Of Service only, as the window's own button.
    const AskedOpener opener{[this] {
                                 // Refreshes the enabling first, so the answer follows the service
                                 // mode at the moment of the call and not the state the button had
                                 // when it was clicked.
                                 UpdateCalibEnabling();
                                 return CmdSetFactoryDef->isEnabled();
                             },
                             QStringLiteral("Storing the calibration as factory default")};
    if (!AskBeforeDeviceWrite(QStringLiteral("Store the present calibration as factory default ?"), 4,
                              QStringLiteral("CALIBRATION"), opener))
        return;
    // 12320 is 0x3020 in the notation of the capture table and goes to the same register, again as
    // decimal text. No field shows the outcome of this write, so a failure has to be told in a
    // message.
    if (!SendCommand(130, kRegisterCode, QStringLiteral("12320"), 5))
        calibrationError(QStringLiteral("Error Setting Factory Default"));
}
