#include "mainwin/startup.h"

#include "common/app_paths.h"
#include "common/file_mng.h"
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/vb.h"
#include "mainwin/run_state.h"
#include "params/text_helpers.h"
#include <QFileInfo>

#include <QDir>
#include <QStringList>

int32_t gNpGraph = 30000;
int16_t gTGraph232 = 2;
int16_t gTGraphHart = 11;
bool gDeviceChosen = false;
bool gSelezioneAnnullata = false;

namespace {

constexpr int32_t kNpGraphDefault = 30000;
constexpr int16_t kTGraph232Default = 2;
constexpr int16_t kTGraphHartDefault = 11;

const QString kKeyNpGraph = QStringLiteral("#npgraph=");
const QString kKeyTGraph232 = QStringLiteral("#tgraph232=");
const QString kKeyTGraphHart = QStringLiteral("#tgraphhart=");

const RunStateReset resetStartup([] {
    gNpGraph = kNpGraphDefault;
    gTGraph232 = kTGraph232Default;
    gTGraphHart = kTGraphHartDefault;
    gDeviceChosen = false;
    gSelezioneAnnullata = false;
});

// One key line: a valid positive value replaces the variable; the users of
// these values need a positive point count and positive rate factors, so a
// value of 0 or below keeps what the variable holds.
template <class T, class Reader> void readKey(const QString &line, const QString &key, T &target, Reader reader)
{
    T v = target;
    if (reader(line, key, v) && v > 0)
        target = v;
}

// The file and the reason, in the error box of the ini reader.
void reportIni(const QString &why)
{
    ErroreInSub(QStringLiteral("LeggiIni"), vb::ErrPathFile, vbErrorDescription(vb::ErrPathFile) + gCrLf + why);
}

} // namespace

QString IniFileName() { return QDir(programFolder()).filePath(QStringLiteral("NMQZ.ini")); }

void LeggiIni()
{
    gNpGraph = kNpGraphDefault;
    gTGraph232 = kTGraph232Default;
    gTGraphHart = kTGraphHartDefault;
    const QString name = IniFileName();
    if (!FileApribile(name) || QFileInfo(name).size() == 0) {
        QString why;
        if (!ScriviIniDefault(name, &why))
            reportIni(why);
        return;
    }
    QStringList lines;
    QString why;
    if (!readTextFileLines(name, kIniFileKind, lines, &why)) {
        // Far too large, or a line no ini file has: not a file the tool
        // wrote. It stays as it is; the defaults are used.
        reportIni(why);
        return;
    }
    try {
        for (const QString &line : lines) {
            readKey(line, kKeyNpGraph, gNpGraph,
                    [](const QString &l, const QString &k, int32_t &v) { return LeggiLongDaRiga(l, k, v); });
            readKey(line, kKeyTGraph232, gTGraph232,
                    [](const QString &l, const QString &k, int16_t &v) { return LeggiIntDaRiga(l, k, v); });
            readKey(line, kKeyTGraphHart, gTGraphHart,
                    [](const QString &l, const QString &k, int16_t &v) { return LeggiIntDaRiga(l, k, v); });
        }
    } catch (const VbError &) {
        // A number too large for its variable ends the reading; what was
        // read so far stays, the rest keeps its default.
    }
}

bool ScriviIniDefault(const QString &fileName, QString *error)
{
    const QStringList lines{kKeyNpGraph + QString::number(gNpGraph), kKeyTGraph232 + QString::number(gTGraph232),
                            kKeyTGraphHart + QString::number(gTGraphHart)};
    const TextFileResult r = writeTextFileLines(fileName, lines);
    if (error)
        *error = r.error;
    return r.ok;
}
