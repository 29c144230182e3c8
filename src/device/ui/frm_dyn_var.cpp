#include "device/ui/frm_dyn_var.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>

namespace {
const char *const kVarNames[] = {"ActPos", "ReqPos", "Input", "PI", "PA", "DP", "TE"};
}

frmDynVar::frmDynVar(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("DYNAMIC VARIABLES ASSIGNEMENT"));
    auto *layout = new QGridLayout(this);
    auto *title = named(new QLabel(QStringLiteral("DYNAMIC VARIABLES ASSIGNEMENT"), this), QStringLiteral("LbTitle"));
    layout->addWidget(title, 0, 0, 1, 2);
    auto *actual = named(new QLabel(QStringLiteral("Actual"), this), QStringLiteral("lbActualCfg"));
    layout->addWidget(actual, 1, 1);
    const char *const rows[] = {"PV", "SV", "TV", "QV"};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(namedElement(lbVar, this, QStringLiteral("lbVar"), i, QString::fromLatin1(rows[i])), i + 2, 0);
        layout->addWidget(namedElement(lbActual, this, QStringLiteral("lbActual"), i), i + 2, 1);
    }
}

void frmDynVar::MostraAssegnamento(std::span<const uint8_t> rxdata)
{
    for (int i = 0; i < 4; ++i) {
        const size_t at = size_t(i) + 2;
        if (at >= rxdata.size())
            continue;
        const uint8_t code = rxdata[at];
        lbActual(i)->setText(code < 7 ? QString::fromLatin1(kVarNames[code]) : QStringLiteral("Unknown"));
    }
}
