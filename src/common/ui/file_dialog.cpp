#include "common/ui/file_dialog.h"

#include "common/hooks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QHash>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <algorithm>

QString chooseFileName(QFileDialog &dialog, const std::function<QString(QFileDialog &)> &standIn)
{
    return callHookElse(
        standIn,
        [](QFileDialog &d) {
            const bool accepted = d.exec() == QDialog::Accepted;
            // Enter in the name field while its completion list shows
            // closes the dialog but leaves the list on screen, over the
            // window that opened the dialog.
            for (QCompleter *c : d.findChildren<QCompleter *>())
                if (c->popup() && c->popup()->isVisible())
                    c->popup()->hide();
            return accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst() : QString();
        },
        dialog);
}

namespace {

// Keeps folders, and the files whose names match a pattern of the dialog's
// selected filter exactly. The dialog's own model only greys out what its
// split patterns do not match (name filters disable, not hide), and this
// proxy enables again what it keeps.
class ExactPatternProxy : public QSortFilterProxyModel {
public:
    ExactPatternProxy(QFileDialog &dialog, const QList<QStringList> &patterns)
        : QSortFilterProxyModel(&dialog), dialog_(dialog)
    {
        const QStringList filters = dialog.nameFilters();
        for (qsizetype i = 0; i < filters.size() && i < patterns.size(); ++i) {
            QList<QRegularExpression> res;
            for (const QString &p : patterns[i])
                res << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                          QRegularExpression::CaseInsensitiveOption);
            res_.insert(filters[i], res);
        }
    }
    void refilter() { invalidateFilter(); }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
        if (index.isValid() && kept(mapToSource(index)))
            f |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return f;
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        return kept(sourceModel()->index(row, 0, parent));
    }

private:
    bool kept(const QModelIndex &source) const
    {
        const auto *m = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!m || m->isDir(source))
            return true;
        const auto it = res_.constFind(dialog_.selectedNameFilter());
        if (it == res_.cend() || it->isEmpty())
            return true;
        const QString name = m->fileName(source);
        return std::any_of(it->cbegin(), it->cend(), [&](const QRegularExpression &re) { return re.match(name).hasMatch(); });
    }

    QFileDialog &dialog_;
    QHash<QString, QList<QRegularExpression>> res_;
};

} // namespace

void setExactFilterPatterns(QFileDialog &dialog, const QList<QStringList> &patterns)
{
    bool blank = false;
    for (const QStringList &l : patterns)
        for (const QString &p : l)
            blank = blank || p.contains(u' ');
    if (!blank)
        return;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto *proxy = new ExactPatternProxy(dialog, patterns);
    dialog.setProxyModel(proxy);
    if (auto *model = qobject_cast<QFileSystemModel *>(proxy->sourceModel()))
        model->setNameFilterDisables(true);
    if (auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        QObject::connect(combo, &QComboBox::currentIndexChanged, proxy, [proxy] { proxy->refilter(); });
    proxy->refilter();
}
