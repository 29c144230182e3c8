/*
 * Copies the active window's picture to the clipboard and caches the system name, with
 * gWinVerLetta marking it as read.
 */
#include "common/ui/clipboard_ut.h"

#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QSysInfo>
#include <QWidget>

bool gWinNT5 = false;
bool gWinVerLetta = false;
QString gWinNome;

void ReadOSVersion()
{
    gWinNT5 = true;
    gWinVerLetta = true;
    gWinNome = QSysInfo::prettyProductName().trimmed();
    if (gWinNome.isEmpty())
        gWinNome = QStringLiteral("Unknown");
}

QString GetOSName()
{
    if (!gWinVerLetta)
        ReadOSVersion();
    return gWinNome;
}

void CopyActiveWindowToClipboard()
{
    if (!gWinVerLetta)
        ReadOSVersion();
    QWidget *w = QApplication::activeWindow();
    if (!w)
        return;
    // grab renders the widget itself, so the title bar and frame are left out.
    QApplication::clipboard()->setPixmap(w->grab());
}
