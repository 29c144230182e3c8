#include "tests/ui/frm_step_response.h"

FrmStepResponse::FrmStepResponse(QWidget *parent) : TestWindow(parent)
{
    setWindowTitle(QStringLiteral("Step Response Diagnostic"));
}

void FrmStepResponse::ChiudiForm() { hide(); }
