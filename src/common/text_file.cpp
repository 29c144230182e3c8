#include "common/text_file.h"

#include "common/cp1252.h"

#include <QFile>
#include <QSaveFile>

TextFileResult writeBinaryFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {false, f.errorString()};
    if (f.write(bytes) != bytes.size()) {
        const QString e = f.errorString();
        f.cancelWriting();
        return {false, e};
    }
    if (!f.commit())
        return {false, f.errorString()};
    return {true, {}};
}

TextFileResult writeTextFile(const QString &path, const QString &text) { return writeBinaryFile(path, toCp1252(text)); }

TextFileResult writeTextFileLines(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    return writeTextFile(path, text);
}

TextFileResult appendTextLine(const QString &path, const QString &line)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return {false, f.errorString()};
    const QByteArray b = toCp1252(line + QStringLiteral("\r\n"));
    if (f.write(b) != b.size())
        return {false, f.errorString()};
    return {true, {}};
}

bool readTextFile(const QString &path, QString &text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    text = fromCp1252(f.readAll());
    return true;
}

bool readTextFileLines(const QString &path, QStringList &lines, QString *error)
{
    QString text;
    if (!readTextFile(path, text, error))
        return false;
    lines.clear();
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            lines << cur;
            cur.clear();
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            lines << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        lines << cur;
    return true;
}
