#include "graphs/ui/frm_graf_fix.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/probe_values_file.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "mainwin/run_state.h"

std::array<std::array<int32_t, 301>, 8> gPuntiFix{};

namespace {
RunStateReset resetPuntiFix([] { gPuntiFix = {}; });
}

FrmGrafFix::FrmGrafFix(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Position Graph"));
}

void FrmGrafFix::AddPoint(std::span<const int32_t> Valori)
{
    if (gNumPuntiFix < 0 || gNumPuntiFix > 299)
        return;
    for (size_t k = 0; k < gPuntiFix.size() && k < Valori.size(); ++k)
        gPuntiFix[k][size_t(gNumPuntiFix)] = Valori[k];
}

namespace {
int32_t checkValue(Qt::CheckState s)
{
    return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
}
} // namespace

bool FrmGrafFix::SalvaValoriSonda(const QString &FileName)
{
    ProbeValues v;
    v.deadBand = gBandaMorta;
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    for (int k = 1; k <= 7; ++k) {
        v.check[size_t(k)] = checkValue(cfg.CkDraw(k)->checkState());
        v.colour[size_t(k)] = int32_t(toVbColor(cfg.PicColor(k)->palette().color(QPalette::Window)));
    }
    probeSamplesFromFix(gPuntiFix, gNumPuntiFix, v);
    const TextFileResult r = saveProbeValuesFile(FileName, v);
    if (!r.ok)
        ErroreInSub(QStringLiteral("SalvaValoriSonda"), 75, r.error);
    return r.ok;
}

bool FrmGrafFix::CaricaValoriSonda(const QString &FileName)
{
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    ProbeValues v;
    ProbeLoadError err;
    if (!loadProbeValuesFile(FileName, kProbeFixMaxSamples, v, err)) {
        ErroreInSub(QStringLiteral("CaricaValoriSonda"), err.number, err.description);
        return false;
    }
    if (v.hasPanel) {
        EventBlock block;
        for (int k = 1; k <= 7; ++k) {
            const int32_t box = v.check[size_t(k)];
            cfg.CkDraw(k)->setCheckState(box == 1 ? Qt::Checked : box == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
            QPalette pal = cfg.PicColor(k)->palette();
            pal.setColor(QPalette::Window, vbColor(uint32_t(v.colour[size_t(k)])));
            cfg.PicColor(k)->setPalette(pal);
        }
    }
    // Curves that came in grey are not offered.
    cfg.CheckCkDraw();
    gPuntiFix = {};
    gNumPuntiFix = probeSamplesToFix(v, gPuntiFix);
    update();
    return true;
}
