#include "device/ui/frm_remote_events.h"

#include <QLabel>
#include <QVBoxLayout>

FrmRemoteEvents::FrmRemoteEvents(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("EVENT LOG"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("EVENT LOG"), this));
    layout->addStretch();
}

void FrmRemoteEvents::RefreshEvents() {}
