/*
 * Lets the user pick a file name for a graph window and passes it to the action that writes or
 * reads the file. ChooseGraphFile turns one filter text into the dialog's filters, patterns and
 * default suffix; the save and load functions call it and go on only with a name that is not
 * empty. RunFileMenuCommand puts such a command between the start and stop of the file-dialog
 * activity and reports what it throws.
 */
#include "graphs/ui/graph_file_dialog.h"

#include "chart/ui/plot_surface.h"
#include "common/file_mng.h"
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/file_dialog.h"
#include "common/ui/named_widget.h"
#include "common/vb.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"

#include <QLayout>
#include <QMenuBar>
#include <algorithm>

namespace {

RunStateReset resetHooks([] { graphFileHooks() = {}; });

// "Name (*.x) |*.x|Other (*.y)|*.y" as the dialog's filters.
QStringList dialogFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The parts alternate between label and pattern, so the step is two; a last label without a
    // pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i].trimmed();
    return out;
}

} // namespace

GraphFileHooks &graphFileHooks()
{
    static GraphFileHooks l;
    return l;
}

QString ChooseGraphFile(QWidget &parent, const QString &filter, const QString &name, bool save)
{
    QFileDialog d(&parent);
    d.setNameFilters(dialogFilters(filter));
    QList<QStringList> patterns;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Walks the odd parts, so entry k of patterns belongs to filter k of dialogFilters; change
    // both loops together. A part "*.a;*.b" gives two patterns.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        QStringList p;
        for (const QString &one : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            p << one.trimmed();
        patterns << p;
    }
    setExactFilterPatterns(d, patterns);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // VerificaNuovoFile asks about an existing file; the dialog asks nothing.
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A name typed without extension gets the one of the filter's first
    // pattern ("bmp" for the image, "txt" for the graph files).
    const QString pattern = filter.section(u'|', 1, 1).trimmed();
    // For "*.bmp" the last dot is at 1 and the suffix is "bmp". Without a dot mid(0) would return
    // the whole text, hence the separate test below; "*.*" gives "*", which is replaced by "txt".
    QString suffix = pattern.mid(pattern.lastIndexOf(u'.') + 1);
    if (pattern.lastIndexOf(u'.') < 0 || suffix.isEmpty() ||
        std::any_of(suffix.begin(), suffix.end(), [](QChar c) { return !c.isLetterOrNumber(); }))
        suffix = QStringLiteral("txt");
    d.setDefaultSuffix(suffix);
    if (!name.isEmpty())
        d.selectFile(name);
    return chooseFileName(d, graphFileHooks().chooseFile);
}

bool RunFileMenuCommand(const QString &name, const std::function<void()> &command)
{
    // Tested before StartActivity, so that a refused call never reaches StopActivity and ends the
    // running command's activity.
    if (gAttFileDialog)
        return false;
    StartActivity(ActFileDialog);
    try {
        command();
    } catch (const VbError &e) {
        ErroreInSub(name, e.number, e.description);
    } catch (...) {
        ErroreInSub(name);
    }
    // Reached after success and after both handlers, which swallow the exception, so the activity
    // does not stay on after a failed command.
    StopActivity(ActFileDialog);
    return true;
}

TextFileResult SaveImageThroughDialog(QWidget &parent, PlotSurface &plot)
{
    const QString name = ChooseGraphFile(parent, QString::fromLatin1(kBmpFilter), QString(), true);
    // A cancelled dialog and a refused overwrite both count as success, so only SavePicture can
    // report a failure.
    if (name.isEmpty() || !VerificaNuovoFile(name))
        return {true, {}};
    return plot.SavePicture(name);
}

void SaveValuesThroughDialog(QWidget &parent, const std::function<void(const QString &)> &save)
{
    const QString name = ChooseGraphFile(parent, QString::fromLatin1(kTxtFilter), QString(), true);
    if (!name.isEmpty() && VerificaNuovoFile(name))
        save(name);
}

void LoadValuesThroughDialog(QWidget &parent, const std::function<void(const QString &)> &load)
{
    // VerificaNuovoFile is not needed here: the open dialog runs in ExistingFile mode and nothing
    // is overwritten.
    const QString name = ChooseGraphFile(parent, QString::fromLatin1(kTxtFilter), QString(), false);
    if (!name.isEmpty())
        load(name);
}

// The pointers are the caller's own and are filled here; no action is connected yet, so the caller
// must do that.
void MakePositionFileMenu(QWidget &owner, QLayout &layout, QMenuBar *&bar, QMenu *&file, QAction *&saveImage,
                          QAction *&saveValues, QAction *&loadValues)
{
    bar = namedWidget<QMenuBar>(&owner, QStringLiteral("MenuBar"));
    bar->setNativeMenuBar(false);
    file = bar->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    saveImage = file->addAction(QStringLiteral("Save Image"));
    saveValues = file->addAction(QStringLiteral("Save Values"));
    loadValues = file->addAction(QStringLiteral("Load Values"));
    layout.setMenuBar(bar);
}
