// How long the program takes from File > Exit to the end of its process:
// the real program, started on an X display with a window manager (the
// display in DISPLAY; run it on a virtual one, Xvfb with openbox), confirms
// the simulated positioner (nmqz-sim on a pseudo-terminal, paced to the
// line's speed) in the link dialog, downloads it and polls it; then the
// user chooses File > Exit (xdotool) at a different moment of the polling
// each round. Reports the time from the key press to the end of the
// process, mean and longest; the argument is the baud rate (57600: the
// direct RS232 link, 1200 with a 30 ms turnaround: the HART modem).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(5000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The first window shown whose title holds name; empty when none shows in
// time.
QString waitForWindow(const QString &name, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QString w =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name});
        if (!w.isEmpty())
            return w.section(QLatin1Char('\n'), 0, 0);
        QThread::msleep(200);
    }
    return QString();
}

void BM_ExitToEndOfProcess(benchmark::State &state)
{
    const int baud = int(state.range(0));
    const bool modem = baud < 9600;
    if (qEnvironmentVariable("DISPLAY").isEmpty()) {
        state.SkipWithError("no DISPLAY: run it on an X display with a window manager");
        return;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString program = QDir(dir).filePath(QStringLiteral("../nmqz"));
    const QString simProgram = QDir(dir).filePath(QStringLiteral("nmqz-sim"));
    QTemporaryDir tmp;
    const QString link = tmp.filePath(QStringLiteral("sim"));
    QDir().mkpath(tmp.filePath(QStringLiteral("FarlinkQZ")));
    QFile conf(tmp.filePath(QStringLiteral("FarlinkQZ/FarlinkQZ.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no settings file");
        return;
    }
    conf.write(
        QStringLiteral("[Ports]\nCOM7=%1\n[Config]\nModCom=%2\nPortCom=7\n").arg(link).arg(modem ? 1 : 0).toUtf8());
    conf.close();

    QProcess sim;
    QStringList simArgs{QStringLiteral("--link"), link, QStringLiteral("--baud"), QString::number(baud)};
    if (modem)
        simArgs << QStringLiteral("--turnaround") << QStringLiteral("30");
    sim.start(simProgram, simArgs);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        state.SkipWithError("nmqz-sim did not start");
        return;
    }

    double total = 0, longest = 0;
    int rounds = 0;
    for (auto _ : state) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        tool.setProcessEnvironment(env);
        tool.setWorkingDirectory(tmp.path());
        tool.start(program, {});
        const QString dialog = waitForWindow(QStringLiteral("Select Communication"), 20000);
        if (dialog.isEmpty()) {
            tool.kill();
            tool.waitForFinished();
            state.SkipWithError("no link dialog");
            break;
        }
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog, QStringLiteral("key"),
                 QStringLiteral("Return")});
        const QString main = waitForWindow(QStringLiteral("Positioner System"), 180000);
        if (main.isEmpty()) {
            tool.kill();
            tool.waitForFinished();
            state.SkipWithError("no main window");
            break;
        }
        // A different moment of the polling cycle each round.
        QThread::msleep(unsigned(3000 + 370 * rounds));
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main, QStringLiteral("key"),
                 QStringLiteral("alt+f")});
        QThread::msleep(500);
        QElapsedTimer t;
        t.start();
        xdotool({QStringLiteral("key"), QStringLiteral("e")});
        const bool ended = tool.waitForFinished(30000);
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (!ended) {
            tool.kill();
            tool.waitForFinished();
            state.SkipWithError("the program did not end within 30 s of File > Exit");
            break;
        }
        state.SetIterationTime(s);
        total += s;
        longest = std::max(longest, s);
        ++rounds;
    }
    sim.terminate();
    sim.waitForFinished(3000);
    if (rounds > 0) {
        state.counters["mean_s"] = total / rounds;
        state.counters["longest_s"] = longest;
    }
}

} // namespace

BENCHMARK(BM_ExitToEndOfProcess)
    ->ArgName("baud")
    ->Arg(57600)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitToEndOfProcess)
    ->ArgName("baud")
    ->Arg(1200)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
