/*
 * Builds one row each for elements 1000 and 1001: a caption, a read-only value and a report check
 * box. It exchanges nothing with the device itself.
 */
#include "device/ui/frm_misc_par.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"

#include <QGridLayout>

FrmMiscPar::FrmMiscPar(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Miscellaneus Parameters"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QGridLayout(this);
    const struct {
        int index;
        const char *caption;
    } rows[] = {{1000, "Dac 0 bar Cal"}, {1001, "Configuration Done"}};
    // Counts grid rows separately, because the element indexes start at 1000 and would not serve
    // as row numbers.
    int row = 0;
    for (const auto &r : rows) {
        layout->addWidget(namedElement(LCfg_Param, this, QStringLiteral("LCfg_Param"), r.index,
                                       QString::fromLatin1(r.caption)),
                          row, 0);
        auto *value = namedElement(TCfg_Param, this, QStringLiteral("TCfg_Param"), r.index);
        value->setReadOnly(true);
        layout->addWidget(value, row, 1);
        layout->addWidget(namedElement(CkShowInReport, this, QStringLiteral("CkShowInReport"), r.index), row, 2);
        ++row;
    }
}
