#include "graphs/ui/frm_graf_file.h"

#include "chart/ui/plot_surface.h"
#include "common/file_mng.h"
#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_about.h"
#include "platform/page_memory.h"

#include <QFileInfo>

#include <algorithm>

GraphFileData graphFileDataOf(FrmGraf &w)
{
    GraphFileData d;
    d.nmVersion = form<frmAbout>().txtNMVersion->text();
    d.family = int16_t(std::clamp<int32_t>(w.swVersion().Family, -1, 2));
    d.actType = int16_t(w.swVersion().ActType);
    d.timeInterval = form<FrmGrafMng>().m_TimeInterval;
    d.startDateTime = w.m_StartDateTime;
    d.endDateTime = w.m_EndDateTime;
    d.tag = w.m_Tag;
    d.serial = w.m_Serial;
    d.desc = w.m_Desc;
    d.msg = w.m_Msg;
    d.description = w.m_Description;
    clsDataGraph *set = w.Grafico.CurveSet(CurveSetLive);
    for (int n = 1; n <= 5; ++n)
        d.curveColors[size_t(n)] = {true, int32_t(set->CurveColor(n)), int32_t(set->CurveColor2(n))};
    d.deadBand = w.GetGrafDeadBand(0);
    d.limInf = w.m_LimInf;
    d.limSup = w.m_LimSup;
    d.optionInf = w.m_optionInf;
    d.optionSup = w.m_optionSup;
    d.transferCurve = w.m_TransferCurve;
    d.qExitInf = w.m_QExitInf;
    d.qExitSup = w.m_QExitSup;
    d.qExitInfEnabled = w.m_QExitInfEnabled;
    d.qExitSupEnabled = w.m_QExitSupEnabled;
    d.diEnabled = w.GraphDIEnabled;
    graphSamplesFromCurveSet(*set, d);
    return d;
}

void applyGraphFileData(FrmGraf &w, GraphFileData &&d, int16_t nSet, int32_t TestType)
{
    clsDataGraph *set = w.Grafico.CurveSet(nSet);
    double period = form<FrmGrafMng>().m_TimeInterval;
    if (nSet == 0) {
        SWVersion rec = w.swVersion();
        rec.Family = d.family;
        if (d.idFormat == 1)
            rec.ActType = d.actType;
        const bool rebuild = FrmGraf::SWVersionDiversa(w.swVersion(), rec);
        w.SetSwVersionRecord(rec);
        if (rebuild)
            w.InizializzaGrafico();
        w.Grafico.CurveSet(0)->Clear();
        if (d.hasTimeInterval)
            form<FrmGrafMng>().m_TimeInterval = period = d.timeInterval;
    } else {
        set->Clear();
        if (d.hasTimeInterval)
            period = d.timeInterval; // the compared file's own period, for its break time only
    }
    if (d.idFormat == 0) {
        // A probe values file: dead band as it is, the panel when present.
        if (nSet == 0) {
            if (d.hasPanel) {
                for (int k = 1; k <= 7; ++k) {
                    w.CkDraw(k)->setCheckState(d.panelCheck[size_t(k)] == 1   ? Qt::Checked
                                               : d.panelCheck[size_t(k)] == 2 ? Qt::PartiallyChecked
                                                                              : Qt::Unchecked);
                    QPalette pal = w.PicColor(k)->palette();
                    pal.setColor(QPalette::Window, vbColor(uint32_t(d.panelColour[size_t(k)])));
                    w.PicColor(k)->setPalette(pal);
                }
                w.NascondiCurveDisabilitate();
            }
            w.SetGrafDeadBand(float(d.deadBand), 0);
            w.RiconfiguraGrafico();
        }
    } else {
        if (nSet == 0) {
            w.m_GrafTestType = TestType;
            w.m_TransferCurve = int16_t(d.transferCurve);
            w.m_StartDateTime = d.startDateTime;
            w.m_EndDateTime = d.endDateTime;
            w.m_Tag = d.tag;
            w.m_Serial = d.serial;
            w.m_Desc = d.desc;
            w.m_Msg = d.msg;
            w.m_Description = d.description;
            w.m_LimInf = float(d.limInf);
            w.m_LimSup = float(d.limSup);
            w.m_optionInf = int16_t(d.optionInf);
            w.m_optionSup = int16_t(d.optionSup);
            w.m_QExitInf = float(d.qExitInf);
            w.m_QExitSup = float(d.qExitSup);
            w.m_QExitInfEnabled = d.qExitInfEnabled;
            w.m_QExitSupEnabled = d.qExitSupEnabled;
            for (int n = 1; n <= 6; ++n)
                if (d.curveColors[size_t(n)].set)
                    w.Grafico.CurveSet(0)->SetCurveAdvancedColor(n, uint32_t(d.curveColors[size_t(n)].color1),
                                                                 uint32_t(d.curveColors[size_t(n)].color2));
            if (d.diEnabled)
                w.EnableDICurve();
            else
                w.DisableDICurve();
        }
        w.SetGrafDeadBand(float(d.deadBand), nSet);
    }
    {
        // A million samples take a while to go into the chart: the windows
        // keep painting between chunks; input and timers wait for the end
        // (the chart is not drawn until the fill is whole).
        BusyScope busy;
        // The file's samples already in the chart give their memory back
        // chunk by chunk, so the load holds the samples about once, not
        // once in the file's data and again in the chart.
        constexpr size_t kChunk = 32768;
        size_t consumed = 0;
        graphSamplesToCurveSet(d, *set, [&] {
            consumed += kChunk;
            discardPages(d.values.data(), consumed * GraphFileData::kStride * sizeof(int32_t));
            discardPages(d.colours.data(), consumed);
            keepWindowsAlive();
        }, kChunk);
        d = GraphFileData();
    }
    set->BreakTime(graphBreakTime(period));
    w.AggiornaVisualizzazioneLimiti();
    w.Grafico.ZoomAll(30000);
    w.Grafico.StopGraf();
}

