#include "valvetests/ui/step_report.h"

#include "chart/cls_graph.h"
#include "common/file_mng.h"
#include "common/msg_box_mng.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/ui/frm_main.h"
#include "valvetests/step_results.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/step_analysis_run.h"
#include "valvetests/ui/test_module.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString lines(int n) { return kCrLf.repeated(n); }

// A page break at the insertion point. Right after a table the table's last
// row is closed by an empty paragraph first: a word processor otherwise
// takes the break as part of the table and drops it.
void pagina(FrmRtf &r, bool dopoTabella = false)
{
    r.InsertRtf(dopoTabella ? QStringLiteral("\\pard\\par\\page ") : QStringLiteral("\\pard\\page "));
}

// Zoomed onto a step, the view's lowest text line (where the time values
// are printed) lies inside the step's window, 1 % below its start plateau:
// the view is lowered by that line and a little more, so that every
// position of the window is drawn above the time values.
void RigaTempiSottoLoStep(clsGraph &g)
{
    const PlotCanvas *p = g.Picture();
    if (!p || p->pixelHeight() <= 0 || p->ScaleHeight() >= 0)
        return;
    const double px = double(p->pixelHeight());
    const double unitsPerPixel = -p->ScaleHeight() / px;
    const double line = std::fabs(p->TextHeight(QStringLiteral("1"))) / unitsPerPixel + 3; // pixels
    if (line >= px / 2)
        return;
    const double top = p->ScaleTop();
    const double left = p->ScaleLeft();
    const double right = left + p->ScaleWidth();
    // The window's height stays on px - line pixels.
    double bottom = top - (-p->ScaleHeight()) * px / (px - line);
    g.ZoomFinestra(left, top, right, bottom);
    g.RefreshView();
}

void titolo(FrmRtf &r, const QString &text)
{
    r.SetAlignment(2);
    r.SetBold(true);
    r.SetFontSize(12);
    r.InsertText(text + kCrLf);
    r.SetAlignment(0);
    r.SetBold(false);
    r.SetFontSize(8);
}

} // namespace

QString NomeFileReportStep(const QString &name)
{
    if (name.size() >= 5 && name.right(4).toLower() == QStringLiteral(".rtf"))
        return name;
    return name + QStringLiteral(".rtf");
}

QString NomeFileReportCfg(const QString &reportName)
{
    return reportName.left(std::max<qsizetype>(0, reportName.size() - 4)) + QStringLiteral("_cfg.rtf");
}

void ComponiReportStep(FrmRtf &r, const StepReportSource &src)
{
    FrmGraf &g = form<FrmGraf>();
    BusyScope busy; // the windows keep painting while the report is made
    // Header, notes and the step table.
    TestWindow::ScriviIntestazioneReport(r, QStringLiteral("Step Response Test"));
    r.InsertText(QStringLiteral("Test Configuration:") + lines(2));
    r.InsertRtf(RtfTableGroup(TabellaSteps(src.steps, src.numSteps)));
    pagina(r, true);

    // The whole recording, its span that of the run.
    r.InsertText(QStringLiteral("Main Graph:") + lines(3));
    g.Grafico.ZoomAll(0);
    keepWindowsAlive();
    r.InsertChartPicture();
    keepWindowsAlive();
    pagina(r);

    // Two steps a page.
    bool primo = true;
    for (int32_t i = 1; i < src.numSteps; ++i) {
        r.SetBold(true);
        r.InsertText((primo ? QString() : lines(5)) + QStringLiteral("Step Nr.  ") + QString::number(i) + lines(2));
        r.SetBold(false);
        // The heading's bold ends before the table (a table group takes
        // the character format in force).
        r.InsertRtf(QStringLiteral("\\b0 ") + RtfTableGroup(TabellaSingoloRisultato(src.ucGrid2, i)));
        r.InsertText(kCrLf);
        if (i < src.noFigures.size() && !src.noFigures[i].isEmpty())
            r.InsertText(src.noFigures[i] + kCrLf);
        keepWindowsAlive();
        {
            // Zoomed, then lowered: drawn once, when both are done.
            clsGraph::RedrawHold hold(g.Grafico);
            ZoomSuStepGrafico(src.steps, src.numSteps, i);
            RigaTempiSottoLoStep(g.Grafico);
        }
        // The chart draws on the report's hidden picture, so this paints the
        // windows as they were (no redraw of the graph window).
        keepWindowsAlive();
        r.InsertChartPicture();
        keepWindowsAlive();
        if (!primo)
            pagina(r);
        primo = !primo;
    }
    if (!primo)
        pagina(r);

    keepWindowsAlive();
    titolo(r, QStringLiteral("Results Table"));
    r.InsertText(lines(3));
    r.InsertRtf(RtfTableGroup(TabellaRisultati(src.ucGrid2, src.numSteps)));
    r.InsertText(kCrLf);
    pagina(r);
    // The file is written after this; paint once before it.
    keepWindowsAlive();
}

bool SaveTestReportStep(const QString &NomeFile, const StepReportSource &src)
{
    return form<FrmRtf>().ComponiReport(NomeFile, src.notes, [&src](FrmRtf &r) { ComponiReportStep(r, src); });
}

bool ScriviReportStep(const QString &chosenName, const StepReportSource &src)
{
    bool ok = false;
    try {
        if (!chosenName.trimmed().isEmpty()) {
            setBusyCursor(true, Qt::WaitCursor);
            form<FrmGraf>().SetNormalView();
            const QString name = NomeFileReportStep(chosenName);
            const QString cfg = NomeFileReportCfg(name);
            // Both names are made before either file is written: a device
            // report that cannot be made beside the report (a name longer
            // than the file system takes) refuses the pair, with its name
            // and the reason, instead of a report saved alone.
            for (const QString &n : {name, cfg}) {
                const TextFileResult probe = ProbeNewFile(n);
                if (!probe.ok) {
                    MsgBoxMessage(QStringLiteral("The report is not written: its file and the device report beside "
                                                 "it cannot both be made.\n") +
                                      probe.error,
                                  vbCritical, QString());
                    restoreAllCursors();
                    return false;
                }
            }
            ok = SaveTestReportStep(name, src);
            if (ok) {
                if (VerificaNuovoFile(cfg))
                    form<frmMain>().CreaStdReport(cfg);
            }
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("GeneraReport"));
    }
    restoreAllCursors();
    return ok;
}
