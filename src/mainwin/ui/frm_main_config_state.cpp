// Where the values on screen come from (the device, or a configuration file
// not yet written to it), shown by the colour of the configuration panels,
// and the check of every value before the configuration is uploaded.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_table.h"
#include "link/ui/download.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/curve_check.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "params/option_texts.h"
#include "params/text_helpers.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/value_stores.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>

namespace {

// The yellow is shared by the panels and the singly marked fields; the grey is for panels, since a
// single field goes back to its inherited palette.
const QColor kFileYellow(253, 253, 50);
const QColor kPanelGrey(247, 247, 247);

// Common wording of the check messages. The second text follows the closing bracket directly, so
// it has to bring its own leading space: "Gain " and " NOT defined!" give "Parameter <Gain> NOT
// defined!".
void report(const QString &name, const QString &what)
{
    SegnalaErrore(QStringLiteral("Parameter <") + Trim(name) + QStringLiteral(">") + what, vbInformation,
                  QStringLiteral("Data Check"), false, false, true);
}

// An empty or blank field is reported as not defined, while other text is quoted in the message,
// so "12a" gives " NOT numeric (12a)!".
bool VerificaNumerico(const QString &text, const QString &name)
{
    if (IsNumeroPunto(text))
        return true;
    if (Trim(text).isEmpty())
        report(name, QStringLiteral(" NOT defined!"));
    else
        report(name, QStringLiteral(" NOT numeric (") + text + QStringLiteral(")!"));
    return false;
}

// The caller names the value that means "nothing chosen"; the combo box checks below pass -1.
bool VerificaDefinito(int32_t value, const QString &name, int32_t none)
{
    if (value != none)
        return true;
    report(name, QStringLiteral(" NOT defined!"));
    return false;
}

bool VerificaUscitaDigitale(int16_t output, const QString &name)
{
    // 65536 is one above the largest accepted value, so an output other than 1 or 2 fails the
    // range test without GetCfgPar68_69 being called for it.
    const int32_t v = (output == 1 || output == 2) ? GetCfgPar68_69(output) : 65536;
    if ((output == 1 || output == 2) && v >= 0 && v <= 65535)
        return true;
    report(name, QStringLiteral(" NOT defined!"));
    return false;
}

// A negative value from GetOptCfgParValue counts as no option chosen.
bool VerificaOpzione(int16_t index, const QString &name)
{
    if (GetOptCfgParValue(index) >= 0)
        return true;
    report(name, QStringLiteral(" NOT defined!"));
    return false;
}

bool VerificaTagliaAttuatore()
{
    if (IsActSizeValid())
        return true;
    SegnalaErrore(QStringLiteral("Parameter <Actuator size> NOT defined!"), vbInformation, QStringLiteral("Data Check"),
                  false, false, true);
    return false;
}

// Goes through parameters 0 to 91 without stopping at a failure, so one run reports all the values
// that need correcting. An index that matches no branch, such as 6, passes unchecked.
void VerificaDatiParametri(frmMain &w, bool Completo, bool &ok)
{
    // The table's fields are rewritten from the stored curve points, so what the user sees there
    // is what the curve check below examines.
    FrmTable &table = form<FrmTable>();
    for (int i = 1; i <= 16; ++i)
        if (table.TY.exists(i))
            table.TY(i)->setText(Str(double(GetUserCurvePoint(int16_t(i)))));

    FrmDigOutsCfg &dig = form<FrmDigOutsCfg>();
    auto caption = [&w](int i) { return w.LCfg_Param.exists(i) ? w.LCfg_Param(i)->text() : QString(); };
    // A field that does not exist is checked as empty text, which reports it as not defined and
    // avoids using a missing control.
    auto numeric = [&](int i) {
        return w.TCfg_Param.exists(i) ? VerificaNumerico(w.TCfg_Param(i)->text(), caption(i))
                                      : VerificaNumerico(QString(), caption(i));
    };

    ok = true;
    for (int16_t i = 0; i <= 91; ++i) {
        bool pass = true;
        if ((i <= 5) || (i >= 31 && i <= 34) || (i >= 40 && i <= 44) || i == 46 || i == 77 || i == 78) {
            pass = numeric(i);
        } else if ((i >= 7 && i <= 17) || i == 75 || i == 76) {
            // Parameters 7 to 17, 75 and 76 matter for a complete upload alone; otherwise an
            // invalid value here does not hold the upload back.
            if (Completo)
                pass = numeric(i);
        } else if (i == 26 || i == 67 || i == 70 || i == 71) {
            pass = VerificaDefinito(GetCmbCfgParamValue(i), caption(i), -1);
        } else if (i == 48) {
            pass = VerificaDefinito(GetCmbCfgParamValue(48), QStringLiteral("0% signal/signal fail position"), -1);
        } else if (i == 79 || i == 80) {
            // These two take their name from the label two places earlier: 79 uses label 77 and 80
            // uses label 78, each followed by " function".
            pass = VerificaDefinito(GetCmbCfgParamValue(i), caption(i - 2) + QStringLiteral(" function"), -1);
        } else if (i >= 51 && i <= 66) {
            // Parameters 51 to 66 are curve points 1 to 16, hence the 50 taken off.
            pass = VerificaPuntoCurva(int16_t(i - 50), NomePuntoCurva(int16_t(i - 50)));
        } else if (i == 68 || i == 69) {
            pass = VerificaUscitaDigitale(int16_t(i - 67),
                                          QStringLiteral("Digital ")
                                              + (i == 68 ? dig.LCfg_Param_68 : dig.LCfg_Param_69)->text());
        } else if (i >= 72 && i <= 74) {
            // Parameters 72 to 74 are elements 1 to 3 of the arrays in the digital outputs window.
            // They are used without an existence test, so that window must provide all three.
            const int n = i - 71;
            pass = VerificaNumerico(dig.TCfg_Param_72_74(n)->text(), dig.LCfg_Param_72_74(n)->text());
        } else if (i == 81 || i == 85) {
            if (Completo)
                pass = VerificaOpzione(i, i == 81 ? QStringLiteral("Actuator type") : QStringLiteral("Booster type"));
        } else if (i == 84) {
            if (Completo)
                pass = VerificaTagliaAttuatore();
        }
        // The result can go from true to false but not back, so a later valid parameter does not
        // hide an earlier failure.
        if (!pass)
            ok = false;
    }
}

} // namespace

