/*
 * Builds a dialog holding one centred label; layout and label have the dialog as Qt parent, so
 * they are destroyed with it and need no delete.
 */
#include "mainwin/ui/frm_preparing.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"

#include <QLabel>
#include <QVBoxLayout>

frmPreparing::frmPreparing(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Brindle Farlink"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QVBoxLayout(this);
    auto *label = named(new QLabel(QStringLiteral("preparing data"), this), QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
