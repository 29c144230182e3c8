/*
 * Copies a tuning value to its twin on screen and sends it to the device, and words the main
 * window's captions to suit the fail position. Both functions work directly on the main window's
 * controls: CopiaParamMono finds its pair in a table and ends in a single device command, while
 * SetEtichetteTuning sends nothing and also fills the shared axis texts.
 */
#include "mainwin/ui/twin_params.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/ui/frm_send_par.h"
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/text_helpers.h"


namespace {

struct TwinPair {
    int16_t source;
    int16_t copy;
    int16_t command;
};
// Columns are source, copy and command number; in the fourth row the source has the higher index.
constexpr TwinPair kTextPairs[] = {
    {0, 1, 128}, {2, 3, 128}, {4, 5, 128}, {32, 31, 130}, {42, 46, 132},
};

QString blanks(int n) { return QString(n, u' '); }

} // namespace

bool CopiaParamMono(int16_t index)
{
    frmMain &w = form<frmMain>();
    for (const TwinPair &p : kTextPairs) {
        if (p.source != index)
            continue;
        const QString text = w.TCfg_Param(p.source)->text();
        w.TCfg_Param(p.copy)->setText(text);
        // A field without a number is copied on screen but not written: the
        // device would otherwise get 0 for its twin.
        if (!IsNumeroPunto(text))
            return false;
        QString data;
        try {
            // Field 32 is scaled by 100 for the device, so "1.5" goes out as 150; the other pairs
            // keep the scale of the field.
            if (p.source == 32)
                data = DataText(double(CSng(ValPunto(text) * 100)));
            else
                data = FormatPunto(text, QString());
        } catch (...) {
            ErroreInSub(QStringLiteral("CopiaParamMono"));
            return false;
        }
        // The code sent is the twin's, not the source's. The screen copy is already made, so a
        // failed command leaves the two fields equal.
        return SendCommand(p.command, GetParCode(p.copy), data, 5);
    }
    if (index == 24) {
        {
            // The inner braces end the block before SendCommand, so it covers just the tick copied
            // to box 23.
            const EventBlock block;
            w.CckCfg_Param(23)->setChecked(w.CckCfg_Param(24)->isChecked());
        }
        const QString data = w.CckCfg_Param(24)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return SendCommand(132, GetParCode(23), data, 5);
    }
    if (index == 18)
        return SendCommand(131, GetParCode(47), QString(), 5);
    return false;
}

void SetEtichetteTuning()
{
    const int16_t v = GetCmbCfgParamValue(48);
    if (v != 0 && v != 1)
        return;
    const bool open = v == 1;
    struct Caption {
        int16_t index;
        const char *close;
        const char *open;
    };
    // Each row holds the caption for list value 0, then the one for 1: index 29 reads " Close
    // point (%)" for 0 and " Open  point (%)" for 1.
    static const Caption captions[] = {
        {0, " Kp opening", " Kp closing"},
        {1, " Kp closing", " Kp opening"},
        {2, " Ti opening (ms)", " Ti closing (ms)"},
        {3, " Ti closing (ms)", " Ti opening (ms)"},
        {4, " Td opening (ms)", " Td closing (ms)"},
        {5, " Td closing (ms)", " Td opening (ms)"},
        {29, " Close point (%)", " Open  point (%)"},
        {30, " Open  point (%)", " Close point (%)"},
        {31, " Close vel. limit (s/100%)", " Open  vel. limit (s/100%)"},
        {32, " Open  vel. limit (s/100%)", " Close vel. limit (s/100%)"},
        {40, "Close", "Open"},
        {41, "Open", "Close"},
        {42, " Damping factor open ", " Damping factor close"},
        {46, " Damping factor close", " Damping factor open "},
        {77, " Close", " Open"},
        {78, " Open", " Close"},
    };
    frmMain &w = form<frmMain>();
    for (const Caption &c : captions)
        if (w.LCfg_Param.exists(c.index))
            w.LCfg_Param(c.index)->setText(QString::fromLatin1(open ? c.open : c.close));

    const QString req = QStringLiteral("Requested Position (%)");
    // The blanks make up for the shorter word: " Open" with 37 and " Close" with 36 both start the
    // middle text of gAsseXGrafico[0] after 42 characters. gAsseXGrafico[1] names the two ends the
    // other way round.
    if (open) {
        gAsseXTabella = QStringLiteral(" Open") + blanks(30) + req + blanks(30) + QStringLiteral("Close");
        gAsseXGrafico[0] = QStringLiteral(" Open") + blanks(37) + req + blanks(39) + QStringLiteral("Close");
        gAsseXGrafico[1] = QStringLiteral(" Close") + blanks(36) + req + blanks(39) + QStringLiteral("Open");
    } else {
        gAsseXTabella = QStringLiteral(" Close") + blanks(29) + req + blanks(30) + QStringLiteral("Open ");
        gAsseXGrafico[0] = QStringLiteral(" Close") + blanks(36) + req + blanks(39) + QStringLiteral("Open ");
        gAsseXGrafico[1] = QStringLiteral(" Open") + blanks(36) + req + blanks(39) + QStringLiteral("Close ");
    }
}
