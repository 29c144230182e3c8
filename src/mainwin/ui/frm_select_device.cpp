/*
 * Lets the user pick a device family and an actuator kind, and turns the choice into a version
 * string and a number for ApplyOfflineDevice. The constructor builds the widgets, connects OK and
 * ends with Form_Load, which sets the starting choice. CmdOK_Click then reads the radio buttons,
 * applies the device, sets gDeviceChosen and closes the dialog.
 */
#include "mainwin/ui/frm_select_device.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "mainwin/startup.h"
#include "params/sw_version.h"

#include <QGroupBox>
#include <QVBoxLayout>

frmSelectDevice::frmSelectDevice(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Device Selection"));
    auto *layout = new QVBoxLayout(this);
    // Each group box keeps its options exclusive.
    auto *family = new QGroupBox(this);
    auto *familyLayout = new QVBoxLayout(family);
    opQZ = namedWidget<QRadioButton>(family, QStringLiteral("opQZ"), QStringLiteral("QZ  Smart Positioner"));
    opQZM = namedWidget<QRadioButton>(family, QStringLiteral("opQZM"), QStringLiteral("QZM Smart Positioner"));
    opQZ->setChecked(true);
    familyLayout->addWidget(opQZ);
    familyLayout->addWidget(opQZM);
    auto *actuator = new QGroupBox(this);
    auto *actuatorLayout = new QVBoxLayout(actuator);
    opSNG = namedWidget<QRadioButton>(actuator, QStringLiteral("opSNG"), QStringLiteral("Single Effect"));
    opDBL = namedWidget<QRadioButton>(actuator, QStringLiteral("opDBL"), QStringLiteral("Double Effect"));
    opSNG->setChecked(true);
    actuatorLayout->addWidget(opSNG);
    actuatorLayout->addWidget(opDBL);
    CmdOK = namedWidget<QPushButton>(this, QStringLiteral("CmdOK"), QStringLiteral("OK"));
    layout->addWidget(family);
    layout->addWidget(actuator);
    layout->addWidget(CmdOK, 0, Qt::AlignRight);
    connect(CmdOK, &QPushButton::clicked, this, &frmSelectDevice::CmdOK_Click);
    // Must come after the radio buttons are created, because Form_Load dereferences opQZ and
    // opSNG.
    Form_Load();
}

void frmSelectDevice::CmdOK_Click()
{
    // Without a family the dialog stays open and nothing is applied.
    if (!opQZ->isChecked() && !opQZM->isChecked())
        return;
    // QZM with Double Effect, for example, passes "MZN_2.4.000 H" and 2.
    const int32_t actuatorKind = opSNG->isChecked() ? 1 : 2;
    ApplyOfflineDevice(opQZ->isChecked() ? QStringLiteral("QZN_2.4.000 H") : QStringLiteral("MZN_2.4.000 H"),
                       actuatorKind);
    // Closing the dialog without OK skips this, so the flag keeps its earlier value.
    gDeviceChosen = true;
    accept(); // hides the dialog and ends its modal showing
}

void frmSelectDevice::Form_Load()
{
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    opQZ->setChecked(true);
    opSNG->setChecked(true);
}
