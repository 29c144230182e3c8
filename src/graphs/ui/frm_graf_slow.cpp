#include "graphs/ui/frm_graf_slow.h"

FrmGrafSlow::FrmGrafSlow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Historic Graph"));
}
