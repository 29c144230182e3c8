#include "tests/ui/frm_test_freq.h"

FrmTestFreq::FrmTestFreq(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Frequency Test"));
    ListEvents = new QListWidget(this);
    ListEvents->setObjectName(QStringLiteral("ListEvents"));
}

void FrmTestFreq::ChiudiForm() { hide(); }