// Checks the stored value of a point. The number is tested before GetUserCurvePoint is called with
// it; the overload below repeats the test because it can also be called directly with a value of
// the caller's.
bool VerificaPuntoCurva(int16_t point, const QString &name)
{
    if (point < 1 || point > 16) {
        report(name, QStringLiteral(" NOT defined!"));
        return false;
    }
    return VerificaPuntoCurva(point, name, GetUserCurvePoint(point));
}

bool VerificaPuntoCurva(int16_t point, const QString &name, float y)
{
    if (point < 1 || point > 16) {
        report(name, QStringLiteral(" NOT defined!"));
        return false;
    }
    // Written as a negated range so that NaN is refused too: every comparison with NaN is false,
    // and y < 0 || y > 100 would let it through. 0 and 100 themselves are accepted.
    if (!(y >= 0 && y <= 100)) {
        report(name, QStringLiteral(" out of range!"));
        return false;
    }
    // The point is valid if PuntoYVerificato hands back the same number. Were 45 to come back as
    // 40, the point would be reported.
    if (form<FrmTable>().PuntoYVerificato(point, y) != y) {
        report(name, QStringLiteral(" NOT valid!"));
        return false;
    }
    return true;
}

// Builds the name used in the messages, ending in the point number, for example " (3)".
QString NomePuntoCurva(int16_t point)
{
    return QStringLiteral("User Curve ") + form<FrmTable>().LCfg_Param_51_66->text() + QStringLiteral(" (") +
           QString::number(point) + QStringLiteral(")");
}

namespace {
// The fields marked one by one (they may live in other windows).
QList<QPointer<QWidget>> &singleMarks()
{
    // QPointer turns null when its widget is destroyed, which can happen here because marked
    // fields may belong to other windows. Readers of the list must therefore test each entry.
    static QList<QPointer<QWidget>> marks;
    return marks;
}
// Names of dynamic properties, so that the state of a mark travels with the widget itself. A
// property that was not set reads as false.
const char *const kNotInDevice = "notInDevice";
const char *const kToolTipBeforeMark = "toolTipBeforeMark";
const char *const kEnteredOffline = "enteredOffline";
// What the yellow marks mean, shown as the marked field's or panel's tip.
const QString kNotInDeviceTip =
    QStringLiteral("Not in device: the value comes from a file and was not written to the device");
// Used for whole panels while a file is loaded. The text above is the default for single fields,
// and replaces this one on calibration panels that an upload left out.
const QString kChangedNotSentTip =
    QStringLiteral("Changed, not sent: loaded from a file, not uploaded to the device yet");
} // namespace

void frmMain::MarkNotInDevice(QWidget *field, bool on, const QString &tip)
{
    if (!field)
        return;
    // Marking a marked field again changes its tip and nothing else. Going on would save the
    // mark's own tip as the original one and list the field twice.
    if (on && field->property(kNotInDevice).toBool()) {
        field->setToolTip(tip.isEmpty() ? kNotInDeviceTip : tip);
        return;
    }
    // Removing a mark that is not there stops here, so an unmarked field keeps its palette and
    // tip.
    if (field->property(kNotInDevice).toBool() == on)
        return;
    field->setProperty(kNotInDevice, on);
    if (on) {
        // Text fields and lists show the colour in their entry area, check
        // boxes behind their text.
        const bool entry = qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field);
        QPalette pal = field->palette();
        pal.setColor(entry ? QPalette::Base : QPalette::Window, kFileYellow);
        field->setPalette(pal);
        // An entry area paints its Base colour by itself, whereas the Window colour of a check box
        // shows once the background is filled automatically.
        field->setAutoFillBackground(!entry);
        // The old tip has to be saved before the next line overwrites it; removing the mark puts
        // it back.
        field->setProperty(kToolTipBeforeMark, field->toolTip());
        field->setToolTip(tip.isEmpty() ? kNotInDeviceTip : tip);
        singleMarks().append(field);
    } else {
        // An empty palette makes the field take its colours from its parent and the style again.
        field->setPalette(QPalette());
        field->setAutoFillBackground(false);
        field->setToolTip(field->property(kToolTipBeforeMark).toString());
        // Cleared together with the mark, so that a later plain mark on the same field does not
        // count as entered offline.
        field->setProperty(kEnteredOffline, false);
        singleMarks().removeAll(field);
    }
}

