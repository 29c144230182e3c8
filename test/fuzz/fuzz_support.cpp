#include "fuzz_support.h"

#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "mainwin/run_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fuzz {

namespace {

ScriptedMsgBox *messageBoxes = nullptr;

// In memory where the system offers it (/dev/shm): the targets that read
// files rewrite one for every input, and a disk file system would make
// each rewrite wait for the disk.
QTemporaryDir &runDir()
{
    static QTemporaryDir dir = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (shm.isDir() && shm.isWritable())
            return QTemporaryDir(QStringLiteral("/dev/shm/nmqz-fuzz-XXXXXX"));
        return QTemporaryDir();
    }();
    return dir;
}

} // namespace

QString runFolder() { return runDir().path(); }

void removeRunFolder() { runDir().remove(); }

void usePrivateFolders()
{
    setProgramFolderForTest(runFolder());
    setSettingsFolderForTest(runFolder());
    gFileLog = QDir(runFolder()).filePath(QStringLiteral("NMQZ.log"));
    // Every message box is recorded and answered, never shown.
    static ScriptedMsgBox boxes;
    messageBoxes = &boxes;
}

void endInput()
{
    if (messageBoxes)
        messageBoxes->clear();
    // Reports also go to the log file: keep it from growing over a long run.
    if (QFileInfo(gFileLog).size() > (1 << 20))
        QFile::remove(gFileLog);
}

int &appArgc(int argc)
{
    static int kept = argc;
    return kept;
}

void initCore(int *argc, char ***argv)
{
    // Made once and kept for the whole process (the fuzzer never returns
    // from its loop; the replay program ends with _Exit).
    static QCoreApplication *app = new QCoreApplication(appArgc(*argc), *argv);
    (void)app;
    usePrivateFolders();
}

} // namespace fuzz
