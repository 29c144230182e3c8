#include "tests/ui/frm_test_freq.h"

FrmTestFreq::FrmTestFreq(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Frequency Test"));
}

void FrmTestFreq::ChiudiForm() { hide(); }
