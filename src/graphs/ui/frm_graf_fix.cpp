#include "graphs/ui/frm_graf_fix.h"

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