bool frmMain::IsMarkedNotInDevice(const QWidget *field) const
{
    return field && field->property(kNotInDevice).toBool();
}

// Sets the ordinary mark first and then the additional flag. IsEnteredOffline needs both, and
// removing the mark ends both.
void frmMain::MarkEnteredOffline(QWidget *field, const QString &tip)
{
    if (!field)
        return;
    MarkNotInDevice(field, true, tip);
    field->setProperty(kEnteredOffline, true);
}

bool frmMain::IsEnteredOffline(const QWidget *field) const
{
    return IsMarkedNotInDevice(field) && field->property(kEnteredOffline).toBool();
}

// Returns the fields in the order in which they were marked, leaving out destroyed ones. The
// result holds plain pointers, so it should be used at once and not stored.
QList<QWidget *> frmMain::EnteredOfflineFields() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : singleMarks())
        if (w && IsEnteredOffline(w))
            out << w.data();
    return out;
}

// State 1 means values from a file and gives yellow panels; any other state gives grey. The second
// argument tells whether calibration data is covered by the change as well.
void frmMain::SetStatoConfigurazione(int16_t stato, bool flg_calibdata)
{
    try {
        // The panels say now where every value comes from.
        for (const QPointer<QWidget> &w : QList<QPointer<QWidget>>(singleMarks()))
            if (w)
                MarkNotInDevice(w, false);
        // The loop above walks a copy because MarkNotInDevice takes each field off this list as it
        // goes. What remains are entries whose widget no longer exists.
        singleMarks().clear();
        gStatoConfigurazione = stato;
        LbConfigFromFile->setVisible(stato == 1);
        // Values from a file are not the device's: nothing of it is stale.
        if (stato == 1)
            ShowConfigStale(false);
        const QColor colour = stato == 1 ? kFileYellow : kPanelGrey;
        if (stato == 1) {
            InitDevVarDisplay();
            ClearElabVar();
        }
        // These panels follow the state on every call, unlike the four calibration panels further
        // down.
        QWidget *const always[] = {
            ShapeSysSetup, ShapeCfg2, ShapeCfg3, ShapeCfg4, ShapeCalibrationCfg, FrameDigitalIO, ShapeTranFuncCurve,
            ShapeCalibrationParams,
        };
        for (QWidget *p : always) {
            setPanelBackColor(p, colour);
            p->setToolTip(stato == 1 ? kChangedNotSentTip : QString());
        }
        FrmTable &table = form<FrmTable>();
        setPanelBackColor(table.FrameTranFuncCurve, colour);
        setPanelBackColor(table.LabelX, colour);
        setPanelBackColor(table.LCfg_Param_51_66, colour);
        setPanelBackColor(form<FrmDigOutsCfg>().ShapeDigOutsCfg, colour);
        setPanelBackColor(form<FrmSetupActSize>().ShapeActSizeCfg, colour);
        setPanelBackColor(form<FrmSetupActType>().ShapeActTypeCfg, colour);
        setPanelBackColor(form<FrmSetupBoostType>().ShapeBoostTypeCfg, colour);
        // After a file is loaded, a call with state 0 and false turns the other panels grey but
        // leaves these four yellow.
        QWidget *const calib[] = {ShapePosSensor, ShapeAnaOutCalib, FrameDPCalibData, Frame0_100Position};
        if (stato == 1 || flg_calibdata) {
            for (QWidget *p : calib) {
                setPanelBackColor(p, colour);
                p->setToolTip(stato == 1 ? kChangedNotSentTip : QString());
            }
        } else {
            // Calibration data from a file that this upload did not write.
            for (QWidget *p : calib)
                if (!p->toolTip().isEmpty())
                    p->setToolTip(kNotInDeviceTip);
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("SetStatoConfigurazione"));
    }
}

void frmMain::UploadParametri(bool Completo)
{
    try {
        // A request during a running upload is dropped before the checks, so it produces no
        // messages.
        if (gAttUpload)
            return;
        bool ok = false;
        // Every failed check has reported itself by the time this returns, so the function can
        // leave without a message of its own. Nothing is uploaded unless all the checks pass.
        VerificaDatiParametri(*this, Completo, ok);
        if (!ok)
            return;
        UploadConfigurazione(Completo ? 1 : 0);
    } catch (...) {
        ErroreInSub(QStringLiteral("UploadParametri"));
    }
}
