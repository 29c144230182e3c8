/*
 * Titles the valve test window and answers a close request by hiding it.
 */
#include "tests/ui/frm_valve_signature.h"

FrmValveSignature::FrmValveSignature(QWidget *parent) : TestWindow(parent)
{
    setWindowTitle(QStringLiteral("Valve Diagnostic"));
}

void FrmValveSignature::ChiudiForm() { hide(); }
