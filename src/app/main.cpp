// The nmqz program: builds the application and opens the main window.
#include "common/ui/forms.h"
#include "common/ui/report_windows.h"
#include "link/ui/frm_debug_frame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("FarlinkQZ"));
    QApplication::setApplicationName(QStringLiteral("FarlinkQZ"));
    installReportWindows();
    installFrameDebugger();

    // Until the start-up sequence is in place the program opens a plain
    // window that says what it is.
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("QZ-QZM Farlink"));
    auto *label = new QLabel(QStringLiteral("nmqz - positioner configuration tool"), &w);
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.resize(640, 400);
    w.show();
    const int rc = app.exec();
    unloadAllForms();
    return rc;
}