bool SalvaGrafico(FrmGraf &w, int32_t TestType)
{
    const int16_t family = int16_t(w.swVersion().Family);
    const QString name = ChooseGraphFile(w, GetFiltroFileGrafico(family, TestType),
                                    graphDefaultFileName(family, TestType, w.m_EndDateTime), true);
    if (name.isEmpty() || !VerificaNuovoFile(name))
        return false;
    const TextFileResult r = saveGraphFile(name, graphFileDataOf(w), TestType);
    if (!r.ok)
        MsgBoxMessage(r.error, vbCritical, QString());
    return r.ok;
}

namespace {

// Asks for a file and reads and checks all of it; nothing of the window
// changes here, so a cancelled dialog or a damaged file leaves it as it was.
bool chooseAndReadGraphFile(FrmGraf &w, int16_t nSet, int32_t TestType, GraphFileData &d, QString *chosen = nullptr)
{
    const QString name = ChooseGraphFile(w, GetFiltroFileGrafico(int16_t(w.swVersion().Family), TestType), QString(), false);
    if (name.isEmpty())
        return false;
    if (nSet == 0 && gAttGrafico) {
        MsgBoxMessage(QStringLiteral("Stop the graph before loading a file"), vbExclamation, QString());
        return false;
    }
    if (!FileApribile(name) || QFileInfo(name).size() == 0) {
        MsgBoxMessage(QStringLiteral("File ") + name + QStringLiteral(" Not exists"), vbExclamation, QString());
        return false;
    }
    GraphFileLoadError err;
    bool loaded = false;
    if (TestType == 0) {
        // A plain graph file is read into plain data on a helper thread
        // while the windows keep painting (a million samples take a while).
        runKeepingWindowsAlive([&] { loaded = loadGraphFile(name, TestType, d, err); });
    } else {
        // A test's file also fills the test window's fields as it is read.
        loaded = loadGraphFile(name, TestType, d, err);
    }
    if (!loaded) {
        const int16_t style = err.kind == GraphFileLoadError::BadLine ? vbCritical : vbExclamation;
        MsgBoxMessage(err.kind == GraphFileLoadError::WrongTest
                          ? QStringLiteral("File ") + name + QStringLiteral(" is not a ") + NomeTipoTest(TestType) +
                                QStringLiteral(" test")
                          : err.message,
                      style, QString());
        return false;
    }
    if (chosen)
        *chosen = name;
    return true;
}

} // namespace

bool CaricaGrafico(FrmGraf &w, int16_t nSet, int32_t TestType, QString *fileName)
{
    GraphFileData d;
    if (!chooseAndReadGraphFile(w, nSet, TestType, d, fileName))
        return false;
    applyGraphFileData(w, std::move(d), nSet, TestType);
    return true;
}

void SalvaImmagine(FrmGraf &w)
{
    // A picture that could not be written is said as Save Graph says it.
    const TextFileResult r = SaveImageThroughDialog(w, *w.PicCrv);
    if (!r.ok)
        MsgBoxMessage(r.error, vbCritical, QString());
}

void GraphCompare(FrmGraf &w)
{
    // The earlier comparison goes only once the new file has loaded.
    GraphFileData d;
    if (!chooseAndReadGraphFile(w, CurveSetCompare, 0, d))
        return;
    w.Grafico.CurveSet(CurveSetCompare)->Clear();
    w.Grafico.CopyCurveSet(CurveSetCompare, CurveSetLive);
    w.Grafico.SetTimeOffset(100, CurveSetCompare);
    applyGraphFileData(w, std::move(d), CurveSetCompare, 0);
}

void InstallGraphFileMenu(FrmGraf &w)
{
    FrmGraf *p = &w;
    QObject::connect(w.mnuSaveImage, &QAction::triggered, &w,
                     [p] { RunFileMenuCommand(QStringLiteral("SalvaImmagine"), [p] { SalvaImmagine(*p); }); });
    QObject::connect(w.mnuSaveGraph, &QAction::triggered, &w,
                     [p] { RunFileMenuCommand(QStringLiteral("SalvaGrafico"), [p] { SalvaGrafico(*p, 0); }); });
    QObject::connect(w.mnuLoadGraph, &QAction::triggered, &w, [p] {
        RunFileMenuCommand(QStringLiteral("CaricaGrafico"), [p] { CaricaGrafico(*p, CurveSetLive, 0); });
    });
    QObject::connect(w.mnuGraphCompare, &QAction::triggered, &w,
                     [p] { RunFileMenuCommand(QStringLiteral("GraphCompare"), [p] { GraphCompare(*p); }); });
}
