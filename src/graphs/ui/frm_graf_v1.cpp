#include "graphs/ui/frm_graf_v1.h"

FrmGrafV1::FrmGrafV1(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Position Graph"));
}

void FrmGrafV1::AddPoint(std::span<const int32_t>) {}

void FrmGrafV1::AggiornaVisualizzazioneLimiti() {}
