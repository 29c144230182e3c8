/*
 * Sets up and takes down the surroundings of a benchmark that runs the whole program. freshStart()
 * comes before startProgram(), since it resets the run state and sets the folders and report hooks
 * that Main() then runs with; closeProgram() ends the run. The hooks are left installed
 * afterwards, so what they capture has to stay valid.
 */
#include "bench_program.h"

#include "common/app_paths.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_selezione.h"
#include "mainwin/ui/startup.h"
#include "sim/sim_process.h"

#include <QComboBox>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

BusyLoad::~BusyLoad()
{
    // Asks the script to end and waits up to 5 s; if it still runs then, QProcess's own destructor
    // kills it.
    if (load_.state() != QProcess::NotRunning) {
        load_.terminate();
        load_.waitForFinished(5000);
    }
}

bool BusyLoad::start(bool busy)
{
    if (!busy)
        return true;
    // Success means only that bash started, not that the script it was given runs.
    load_.start(QStringLiteral("bash"), {QStringLiteral(NMQZ_BUSY_LOAD)});
    if (!load_.waitForStarted(5000))
        return false;
    QThread::sleep(5); // the load settles before the run
    return true;
}

BenchProgram::~BenchProgram()
{
    resetRunStateForTest();
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
}

void BenchProgram::freshStart(QStringList *events, bool writeIni)
{
    resetRunStateForTest();
    setProgramFolderForTest(dir_.path());
    setSettingsFolderForTest(dir_.path());
    gFileLog = dir_.filePath(QStringLiteral("NMQZ.log"));
    if (writeIni)
        ScriviIniDefault(IniFileName());
    reportHooks().messageLog = [](const QString &) {};
    // The hook keeps the bare pointer, so the list must outlive every event logged through it.
    if (events)
        reportHooks().eventLog = [events](const QString &text, int, const QString &) { *events << text; };
    else
        reportHooks().eventLog = [](const QString &, int, const QString &) {};
}

bool startProgram(bool modem, int port)
{
    StartupDialogHooks &d = startupDialogHooks();
    // Both values are captured by copy because the hook outlives this call. findData() gives -1
    // for a port not in the list, which clears the selection.
    d.selezione = [modem, port](FrmSelezione &s) {
        s.CmbModalita->setCurrentIndex(modem ? 1 : 0);
        s.CmbPorta->setCurrentIndex(s.CmbPorta->findData(port));
        s.CmdConferma_Click();
    };
    d.download = [] { form<FrmDownload>().exec(); };
    activityHooks().endProgram = [] {};
    return Main() && gPortCom == port;
}

void closeProgram()
{
    // Polling stops first, while the window, port and packet layer it may use still exist.
    if (formLoaded<frmMain>()) {
        form<frmMain>().TimerRefresh->stop();
        form<frmMain>().ReleaseRefreshList();
    }
    unloadAllForms();
    ClosePort();
    gPacket.reset();
}

QStringList pacedLineArgs(bool modem, int turnaroundMs)
{
    if (!modem)
        return {QStringLiteral("--baud"), QStringLiteral("57600")};
    return {QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("--turnaround"),
            QString::number(turnaroundMs)};
}

BenchSim::~BenchSim()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool BenchSim::start(const QStringList &args, int port)
{
    path_ = startSimOnPort(process_, args, port);
    return !path_.isEmpty();
}

bool BenchSim::realTime() const { return simRealTime(process_); }

int BenchSim::niceness() const { return simNiceness(process_); }

bool runEventsUntil(const std::function<bool()> &done, int capMs)
{
    QElapsedTimer t;
    t.start();
    // done() is tested before the time, so a condition that already holds succeeds even with capMs
    // 0. With capMs 50 the checks fall near 20, 40 and 60 ms, and the last one gives up.
    while (!done()) {
        if (t.elapsed() > capMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void runEventsFor(int ms)
{
    QEventLoop idle;
    QTimer::singleShot(ms, &idle, &QEventLoop::quit);
    idle.exec();
}
