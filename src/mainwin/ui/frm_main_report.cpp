// The diagnostic report: an RTF document of the whole configuration and
// state of the positioner as the windows hold it now (versions, travel
// control, tuning, characterization, inputs and outputs, HART identity,
// calibration data, status words). Nothing is sent to the device. The
// document is composed in memory and written whole, so a failure never
// leaves half a report; every text from a window is escaped.
#include "mainwin/ui/frm_main.h"

#include "common/msg_box_mng.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/frm_ok.h"
#include "common/vb.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "mainwin/rtf_table.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_about.h"
#include "params/features.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/value_stores.h"

#include <QApplication>
#include <QDateTime>

namespace {

// Composes the report from the top down in an RtfWriter: ScriviReportRtf writes the header, then a
// chain of table rows, and last the brace that ends the document. Title, two-cell and one-cell
// rows each have a helper, and Lines and CellLine carry the label and value pairs to the last two.
// Plain text goes through text(), while raw() and line() take finished RTF; mixing them up would
// print control words or break the markup. The menu handler reaches all this through CreaStdReport
// and writeReport, which touches the file only after the last row is composed.
const QString kReportFilter = QStringLiteral("Formato RTF (*.rtf) |*.rtf");
constexpr int16_t kActFileDialog = 8;
// Ends the label's group and starts an italic one for the value. kValueClose does the reverse, so
// after each pair exactly one upright group is open again and the braces stay balanced however
// many lines follow.
const QString kValueOpen = QStringLiteral("}{\\i\\f2\\fs22\\lang2057\\langfe1040\\langnp2057 ");
const QString kValueClose = QStringLiteral("}{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057 ");
// \pard resets the paragraph properties, so this text has to follow it inside a table: without
// \intbl the paragraph would fall outside its row.
const QString kCellPar = QStringLiteral("\\ql \\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 ");

// The row definition: height, then per cell its preferred width and right edge.
QString rowDef(int height, std::initializer_list<std::pair<int, int>> cells)
{
    // Sizes are in twips, a twentieth of a point: a height of 338 is 16.9 points, and being
    // positive it is a minimum that taller text can stretch. The row starts at -70 to offset the
    // 70 of cell padding, so the text itself lines up with the page margin.
    QString s = QStringLiteral("\\trowd \\trgaph70\\trrh%1\\trleft-70\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 "
                               "\\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 "
                               "\\trbrdrv\\brdrs\\brdrw10 \r\n\\trftsWidth1\\trautofit1\\trpaddl70\\trpaddr70\\trpaddfl3"
                               "\\trpaddfr3 ")
                    .arg(height);
    // The edge counts from the margin and the width from the cell's own left side, so the two must
    // agree: the first cell of a two-cell row runs from -70 to 3240, giving 3310, and the second
    // takes 9708 - 3240 = 6468. Edges have to rise from left to right.
    for (const auto &[width, edge] : cells)
        s += QStringLiteral("\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                            "\\clbrdrr\\brdrs\\brdrw10 \r\n\\cltxlrtb\\clftsWidth3\\clwWidth%1 \\cellx%2")
                 .arg(width)
                 .arg(edge);
    return s;
}

const QString &titleRowDef()
{
    static const QString d = rowDef(338, {{9778, 9708}});
    return d;
}
const QString &twoCellRowDef()
{
    static const QString d = rowDef(709, {{3310, 3240}, {6468, 9708}});
    return d;
}
const QString &oneCellRowDef()
{
    static const QString d = rowDef(701, {{9778, 9708}});
    return d;
}

// Label and value pairs of a row; two empty texts make an empty line.
struct Lines {
    // Parallel lists: entry i of one belongs to entry i of the other. Going through add keeps them
    // the same length.
    QStringList labels, values;
    void add(const QString &label, const QString &value)
    {
        labels << label;
        values << value;
    }
    void empty() { add(QString(), QString()); }
};

QString enabledText(const QCheckBox *b) { return b->checkState() == Qt::Checked ? QStringLiteral("Enabled") : QStringLiteral("Disabled"); }
// The blank after On makes both words three characters wide, which keeps the column behind them
// straight in the fixed-pitch font.
QString onOffText(const QCheckBox *b) { return b->checkState() == Qt::Checked ? QStringLiteral("On ") : QStringLiteral("Off"); }
// A negative count gives an empty string, so a caption longer than its column only pushes the
// value to the right: 26 - 30 = -4 becomes 0 blanks.
QString blanks(qsizetype n) { return QString(std::max<qsizetype>(0, n), u' '); }
QString rightIn32(const QString &t) { return blanks(32 - t.size()) + t; }

void titleRow(RtfWriter &w, const QString &name, int lead, bool style3)
{
    w.line(titleRowDef());
    // The style number has to match an entry of the style sheet in writeHeader. Outline levels
    // count from 0, so style 3 goes with level 2 and style 4 with level 3.
    w.raw(QStringLiteral("\\pard\\plain \\s%1\\ql \\li0\\ri0\\keepn\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto"
                         "\\outlinelevel%2\\adjustright\\rin0\\lin0 \\b\\f2\\fs24\\lang2057\\langfe1040\\cgrid"
                         "\\langnp2057\\langfenp1040 {")
              .arg(style3 ? 3 : 4)
              .arg(style3 ? 2 : 3));
    // The lead centres the name by hand in the fixed-pitch font, so a longer name needs fewer
    // blanks: HART with 32 + 2 and CALIBRATION DATA with 26 + 8 both have their middle at column
    // 34.
    w.text(blanks(lead) + name);
    w.line(QStringLiteral("\\cell }\\pard\\plain ") + kCellPar + QStringLiteral("\\fs24\\lang1040\\langfe1040\\cgrid{"));
    w.line(titleRowDef() + QStringLiteral("\\row }"));
}

void twoCellRow(RtfWriter &w, const QString &title, const Lines &l)
{
    w.line(twoCellRowDef());
    w.raw(QStringLiteral("\\pard\\plain ") + kCellPar + QStringLiteral("\\fs24\\lang1040\\langfe1040\\cgrid "));
    w.raw(CreaTabellaRtf(title, l.labels, l.values));
    w.line(QString());
}

// One-cell row: lines with their own paragraph prefix (usually "\par").
struct CellLine {
    // Written without escaping, so a text from a window must never be put here.
    QString prefix; // the program's RTF before the label
    QString label;
    QString value;
    bool plainOnly = false; // a heading: the label alone, then a paragraph end
};

void oneCellRow(RtfWriter &w, const QList<CellLine> &lines)
{
    w.line(oneCellRowDef());
    w.raw(QStringLiteral("\\pard\\plain ") + kCellPar + QStringLiteral("\\fs24\\lang1040\\langfe1040\\cgrid "));
    // This group takes the first label. Each line with a value closes it and leaves a new one
    // open, and the line after the loop closes the last, so even an empty list gives balanced
    // braces.
    w.line(QStringLiteral("{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057"));
    for (const CellLine &c : lines) {
        w.raw(c.prefix);
        w.text(c.label);
        // The open group is left alone here, as no value group was started. The extra \par also
        // gives a blank line below, because the next entry begins with a \par of its own.
        if (c.plainOnly) {
            w.line(QStringLiteral("\\par"));
            continue;
        }
        w.raw(kValueOpen);
        w.text(c.value);
        w.line(kValueClose);
    }
    w.line(QStringLiteral("\\par }{\\tab \\tab \\tab }{\\ul \\cell }\\pard ") + kCellPar + QStringLiteral("{\\ul "));
    w.line(oneCellRowDef() + QStringLiteral("\\row }"));
}

CellLine par(const QString &label, const QString &value) { return {QStringLiteral("\\par"), label, value, false}; }
CellLine emptyLine() { return {QStringLiteral("\\par"), QString(), QString(), true}; }
CellLine heading(const QString &caption) { return {QStringLiteral("\\par"), QStringLiteral("   ") + caption, QString(), true}; }

// RTF wants these parts in this order: fonts, colours, styles, document info, then page and
// section settings. The outer brace opened on the first line stays open for the rows and is closed
// at the end of ScriviReportRtf.
void writeHeader(RtfWriter &w)
{
    w.line(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1040\\deflangfe1040"));
    // The body refers to fonts by these numbers, so f2, the fixed-pitch font that the column
    // padding relies on, must keep its number.
    w.raw(QStringLiteral("{\\fonttbl"
                         "{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
                         "{\\f2\\fmodern\\fcharset0\\fprq1{\\*\\panose 02070309020205020404}Courier New;}\r\n"
                         "{\\f3\\froman\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}"
                         "{\\f27\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604030504040204}Tahoma;}\r\n"));
    struct Variant {
        int offset, charset;
        const char *suffix;
    };
    // The offset is added to a base font's number, and the second figure is the Windows character
    // set: base 34 with offset 1 gives f35, Times New Roman Cyr, charset 204. Offset 2 is not
    // used.
    static const Variant variants[] = {{0, 238, " CE"},        {1, 204, " Cyr"},       {3, 161, " Greek"},
                                       {4, 162, " Tur"},       {5, 177, " (Hebrew)"}, {6, 178, " (Arabic)"},
                                       {7, 186, " Baltic"}};
    struct Base {
        int first;
        const char *words;
        const char *name;
    };
    static const Base bases[] = {{34, "\\froman", "Times New Roman"},
                                 {50, "\\fmodern", "Courier New"},
                                 {250, "\\fswiss", "Tahoma"}};
    for (const Base &b : bases) {
        for (const Variant &v : variants)
            w.raw(QStringLiteral("{\\f%1%2\\fcharset%3\\fprq%4 %5%6;}")
                      .arg(b.first + v.offset)
                      .arg(QLatin1String(b.words))
                      .arg(v.charset)
                      .arg(b.first == 50 ? 1 : 2)
                      .arg(QLatin1String(b.name), QLatin1String(v.suffix)));
        w.line(QString());
    }
    w.line(QStringLiteral("}"));
    static const int colours[16][3] = {{0, 0, 0},     {0, 0, 255},     {0, 255, 255},   {0, 255, 0},
                                       {255, 0, 255}, {255, 0, 0},     {255, 255, 0},   {255, 255, 255},
                                       {0, 0, 128},   {0, 128, 128},   {0, 128, 0},     {128, 0, 128},
                                       {128, 0, 0},   {128, 128, 0},   {128, 128, 128}, {192, 192, 192}};
    // The lone semicolon defines entry 0, the automatic colour, so the colours of the table count
    // from 1: black is 1 and blue 2.
    w.raw(QStringLiteral("{\\colortbl;"));
    for (const auto &c : colours)
        w.raw(QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c[0]).arg(c[1]).arg(c[2]));
    w.line(QStringLiteral("}"));
    const QString para = QStringLiteral("\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 ");
    const QString head = QStringLiteral("\\ql \\li0\\ri0\\keepn\\widctlpar\\aspalpha\\aspnum\\faauto\\outlinelevel%1"
                                        "\\adjustright\\rin0\\lin0\\itap0 ");
    w.raw(QStringLiteral("{\\stylesheet{") + para +
          QStringLiteral("\\fs24\\lang1040\\langfe1040\\cgrid\\langnp1040\\langfenp1040 \\snext0 Normal;}\r\n"));
    w.raw(QStringLiteral("{\\s1") + head.arg(0) +
          QStringLiteral("\\b\\fs32\\lang1040\\langfe1040\\cgrid\\langnp1040\\langfenp1040 \\sbasedon0 \\snext0 heading 1;}\r\n"));
    w.raw(QStringLiteral("{\\s2") + head.arg(1) +
          QStringLiteral("\\b\\f2\\fs22\\lang1040\\langfe1040\\cgrid\\langnp1040\\langfenp1040 \\sbasedon0 \\snext0 heading 2;}\r\n"));
    w.raw(QStringLiteral("{\\s3") + head.arg(2) +
          QStringLiteral("\\b\\f2\\fs24\\lang2057\\langfe1040\\cgrid\\langnp2057\\langfenp1040 \\sbasedon0 \\snext0 heading 3;}\r\n"));
    w.raw(QStringLiteral("{\\s4") + head.arg(3) +
          QStringLiteral("\\b\\f2\\fs28\\lang1031\\langfe1040\\cgrid\\langnp1031\\langfenp1040 \\sbasedon0 \\snext0 heading 4;}\r\n"));
    w.raw(QStringLiteral("{\\*\\cs10 \\additive Default Paragraph Font;}"));
    // Centre and right tab of the header line, fitted to the page set below: 11906 - 2 * 1134 =
    // 9638 twips of text width, and half of it is 4819. The last brace ends the style sheet.
    w.line(QStringLiteral("{\\s15\\ql \\li0\\ri0\\widctlpar\\tqc\\tx4819\\tqr\\tx9638\\aspalpha\\aspnum\\faauto\\adjustright"
                          "\\rin0\\lin0\\itap0 \\f27\\fs22\\lang1040\\langfe1040\\cgrid\\langnp1040\\langfenp1040 "
                          "\\sbasedon0 \\snext15 header;}}"));
    // Constant text that does not follow the report: its times and page counts stay the same in
    // each document. The time the report was made is in the INFO row.
    w.line(QStringLiteral("{\\info{\\title Diagnostic Report}{\\author Administrator}{\\operator nmqz}"
                          "{\\creatim\\yr2005\\mo6\\dy9\\hr11\\min2}{\\revtim\\yr2005\\mo6\\dy9\\hr11\\min2}"
                          "{\\version2}{\\edmins1}{\\nofpages3}{\\nofwords322}{\\nofchars1838}"
                          "{\\*\\company Quorrel s.r.l.}{\\nofcharsws0}{\\vern8203}}"));
    // A4 in twips with side margins of 2 cm. The table is 70 twips wider than the text on each
    // side: 9638 + 70 = 9708 is the right edge used in the row definitions, so a change of margins
    // or paper means changing those too.
    w.line(QStringLiteral("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134 \\deftab708"
                          "\\widowctrl\\ftnbj\\aenddoc\\hyphhotz283\\noxlattoyen\\expshrtn\\noultrlspc\\dntblnsbdb"
                          "\\nospaceforul\\hyphcaps0\\formshade\\horzdoc\\dgmargin\\dghspace180\\dgvspace180"
                          "\\dghorigin1134"));
    w.line(QStringLiteral("\\dgvorigin1417\\dghshow1\\dgvshow1\\jexpand\\viewkind1\\viewscale100\\pgbrdrhead\\pgbrdrfoot"
                          "\\splytwnine\\ftnlytwnine\\htmautsp\\nolnhtadjtbl\\useltbaln\\alntblind\\lytcalctblwd"
                          "\\lyttblrtgr\\lnbrkrule \\fet0"));
    w.raw(QStringLiteral("\\sectd \\linex0\\headery708\\footery708\\colsx708\\endnhere\\sectlinegrid360\\sectdefaultcl "));
    static const char *const kinds[9] = {"\\pnucrm", "\\pnucltr", "\\pndec", "\\pnlcltr", "\\pndec",
                                         "\\pnlcltr", "\\pnlcrm", "\\pnlcltr", "\\pnlcrm"};
    // RTF has nine such levels. With the number kinds above, level 1 counts as I., level 4 as a)
    // and level 5 as (1).
    for (int lvl = 1; lvl <= 9; ++lvl) {
        QString txt;
        if (lvl <= 3)
            txt = QStringLiteral("{\\pntxta .}");
        else if (lvl == 4)
            txt = QStringLiteral("{\\pntxta )}");
        else
            txt = QStringLiteral("{\\pntxtb (}{\\pntxta )}");
        w.line(QStringLiteral("{\\*\\pnseclvl%1%2\\pnstart1\\pnindent720\\pnhang %3}")
                   .arg(lvl)
                   .arg(QLatin1String(kinds[lvl - 1]), txt));
    }
}

QString pt(const QString &text, const QString &pattern) { return FormatPunto(text, pattern); }

} // namespace

void frmMain::AggiungiReport(QTextEdit *) {}

// Reads the controls as they stand and writes the rows in document order. It may throw part way;
// writeReport catches that and drops the unfinished text together with its writer.
void frmMain::ScriviReportRtf(RtfWriter &w)
{
    auto cap = [&](int16_t n) { return LCfg_Param(n)->text(); };
    auto txt = [&](int16_t n) { return TCfg_Param(n)->text(); };
    frmAbout &about = form<frmAbout>();
    FrmDigOutsCfg &dig = form<FrmDigOutsCfg>();
    FrmCalibration &cal = form<FrmCalibration>();

    writeHeader(w);

    titleRow(w, QStringLiteral("REPORT"), 28, true);
    Lines info;
    info.empty();
    info.add(QStringLiteral(" TIME : "), FormatDate(QDateTime::currentDateTime(), QStringLiteral("dd/mm/yyyy hh:nn")));
    info.add(QStringLiteral("      Serial Number : "), LbSerialNumber->text());
    twoCellRow(w, QStringLiteral("INFO"), info);

    titleRow(w, QStringLiteral("SYSTEM INFO"), 28, true);
    Lines sw;
    sw.add(about.LbNMVersion->text() + QStringLiteral("    : "), about.txtNMVersion->text());
    sw.add(QStringLiteral("     ") + about.LbNMlibVersion->text() + QStringLiteral(" : "), about.txtNMlibVersion->text());
    sw.add(QStringLiteral("     ") + about.LCfg_Param_83->text() + QStringLiteral("    : "), about.TCfg_Param_83->text());
    sw.add(QStringLiteral("     ") + about.LCfg_Param_90->text() + QStringLiteral(" : "), about.TCfg_Param_90->text());
    twoCellRow(w, QStringLiteral("SOFTWARE VERSION"), sw);

    titleRow(w, QStringLiteral("SYSTEM SETUP"), 28, false);
    // Travel control: open side, then close side.
    Lines travel;
    const bool quickExit = HasQuickExit();
    for (int side = 0; side < 2; ++side) {
        // Each side's limit, mode and pressure must be taken together: the open side is 78, 80 and
        // 41 with the 100 quick-exit controls, the close side 77, 79 and 40 with the 0 ones.
        const int16_t limit = side == 0 ? 78 : 77, mode = side == 0 ? 80 : 79, press = side == 0 ? 41 : 40;
        QCheckBox *qe = side == 0 ? CkQExit100 : CkQExit0;
        QLineEdit *qeAt = side == 0 ? TQuickExit100 : TQuickExit0;
        travel.add(QStringLiteral("     ") + cap(limit) + QStringLiteral(" : "), QString());
        travel.add(QStringLiteral("      Function     : "), QStringLiteral(" ") + GetCmbCfgParamText(mode));
        travel.add(QStringLiteral("      At position  : "), QStringLiteral(" ") + pt(txt(limit), QStringLiteral("0.00")) + u'%');
        travel.add(QStringLiteral("      CutOff Press.: "),
                   QStringLiteral(" ") + pt(txt(press), QStringLiteral("0.0")) + QStringLiteral(" bar"));
        travel.add(QStringLiteral("      Quick Exit   : "),
                   quickExit ? QStringLiteral(" ") + enabledText(qe) : QStringLiteral(" Not Implemented"));
        travel.add(QStringLiteral("      At position  : "),
                   quickExit ? QStringLiteral(" ") + qeAt->text() + u'%' : QStringLiteral(" --"));
        travel.empty();
    }
    twoCellRow(w, QStringLiteral(" TRAVEL CONTROL"), travel);

    Lines tuning;
    for (int16_t n = 0; n <= 5; ++n) {
        // Blank lines split 0 to 5 into three pairs. Only 2 and 3, the integral times that their
        // boxes can switch off, get a Function line.
        if (n == 2 || n == 4)
            tuning.empty();
        tuning.add(QStringLiteral("     ") + cap(n) + QStringLiteral(" : "), pt(txt(n), QStringLiteral("0.00")));
        if (n == 2 || n == 3)
            tuning.add(QStringLiteral("      Function : "), enabledText(CckCfg_Param(n)));
    }
    tuning.empty();
    // The matching check box sits 8 below the value: 32 goes with box 24 and 31 with box 23.
    for (const int16_t n : {int16_t(32), int16_t(31)}) {
        tuning.add(QStringLiteral("     ") + cap(n) + QStringLiteral(" : "), pt(txt(n), QString()));
        tuning.add(QStringLiteral("      Function : "), enabledText(CckCfg_Param(int16_t(n - 8))));
    }
    tuning.empty();
    // Printed as shown, without number formatting, since field 94 can hold the word OFF.
    for (const int16_t n : {int16_t(42), int16_t(46), int16_t(94)})
        tuning.add(QStringLiteral("     ") + cap(n) + QStringLiteral(" : "), txt(n));
    tuning.empty();
    tuning.add(QStringLiteral("      ") + cap(43) + QStringLiteral(" : "), pt(txt(43), QStringLiteral("0.00")));
    tuning.add(QStringLiteral("      ") + cap(44) + QStringLiteral(" : "), pt(txt(44), QStringLiteral("0.0")));
    tuning.add(QStringLiteral("      Function : "), enabledText(CckCfg_Param(45)));
    twoCellRow(w, QStringLiteral("TUNING"), tuning);

    Lines input;
    input.add(cap(26) + QStringLiteral(" : "), GetCmbCfgParamText(26));
    input.empty();
    input.add(QStringLiteral("      User Curve"), QString());
    input.add(QStringLiteral("                  Signal       Req.Pos."), QString());
    CurveTable linear{};
    GetCurveTable(0, linear);
    for (int16_t p = 1; p <= 16; ++p) {
        // The whole line is passed as the value, with each number set to a fixed width, so the
        // columns stay under the heading written before the loop.
        input.add(QStringLiteral("    "),
                  FormatPuntoLarghezza(Str(p), QStringLiteral("0"), 2) + QStringLiteral(" -     ") +
                      FormatPuntoLarghezza(StrSingle(linear[size_t(p)]), QStringLiteral("0.00"), 10) +
                      QStringLiteral(" %  ") +
                      FormatPuntoLarghezza(StrSingle(GetUserCurvePoint(p)), QStringLiteral("0.00"), 10) +
                      QStringLiteral(" %"));
    }
    twoCellRow(w, QStringLiteral("INPUT CHAR."), input);

    Lines inputs;
    for (const int16_t n : {int16_t(33), int16_t(34)})
        inputs.add(cap(n) + QStringLiteral(" : "), pt(txt(n), QString()));
    inputs.add(cap(25) + QStringLiteral(" : "), enabledText(CckCfg_Param(25)));
    twoCellRow(w, QStringLiteral("INPUTS"), inputs);

    Lines analog;
    analog.add(QStringLiteral("  ") + cap(67) + QStringLiteral(" : "), GetCmbCfgParamText(67));
    twoCellRow(w, QStringLiteral("ANALOG OUTPUTS"), analog);

    Lines digOut;
    digOut.add(blanks(28) + dig.LCfg_Param_68->text() + blanks(5) + dig.LCfg_Param_69->text(), QString());
    // Row 5 is printed only from device software 1.3 on; before that the rows end at 4.
    const int16_t lastRow = DeviceSWAtLeast(1, 3) ? 5 : 4;
    for (int16_t r = 0; r <= lastRow; ++r) {
        const QString c = Trim(dig.LCfg_Param_68_69(r)->text());
        // Caption and blanks add up to 26 characters, so the first state starts in the same column
        // on each row: a caption of 10 gets 16 blanks.
        digOut.add(QStringLiteral("   ") + c, blanks(26 - c.size()) + onOffText(dig.CckCfg_Param_68(r)) + blanks(7) +
                                                 onOffText(dig.CckCfg_Param_69(r)));
    }
    digOut.empty();
    for (int16_t r = 1; r <= 3; ++r) {
        const QString c = Trim(dig.LCfg_Param_72_74(r)->text());
        digOut.add(QStringLiteral("   ") + c,
                   blanks(22 - c.size()) + QStringLiteral(" : ") + pt(dig.TCfg_Param_72_74(r)->text(), QString()));
    }
    twoCellRow(w, QStringLiteral("DIGITAL OUTPUTS"), digOut);

    Lines digIn;
    for (const int16_t n : {int16_t(70), int16_t(71)})
        digIn.add(cap(n) + QStringLiteral(" : "), GetCmbCfgParamText(n));
    digIn.empty();
    twoCellRow(w, QStringLiteral("DIGITAL INPUTS"), digIn);

    titleRow(w, QStringLiteral("CONFIGURATION"), 27, false);
    oneCellRow(w, {par(QStringLiteral("     ") + form<FrmSetupIni>().LCfg_Param_48->text() + QStringLiteral(" "),
                       GetCmbCfgParamText(48))});

    titleRow(w, QStringLiteral("HART"), 32, false);
    // Tag, date and descriptor are set flush right in 32 characters, the length of a HART message,
    // so that they end where a full message ends. The message itself needs no padding.
    oneCellRow(w, {
                      par(QStringLiteral("    ") + about.LbHARTRevision->text() + QStringLiteral("   : "),
                          pt(about.THARTRevision->text(), QStringLiteral("0.0"))),
                      par(QStringLiteral("    ") + about.LbDeviceRevision->text() + QStringLiteral(" : "),
                          pt(about.TDeviceRevision->text(), QString())),
                      par(QStringLiteral("     Device ID       : "), txt(49)),
                      emptyLine(),
                      par(QStringLiteral("    ") + lblPollingAddress->text() + QStringLiteral("    : "),
                          pt(txtPollingAddress->text(), QString())),
                      par(QStringLiteral("     Long Frame Address : "), Trim(txtLongAddress->text())),
                      emptyLine(),
                      par(QStringLiteral("     Tag        : "), rightIn32(Trim(txtHARTTag->text()))),
                      par(QStringLiteral("     Date       : "), rightIn32(Trim(txtHARTDate->text()))),
                      par(QStringLiteral("     Descriptor : "), rightIn32(txtHARTDesc->text())),
                      par(QStringLiteral("     Message    : "), txtHARTMessage->text()),
                  });

    titleRow(w, QStringLiteral("CALIBRATION DATA"), 26, false);
    QList<CellLine> calib;
    calib << emptyLine() << heading(cal.FrmSensorPos->title());
    for (const int16_t n : {int16_t(7), int16_t(8), int16_t(35)})
        calib << par(QStringLiteral("    ") + cap(n) + QStringLiteral(" : "), txt(n));
    calib << emptyLine();
    for (const int16_t n : {int16_t(75), int16_t(76)})
        calib << par(cap(n).leftJustified(28, u' ') + QStringLiteral(" : "), txt(n));
    calib << emptyLine() << heading(cal.FrmLoopCal->title());
    calib << par(QStringLiteral("     ") + cal.LbIL0bar->text() + QStringLiteral(" : "), cal.TPIL0bar->text());
    calib << par(QStringLiteral("     ") + cal.LbILDacOffset->text() + QStringLiteral(" : "), cal.TILDacOffset->text());
    calib << par(QStringLiteral("     ") + cal.LbIL3bar->text() + QStringLiteral(" : "), cal.TPIL3bar->text());
    // Spool correction and board type are left out altogether on devices that lack them, unlike
    // the quick exit, which is listed as not implemented.
    if (HasSpoolCorrection())
        calib << par(QStringLiteral("    ") + cal.LbSpoolCorrection->text() + QStringLiteral(" : "),
                     cal.TSpoolCorrection->text());
    if (HasBoardType())
        calib << par(QStringLiteral("    ") + cal.LbBoardType->text() + QStringLiteral(" : "), cal.TBoardType->text());
    calib << emptyLine() << heading(LbDpOffset->text());
    for (int16_t n = 9; n <= 17; ++n)
        calib << par(cap(n) + QStringLiteral(" : "), txt(n));
    const int16_t size = GetActSize();
    calib << emptyLine()
          << par(QStringLiteral("     Actuator size : "), QString::number(size) + QStringLiteral(" - ") + GetActSizeText(size));
    calib << par(QStringLiteral("     Actuator type : "), GetOptCfgParText(81, GetOptCfgParValue(81)));
    calib << par(QStringLiteral("     ") + form<FrmSetupBoostType>().LCfg_Param_85_Gen->text() + QStringLiteral(" "),
                 GetOptCfgParText(85, GetOptCfgParValue(85)));
    FrmSetupNSupplyPress &supply = form<FrmSetupNSupplyPress>();
    calib << emptyLine()
          << par(QStringLiteral("    ") + supply.LCfg_Param_82->text() + QStringLiteral(" (bar) : "),
                 supply.TCfg_Param_82->text());
    calib << emptyLine()
          << par(QStringLiteral("     ") + LbPressureFallBack->text() + QStringLiteral("   : "),
                 CmbPressureFallBack->currentText());
    oneCellRow(w, calib);

    // The version checks nest: 1.2 brings the section, 1.3 and 1.9 one more line each, so a 1.5
    // device gets the spool line but not the offset one.
    if (DeviceSWAtLeast(1, 2)) {
        titleRow(w, QStringLiteral("ADVANCED"), 29, false);
        QList<CellLine> adv;
        for (int16_t n = 86; n <= 89; ++n)
            adv << par(QStringLiteral("     ") + cap(n) + QStringLiteral(" : "), txt(n));
        QString status = TxtInfo_uiStatus03->toPlainText();
        // The two-character break has to go first, or replacing \n alone would leave each \r
        // behind. A\r\nB\nC becomes A; B; C, which keeps the status in one paragraph.
        status.replace(QStringLiteral("\r\n"), QStringLiteral("; ")).replace(u'\n', QStringLiteral("; "));
        adv << emptyLine() << par(QStringLiteral(" SYSTEM STATUS : "), QString()) << par(QString(), status);
        if (DeviceSWAtLeast(1, 3))
            adv << par(QStringLiteral("     SPOOL OSCILLATION DETECTION : "), enabledText(CckCfg_Param(91)));
        if (DeviceSWAtLeast(1, 9))
            adv << par(QStringLiteral("     DYNAMIC OFFSET MAP BIT     : "), enabledText(CckCfg_Param(95)));
        oneCellRow(w, adv);
    }
    // The final brace matches the one opened with \rtf1, so no further row may be written after
    // it.
    w.line(QStringLiteral("\\pard \\nowidctlpar\\widctlpar\\adjustright {\\par }}"));
}

static bool writeReport(frmMain &m, const QString &name, bool append, const QString &procName)
{
    if (Trim(name).isEmpty())
        return false;
    setBusyCursor(true, Qt::WaitCursor);
    try {
        RtfWriter w;
        m.ScriviReportRtf(w);
        const TextFileResult r = append ? w.append(name) : w.save(name);
        // The writer reports a failed write by its result; throwing puts it on the same path as a
        // failure while composing, so both end in ErroreInSub and a false return.
        if (!r.ok)
            throw VbError(vb::ErrPathFile, QStringLiteral("Path/File access error\n%1").arg(r.error));
        return true;
    } catch (...) {
        ErroreInSub(procName);
        restoreAllCursors();
        return false;
    }
}

bool frmMain::CreaStdReport(const QString &NomeFile)
{
    return writeReport(*this, NomeFile, false, QStringLiteral("CreaStdReport"));
}

bool frmMain::AppendStdReport(const QString &NomeFile)
{
    return writeReport(*this, NomeFile, true, QStringLiteral("AppendReport"));
}

void frmMain::MnuReport_Click()
{
    // The file dialog keeps handling events, so a second click can arrive while it is open; it
    // ends here.
    if (gAttFileDialog)
        return;
    // Started outside the try, so that StopActivity at the end runs after a cancel or a caught
    // failure as well.
    StartActivity(kActFileDialog);
    try {
        const QString name = ShowFileDialog(kReportFilter, true);
        if (!Trim(name).isEmpty()) {
            setBusyCursor(true, Qt::WaitCursor);
            // "Report ok" only when the report was written; a failure has
            // been reported already.
            const bool ok = CreaStdReport(name);
            frmOK &r = form<frmOK>();
            r.LblStato->setText(ok ? QStringLiteral("Report ok") : QStringLiteral("Report failed"));
            r.show();
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("MnuReport"));
    }
    // After a successful report both setBusyCursor calls, here and in writeReport, are still in
    // force, so they are undone together at this point.
    restoreAllCursors();
    StopActivity(kActFileDialog);
}
