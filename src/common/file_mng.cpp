/*
 * Tests file names by trying them on the disk: one check opens a file for reading, while the check
 * before a save asks the user about an existing file and hands a new name to the probe. No file is
 * kept open, so an answer holds only for that moment and the later open or save can still fail.
 */
#include "common/file_mng.h"

#include "common/msg_box_mng.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool FileApribile(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    if (QFileInfo(name).isDir())
        return false;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

bool EsisteFile(const QString &name)
{
    if (name.isEmpty())
        return false;
    return QFileInfo::exists(name);
}

bool VerificaNuovoFile(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    if (EsisteFile(name)) {
        // A folder also counts as existing, so it is refused here before the overwrite question.
        if (QFileInfo(name).isDir()) {
            MsgBoxMessage(QStringLiteral("Invalid file name"), vbCritical, QString());
            return false;
        }
        return MsgBoxMessage(QStringLiteral("File Already Exist, OverWrite?"), vbYesNo, QString()) == vbYes;
    }
    // Create the file only to learn that it can be written, and remove it
    // again: the save itself writes it later, or never when cancelled.
    if (!ProbeNewFile(name).ok) {
        MsgBoxMessage(QStringLiteral("Invalid file name"), vbCritical, QString());
        return false;
    }
    return true;
}

TextFileResult ProbeNewFile(const QString &name)
{
    const QFileInfo fi(name);
    const QString shown = QDir::toNativeSeparators(name) + QStringLiteral(": ");
    if (fi.isDir())
        return {false, shown + QStringLiteral("a folder has that name")};
    if (fi.exists())
        return {true, {}};
    QFile probe(name);
    // NewOnly fails if the file has appeared since the test above, so the probe removes only a
    // file it made itself.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {false, shown + probe.errorString()};
    probe.close();
    probe.remove();
    return {true, {}};
}
