#include "common/ui/scrivi_log.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_log.h"
#include "common/vb.h"
#include "mainwin/ui/frm_main.h"

#include <QDateTime>

void ScriviLog(const QString &text, int16_t style, const QString &title)
{
    FrmLog &f = form<FrmLog>();
    // An event without a title leaves the window its own name (an empty
    // title shows the program's name in the title bar).
    f.setWindowTitle(title.isEmpty() ? kEventLogTitle : title);
    const QString prefix = style == vbExclamation ? QStringLiteral("War: ")
                           : style == vbCritical  ? QStringLiteral("Err: ")
                                                  : QStringLiteral("Inf: ");
    const QString line =
        prefix + FormatDate(QDateTime::currentDateTime(), QStringLiteral("yyyy-mm-dd hh:mm:ss")) + QStringLiteral(" ") + text;
    while (f.ListEvents->count() >= kEventLogLines)
        delete f.ListEvents->takeItem(0);
    f.ListEvents->addItem(line);
    f.ListEvents->setCurrentRow(f.ListEvents->count() - 1);
    frmMain &m = form<frmMain>();
    m.CmdDiag->setIcon(QIcon(m.ImgCmdDiag(1)->pixmap()));
}
