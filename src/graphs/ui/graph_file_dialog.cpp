#include "graphs/ui/graph_file_dialog.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/vb.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"

#include <algorithm>

namespace {

RunStateReset resetHooks([] { graphFileHooks() = {}; });

// "Name (*.x) |*.x|Other (*.y)|*.y" as the dialog's filters.
QStringList dialogFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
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
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // VerificaNuovoFile asks about an existing file; the dialog asks nothing.
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A name typed without extension gets the one of the filter's first
    // pattern ("bmp" for the image, "txt" for the graph files).
    const QString pattern = filter.section(u'|', 1, 1).trimmed();
    QString suffix = pattern.mid(pattern.lastIndexOf(u'.') + 1);
    if (pattern.lastIndexOf(u'.') < 0 || suffix.isEmpty() ||
        std::any_of(suffix.begin(), suffix.end(), [](QChar c) { return !c.isLetterOrNumber(); }))
        suffix = QStringLiteral("txt");
    d.setDefaultSuffix(suffix);
    if (!name.isEmpty())
        d.selectFile(name);
    if (graphFileHooks().chooseFile)
        return callHook(graphFileHooks().chooseFile, d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

bool RunFileMenuCommand(const QString &name, const std::function<void()> &command)
{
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
    StopActivity(ActFileDialog);
    return true;
}
