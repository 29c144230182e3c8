// The nmqz program: builds the application and runs the start-up sequence.
#include "common/ui/forms.h"
#include "common/ui/report_windows.h"
#include "link/ui/frm_debug_frame.h"
#include "mainwin/ui/startup.h"
#include "platform/file_size_signal.h"
#include "platform/ui/windows_fonts.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    ignoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("FarlinkQZ"));
    QApplication::setApplicationName(QStringLiteral("FarlinkQZ"));
    InstallWindowsFontSubstitutes();
    installReportWindows();
    installFrameDebugger();
    // The program name is dropped and the rest joined with single spaces, so the quoting of an
    // argument that contains spaces is lost.
    gCommandLine() = QApplication::arguments().mid(1).join(QLatin1Char(' '));

    int rc = 0;
    // The event loop runs only when Main() returns true; otherwise the exit code stays 0.
    if (Main())
        rc = app.exec();
    // Runs on both paths, while the application object still exists.
    unloadAllForms();
    return rc;
}
