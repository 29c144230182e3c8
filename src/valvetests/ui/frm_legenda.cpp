/*
 * Shows a help text in a read-only box that follows the size of its window. The constructor
 * creates the box before anything else uses it, loads the text once and lays it out; later resize
 * events repeat only the layout. Showing or activating the window also restores it when it is
 * minimized.
 */
#include "valvetests/ui/frm_legenda.h"

#include "common/app_paths.h"
#include "common/file_mng.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "valvetests/rtf_text.h"

#include <QDir>
#include <QEvent>
#include <QFile>

namespace {
const QString kHelpFile = QStringLiteral("Help001.rtf");
const QString kHelpFileAlt = QStringLiteral("Help001.rrr");
} // namespace

FrmLegenda::FrmLegenda(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmLegenda"));
    setWindowTitle(QStringLiteral("Analysis definitions"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    RTBox = new QTextEdit(this);
    RTBox->setObjectName(QStringLiteral("RTBox"));
    RTBox->setReadOnly(true);
    RTBox->setLineWrapMode(QTextEdit::WidgetWidth);
    resize(560, 480);
    LoadHelpFile();
    // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
    // made here.
    DisponiLegenda();
}

void FrmLegenda::LoadHelpFile()
{
    const QStringList candidates{QDir::current().filePath(kHelpFile), besideProgram(kHelpFile),
                                 besideProgram(kHelpFileAlt)};
    for (const QString &path : candidates) {
        if (!EsisteFile(path))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue; // not readable: the next place is looked at
        // Set only once the file is open, so LoadedFile does not name a candidate that was passed
        // over.
        m_File = path;
        RTBox->setPlainText(RtfPlainText(f.readAll()));
        return;
    }
}

void FrmLegenda::DisponiLegenda()
{
    const int margin = twipsToPixels(250);
    const int w = width() - twipsToPixels(600);
    const int h = height() - twipsToPixels(1000);
    RTBox->move(margin, margin);
    RTBox->resize(w > 0 ? w : RTBox->width(), h > 0 ? h : RTBox->height());
}

void FrmLegenda::Form_Activate()
{
    if (isMinimized())
        showNormal();
}

void FrmLegenda::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    DisponiLegenda();
}

void FrmLegenda::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Losing the focus raises the same event, so the window must also be the active one.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void FrmLegenda::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Form_Activate();
}
