#include "graphs/ui/frm_cfg_rec.h"

FrmCfgRec::FrmCfgRec(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Data Recording"));
}
