/*
 * Turns status bytes into text lines by bit position and gathers them in a pending string of the
 * main window, which is copied to the visible box in one go. The decoders share two pieces of
 * state: that pending string and gInstErrors, which carries the instantaneous byte over to the
 * latched one. Both depend on the call order, since the first decoder empties the string and the
 * last one flushes it.
 */
#include "params/ui/status_texts.h"

#include "common/ui/forms.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>

int32_t gInstErrors = 0;

namespace {

// A byte left over from an earlier run would make DecodeLatchedErrors hide latched lines that have
// no instantaneous counterpart now.
const RunStateReset resetInstErrors([] { gInstErrors = 0; });

const char *const kLatched0[8] = {
    "Error [latched] - user configuration has been reset",
    "Error [latched] - user configuration data failed recovery",
    "Error [latched] - factory settings have been reset",
    "Error [latched] - factory settings were corrupt at power on",
    "Error [latched] - a watchog timeout caused the last system reset",
    "Error [latched] - system has not been configured (perhaps first power on?)",
    "Error [latched] - system is uncalibrated",
    "Error [latched] - the pot has not been linearised",
};

const char *const kInstantaneous[8] = {
    "Error [instantaneous] - too close physical limits",
    "Error [instantaneous] - position encoder out of range",
    "Error [instantaneous] - DP sensor out of range",
    "Error [instantaneous] - supply pres sensor out of range",
    "Error [instantaneous] - portA sensor out of range",
    "Error [instantaneous] - supply pressure < min pressure",
    "Error [instantaneous] - |error|=>5% for =>10seconds",
    "Error [istantaneous] mA value is below the minimum for fail freeze",
};

// Bits 0 to 6 stand for the same conditions as in kInstantaneous, which is what lets one byte mask
// the other. Reordering one table alone would suppress the wrong lines.
const char *const kLatchedErrors[8] = {
    "Error [latched] - too close physical limits",
    "Error [latched] - position encoder out of range",
    "Error [latched] - DP sensor out of range",
    "Error [latched] - supply pressure sensor out of range",
    "Error [latched] - portA sensor out of range",
    "Error [latched] - supply pressure < min pressure",
    "Error [latched] - |error|=>5% for =>10seconds",
    "Error[latched] - Fail freeze due to position/sensor error",
};

const char *const kOperating[8] = {
    "Status - setpoint is being clamped (lower clamp)",
    "Status - setpoint is being clamped (upper clamp)",
    "Status - cut off is active",
    "Status - cut off is active",
    "Status - the DP clamp is active",
    "Status - system not in service",
    "Status - position <= limit 1",
    "Status - position => limit 2",
};

const char *const kInputsOutputs[8] = {
    "Status - Digital In 1 is on",
    "Status - Digital In 2 is on",
    "Status - Digital Out 1 is on",
    "Status - Digital Out 2 is on",
    "Status - digital input has activated system override",
    "Fail Freeze [Inst]",
    "QuickExit active - pull [Inst]",
    "QuickExit active - push [Inst]",
};

// Entry b of the table belongs to bit b, and bits above 7 are ignored. With bits 0x05 and skip
// 0x04, bit 0 gives its line and bit 2 is left out.
void appendBits(int32_t bits, const char *const lines[8], int32_t skip = 0)
{
    for (int b = 0; b < 8; ++b) {
        const int32_t mask = 1 << b;
        if ((bits & mask) && !(skip & mask))
            AppendStatusLine(QString::fromLatin1(lines[b]));
    }
}

} // namespace

void AppendStatusLine(const QString &line)
{
    frmMain &w = form<frmMain>();
    w.StrInfo_uiStatus03 += line + gCrLf;
}

void FlushStatusText()
{
    // The status is read at every polling pass and mostly says the same:
    // the box is filled again only when its text changes, as a new fill
    // lays the whole text out again and puts the user's scrolling back.
    // The box is compared with what it held after the last fill, so a box
    // that something else cleared or changed meanwhile is filled again.
    static QPointer<QTextDocument> shownIn;
    // Two forms are kept because the pending text ends its lines with CR LF while the document
    // returns them with line feeds, so the two cannot be compared with each other. The QPointer
    // turns null when its document is destroyed, which forces a refill for a new one.
    static QString shown, shownPlain;
    frmMain &w = form<frmMain>();
    QTextDocument *doc = w.TxtInfo_uiStatus03->document();
    if (doc != shownIn || shown != w.StrInfo_uiStatus03 || doc->toPlainText() != shownPlain) {
        w.TxtInfo_uiStatus03->setPlainText(w.StrInfo_uiStatus03);
        shownIn = doc;
        shown = w.StrInfo_uiStatus03;
        shownPlain = doc->toPlainText();
    }
    // Emptied even when the box was left alone, so that lines appended later start a new text.
    w.StrInfo_uiStatus03.clear();
}

void DecodeLatchedStatus0(int32_t status0)
{
    // Lines appended since the last flush are dropped here, so anything meant for this answer must
    // be appended after this call.
    form<frmMain>().StrInfo_uiStatus03.clear();
    appendBits(status0, kLatched0);
}

void DecodeInstErrors(int32_t status1)
{
    appendBits(status1, kInstantaneous);
    // The byte replaces the previous one as a whole, so a condition that has ended stops masking
    // its latched line. It must be stored before DecodeLatchedErrors handles the same answer.
    gInstErrors = status1;
}

void DecodeLatchedErrors(int32_t status2)
{
    // With status2 0x06 and gInstErrors 0x02, only bit 2 is left and the DP sensor line is added.
    appendBits(status2, kLatchedErrors, gInstErrors);
}

void DecodeStatusBytes(uint8_t operating, uint8_t inputsOutputs)
{
    appendBits(operating, kOperating);
    appendBits(inputsOutputs, kInputsOutputs);
    frmMain &w = form<frmMain>();
    const QColor green(0, 255, 0), yellow(255, 255, 0), dark(0, 0, 0);
    // The lamps use the low four bits of the byte: 0x05 lights input 1 green and output 1 yellow,
    // and the other two go dark.
    w.ShDigIn(1)->setFillColor((inputsOutputs & 0x01) ? green : dark);
    w.ShDigIn(2)->setFillColor((inputsOutputs & 0x02) ? green : dark);
    w.ShDigOut(1)->setFillColor((inputsOutputs & 0x04) ? yellow : dark);
    w.ShDigOut(2)->setFillColor((inputsOutputs & 0x08) ? yellow : dark);
    // The text is taken from the field as it stands, so fields 36 and 37 must be up to date before
    // this call.
    const QString calib = w.TCfg_Param(36)->text();
    if (!calib.isEmpty())
        AppendStatusLine(calib);
    const QString tune = w.TCfg_Param(37)->text();
    if (!tune.isEmpty())
        AppendStatusLine(tune);
    FlushStatusText();
}
