/*
 * Hands the title and size to the base window and sends each line through appendRaw, ended by CR
 * LF.
 */
#include "common/ui/frm_general_debug.h"

frmGeneralDebug::frmGeneralDebug(QWidget *parent)
    : TraceLogWindow(QStringLiteral("Graf Log"), 8475, 5970 + 600, parent)
{
    setObjectName(QStringLiteral("frmGeneralDebug"));
    load();
}

void frmGeneralDebug::AppendLine(const QString &t) { appendRaw(t + QStringLiteral("\r\n")); }
