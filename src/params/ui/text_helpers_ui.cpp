/*
 * Moves values between text lines, parameter fields and controls, and keeps the fail position and
 * the 4 mA position consistent. The 4 mA position is stored relative to the fail position, so its
 * wording is worked out again whenever the fail position is set.
 */
#include "params/ui/text_helpers_ui.h"

#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_fail_position.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/text_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

bool LeggiTextDaRiga(const QString &line, const QString &key, QLineEdit *field)
{
    QString v;
    if (!LeggiStrDaRiga(line, key, v))
        return false;
    // A matching key with a value that is not a number empties the field and still counts as a
    // match.
    field->setText(IsNumeroPunto(v) ? CStrSingle(ValPuntoSingle(v)) : QString());
    return true;
}

bool LeggiCheckDaRiga(const QString &line, const QString &key, QCheckBox *box)
{
    QString v;
    if (!LeggiStrDaRiga(line, key, v))
        return false;
    // Halves round to even, so 0.5 becomes 0 and 1.5 becomes 2, and both leave the box unticked,
    // while 1.4 ticks it.
    box->setCheckState(roundHalfEven(Val(v)) == 1.0 ? Qt::Checked : Qt::Unchecked);
    return true;
}

void SetCheckDaCfgParam(QCheckBox *box, int16_t index)
{
    const float v = ValPuntoSingle(form<frmMain>().TCfg_Param(index)->text());
    box->setCheckState(v > 0 ? Qt::Checked : Qt::Unchecked);
}

static QString positionWord(int16_t p) { return p == 0 ? QStringLiteral("Close") : QStringLiteral("Open"); }

void SetTFailPositionText(int16_t v)
{
    frmMain &m = form<frmMain>();
    if (v == 0 || v == 1) {
        gFailPosition = v;
        m.TFailPosition->setText(positionWord(v));
    } else {
        gFailPosition = -1;
        m.TFailPosition->setText(QStringLiteral(" -- "));
    }
    form<frmFailPosition>().Data2Form();
    // Must follow the update of gFailPosition, from which the words are derived.
    SetT4mAPositionText(g4mAPosition);
}

void SetT4mAPositionText(int16_t v)
{
    frmMain &m = form<frmMain>();
    if (v != 0 && v != 1) {
        g4mAPosition = -1;
        m.T4mAPosition->setText(QStringLiteral(" -- "));
        return;
    }
    // Stored even while the fail position is unknown, so that the right word appears once
    // SetTFailPositionText supplies it.
    g4mAPosition = v;
    if (gFailPosition != 0 && gFailPosition != 1)
        m.T4mAPosition->setText(QStringLiteral(" -- "));
    else if (v == 0)
        m.T4mAPosition->setText(positionWord(gFailPosition));
    else
        m.T4mAPosition->setText(positionWord(int16_t(1 - gFailPosition)));
}

void FormatOreMinSec(double seconds, QLabel *target) { target->setText(FormatOreMinSecText(seconds)); }
void FormatOreMinSec(double seconds, QLineEdit *target) { target->setText(FormatOreMinSecText(seconds)); }
