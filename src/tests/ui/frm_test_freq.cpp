#include "tests/ui/frm_test_freq.h"

FrmTestFreq::FrmTestFreq(QWidget *parent) : TestWindow(parent)
{
    setWindowTitle(QStringLiteral("Frequency Test"));
}

void FrmTestFreq::ChiudiForm() { hide(); }
