#include "tests/ui/frm_valve_signature.h"

FrmValveSignature::FrmValveSignature(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Valve Diagnostic"));
    ListEvents = new QListWidget(this);
    ListEvents->setObjectName(QStringLiteral("ListEvents"));
}

void FrmValveSignature::ChiudiForm() { hide(); }
