#include "device/ui/frm_setup_end.h"

#include "common/ui/named_widget.h"

#include <QVBoxLayout>

FrmSetupEnd::FrmSetupEnd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The Set-up Wizard is now complete."), this));
    LabelTipoTune = namedWidget<QLabel>(this, QStringLiteral("LabelTipoTune"), QStringLiteral("Self Tune completed."));
    layout->addWidget(LabelTipoTune);
    layout->addStretch();
}
