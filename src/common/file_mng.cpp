#include "common/file_mng.h"

#include "common/msg_box_mng.h"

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
        if (QFileInfo(name).isDir()) {
            MsgBoxMessage(QStringLiteral("Invalid file name"), vbCritical, QString());
            return false;
        }
        return MsgBoxMessage(QStringLiteral("File Already Exist, OverWrite?"), vbYesNo, QString()) == vbYes;
    }
    // Create the file only to learn that it can be written, and remove it
    // again: the save itself writes it later, or never when cancelled.
    QFile probe(name);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        MsgBoxMessage(QStringLiteral("Invalid file name"), vbCritical, QString());
        return false;
    }
    probe.close();
    probe.remove();
    return true;
}
