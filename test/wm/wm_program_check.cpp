// The program itself, as a user starts it on a display with a window
// manager: it confirms the simulated positioner in the link dialog, shows
// its main window, and File > Exit ends the process with the port free,
// so the program started again at once opens the same port.
#include "sim/sim_process.h"
#include "wm_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM) && defined(NMQZ_PROGRAM)

namespace {

class WmProgram : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QProcess sim;
    QString pty;
    bool started = false;

    void SetUp() override
    {
        if (!wmSession().ok) {
            if (displayRequired())
                FAIL() << "no X display with a window manager, and NMQZ_REQUIRE_DISPLAY=1 requires one: "
                       << qPrintable(wmSession().reason);
            GTEST_SKIP() << "skipped: no X display with a window manager: " << qPrintable(wmSession().reason);
        }
        started = true;
        sim.start(QStringLiteral(NMQZ_SIM_PROGRAM), {});
        ASSERT_TRUE(sim.waitForStarted(5000));
        QByteArray line;
        QElapsedTimer t;
        t.start();
        while (!line.contains('\n') && t.elapsed() < 5000) {
            sim.waitForReadyRead(200);
            line += sim.readAllStandardOutput();
        }
        pty = QString::fromLocal8Bit(line).trimmed();
        ASSERT_TRUE(pty.startsWith(QStringLiteral("/dev/"))) << qPrintable(pty);
        // The program's own settings: port 7 is the simulator's terminal,
        // the direct link, preselected in the link dialog.
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("FarlinkQZ"))));
        QFile conf(tmp.filePath(QStringLiteral("FarlinkQZ/FarlinkQZ.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[Ports]\nCOM7=%1\n[Config]\nModCom=0\nPortCom=7\n").arg(pty).toUtf8());
    }
    void TearDown() override
    {
        if (!started)
            return;
        sim.kill();
        sim.waitForFinished(2000);
    }

    void start(QProcess &tool)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        tool.setProcessEnvironment(env);
        tool.setWorkingDirectory(tmp.path());
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(NMQZ_PROGRAM), {});
        ASSERT_TRUE(tool.waitForStarted(5000));
    }

    static QString windowNamed(const QString &name, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString w =
                xTool(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
                    .trimmed();
            if (!w.isEmpty())
                return w.section(QLatin1Char('\n'), 0, 0);
            QThread::msleep(100);
        }
        return QString();
    }

    static void keys(const QString &window, const QStringList &keys)
    {
        QStringList args{QStringLiteral("windowactivate"), QStringLiteral("--sync"), window};
        for (const QString &k : keys)
            args << QStringLiteral("key") << k;
        xTool(QStringLiteral("xdotool"), args);
    }

    // The program's windows on screen (by the process id the windows
    // carry), its menus among them.
    static int windowsShownBy(const QProcess &tool)
    {
        const QString ids = xTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--pid"),
                                                              QString::number(tool.processId())});
        return int(ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    // File > Exit as the user gives it: Alt+F opens the File menu, and once
    // the menu is on screen E chooses Exit. False when the menu does not
    // open within a minute (a busy machine is slow, a hung program never
    // opens it).
    static bool fileExit(const QProcess &tool, const QString &main)
    {
        const int before = windowsShownBy(tool);
        keys(main, {QStringLiteral("alt+f")});
        QElapsedTimer t;
        t.start();
        while (windowsShownBy(tool) <= before) {
            if (t.elapsed() > 60000)
                return false;
            QThread::msleep(50);
        }
        xTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("e")});
        return true;
    }

    // Confirms the preselected port; the main window's id once it shows.
    QString confirmLink()
    {
        // Limits only a hung program reaches, however busy the machine.
        const QString dialog = windowNamed(QStringLiteral("Select Communication"), 120000);
        if (dialog.isEmpty())
            return QString();
        keys(dialog, {QStringLiteral("Return")});
        return windowNamed(QStringLiteral("Positioner System"), 120000);
    }
};

TEST_F(WmProgram, FileExitEndsTheProcessAndTheNextStartOpensThePortAgain)
{
    QProcess first;
    start(first);
    const QString main = confirmLink();
    ASSERT_FALSE(main.isEmpty()) << first.readAll().toStdString();
    QThread::msleep(1500); // the polling runs
    ASSERT_TRUE(fileExit(first, main)) << "the File menu did not open";
    ASSERT_TRUE(first.waitForFinished(60000)) << "the program did not end after File > Exit";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // Started again at once: the port opens (a port still held would bring
    // the link dialog back instead of the main window).
    QProcess second;
    start(second);
    const QString again = confirmLink();
    EXPECT_FALSE(again.isEmpty()) << "the program started again did not reach its main window";
    if (!again.isEmpty()) {
        EXPECT_TRUE(fileExit(second, again)) << "the File menu did not open";
    }
    if (!second.waitForFinished(60000)) {
        second.kill();
        second.waitForFinished(2000);
        ADD_FAILURE() << "the second program did not end after File > Exit";
    }
}

} // namespace

#endif
