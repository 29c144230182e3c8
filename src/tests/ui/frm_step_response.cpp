#include "tests/ui/frm_step_response.h"

FrmStepResponse::FrmStepResponse(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Step Response Diagnostic"));
    ListEvents = new QListWidget(this);
    ListEvents->setObjectName(QStringLiteral("ListEvents"));
}

void FrmStepResponse::ChiudiForm() { hide(); }
