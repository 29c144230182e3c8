/*
 * Gives the shared trace window its title, size and name.
 */
#include "common/ui/frm_debug_hart.h"

frmDebugHart::frmDebugHart(QWidget *parent) : TraceLogWindow(QStringLiteral("Hart Log"), 8475, 5970 + 600, parent)
{
    setObjectName(QStringLiteral("frmDebugHart"));
    load();
}
