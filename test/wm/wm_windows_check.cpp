// The windows as a user sees them under a real window manager (openbox on
// a virtual X server): the program downloads the positioner simulated by
// nmqz-sim on a pseudo-terminal, then opens the main window, the live
// trend, a test window, the recording and curve windows and a set-up
// wizard page. Each window's frame, as the window manager reports it,
// lies on the screen's available area, and a window the main window opened
// stays above it when the main window is clicked.
#include "common/msg_box_mng.h"
#include "common/ui/frm_download.h"
#include "common/ui/frm_msg_box.h"
#include "common/ui/frm_ok.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_tune.h"
#include "device/ui/frm_table.h"
#include "device/ui/wizard_page.h"
#include "graphs/ui/frm_cfg_rec.h"
#include "graphs/ui/frm_graf_fix.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/cls_refresh_ui.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_ch_pwd.h"
#include "mainwin/ui/frm_login.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_selezione.h"
#include "mainwin/ui/startup_fixture.h"
#include "params/password_level.h"
#include "sim/sim_process.h"
#include "valvetests/ui/frm_step_gen.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/test_module.h"
#include "wm_session.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

constexpr int kPort = 44;

class WmWindows : public StartupFixture {
protected:
    QProcess sim;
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
        StartupFixture::SetUp();
        setPortBackend(nullptr); // the real serial port library
        ASSERT_FALSE(startSimOnPort(sim, {}, kPort).isEmpty()) << qPrintable(sim.errorString());
    }
    void TearDown() override
    {
        if (!started)
            return;
        if (formLoaded<frmMain>())
            form<frmMain>().TimerRefresh->stop();
        ChiudiPorta();
        sim.kill();
        sim.waitForFinished(2000);
        StartupFixture::TearDown();
    }

    // Until the condition holds; ms is what it takes on a quiet machine, and
    // a busy one (a parallel build beside the tests) is given ten times as
    // long, at least a minute: a limit only a hung program reaches.
    template <class F> bool waitFor(F condition, int ms)
    {
        const qint64 limit = std::max<qint64>(qint64(ms) * 10, 60000);
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The window's frame once the window manager has framed it and the
    // program has done placing it (the same for a tenth of a second).
    QRect stableFrame(QWidget &w)
    {
        QRect last;
        int same = 0;
        QElapsedTimer t;
        t.start();
        // Five readings alike (200 ms): on a loaded machine the window
        // manager may frame a new window some time after mapping it.
        while (t.elapsed() < 60000 && same < 5) {
            settle(40);
            const QRect f = wmFrame(w.winId());
            same = (!f.isEmpty() && f == last) ? same + 1 : 0;
            last = f;
        }
        return last;
    }

    void expectOnScreen(QWidget &w, const char *name)
    {
        const QRect area = wmWorkArea();
        ASSERT_FALSE(area.isEmpty());
        const QRect f = stableFrame(w);
        ASSERT_FALSE(f.isEmpty()) << name << " is not framed";
        EXPECT_TRUE(area.contains(f)) << name << " frame " << f.x() << "," << f.y() << " " << f.width() << "x"
                                      << f.height() << " outside " << area.width() << "x" << area.height();
    }

    // Closes a window as the user does: its close box (the window
    // manager's close, Alt+F4 in openbox).
    void closeByUser(QWidget &w)
    {
        xTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                          QString::number(w.winId()), QStringLiteral("key"), QStringLiteral("alt+F4")});
        EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }, 3000)) << qPrintable(w.windowTitle());
        settle(100);
    }

    static void shot(const QString &name)
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(picturePath(QStringLiteral("wm_%1.png").arg(name)));
    }

    frmMain &startProgram()
    {
        linkSteps = {confirm(kPort)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        EXPECT_TRUE(waitFor([&] { return m.isVisible() && !wmFrame(m.winId()).isEmpty(); }, 5000));
        // The download's result window.
        if (formLoaded<frmOK>())
            form<frmOK>().hide();
        // Logged in as a service user: every command open.
        gPasswordLevel = 2;
        RefreshInterface();
        return m;
    }

    // The window that the action shows (the last one that was not shown
    // before); null when none shows within waitFor's limit.
    template <class F> QWidget *openedBy(F action)
    {
        QList<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before << w;
        action();
        QWidget *opened = nullptr;
        waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.contains(w) && w->windowType() != Qt::Popup &&
                    w->windowType() != Qt::ToolTip)
                    opened = w;
            return opened != nullptr;
        }, 5000);
        return opened;
    }

    // The window the window manager keeps this one above
    // (WM_TRANSIENT_FOR); 0 when none.
    static unsigned long transientFor(const QWidget &w)
    {
        const QString p = xTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w.winId()),
                                                          QStringLiteral("WM_TRANSIENT_FOR")});
        const qsizetype at = p.indexOf(QStringLiteral("0x"));
        return at < 0 ? 0 : p.mid(at).trimmed().toULong(nullptr, 16);
    }

    static void clickAt(QPoint p)
    {
        xTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                          QStringLiteral("click"), QStringLiteral("1")});
    }

    // Whether the window manager stacks upper above lower.
    static bool stackedAbove(const QWidget &upper, const QWidget &lower)
    {
        const QList<unsigned long> stack = wmStacking();
        const qsizetype u = stack.indexOf(upper.winId()), l = stack.indexOf(lower.winId());
        return u >= 0 && l >= 0 && u > l;
    }

    // The user clicks the window on a point of its frame the box leaves
    // free, and the window manager makes it the active one.
    void clickOn(QWidget &w, const QList<QWidget *> &boxes)
    {
        QList<QRect> covered;
        for (QWidget *box : boxes)
            covered << stableFrame(*box);
        const QPoint p = freePointOf(stableFrame(w), covered);
        ASSERT_FALSE(p.isNull());
        clickAt(p);
        EXPECT_TRUE(waitFor(
            [&] {
                return xTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULong() ==
                       w.winId();
            },
            3000));
        settle(200);
    }

    // A point of the main window's frame that none of the windows covers:
    // on its title bar where possible.
    static QPoint freePointOf(const QRect &main, const QList<QRect> &others)
    {
        for (int y = main.top() + 8; y < main.bottom(); y += 20)
            for (int x = main.left() + 30; x < main.right() - 60; x += 20) {
                const QPoint p(x, y);
                bool covered = false;
                for (const QRect &o : others)
                    covered = covered || o.contains(p);
                if (!covered)
                    return p;
            }
        return {};
    }
};

TEST_F(WmWindows, EveryWindowOpensWithItsWholeFrameOnTheScreen)
{
    ScriptedMsgBox boxes;
    frmMain &m = startProgram();
    expectOnScreen(m, "main window");
    shot(QStringLiteral("main"));

    // The live trend (the Graph menu), a test window (Test > Step
    // Response, as the valve test module opens it), the recording window and the curve window.
    struct Opened {
        const char *name;
        std::function<void()> open;
    } windows[] = {
        {"live_trend", [&] { m.MnuGraph->trigger(); }},
        {"step_response", [] { ApriTest(2); }},
        {"recording", [&] { m.MnuStatusRec->trigger(); }},
        {"curve", [&] { m.CmdTranFuncCurve_Click(); }},
    };
    for (const Opened &o : windows) {
        QWidget *w = openedBy(o.open);
        ASSERT_NE(w, nullptr) << o.name << (boxes.calls().empty() ? "" : qPrintable(boxes.calls().back().text));
        expectOnScreen(*w, o.name);
        shot(QString::fromLatin1(o.name));
        w->hide();
    }

    // Two pages of the set-up wizard: one size, one place.
    FrmSetupIni &first = form<FrmSetupIni>();
    m.CmdCalib_Click(1);
    expectOnScreen(first, "wizard page 1");
    shot(QStringLiteral("wizard_page_1"));
    const QRect firstFrame = stableFrame(first);
    FrmSetupActSize &second = form<FrmSetupActSize>();
    OpenWizardPage(second, &first);
    expectOnScreen(second, "wizard page 2");
    EXPECT_EQ(stableFrame(second), firstFrame);
    shot(QStringLiteral("wizard_page_2"));
    second.hide();
}

// Every dialog and box opens with its whole frame on the screen: the
// first time, again where it was last, made anew at its last place at the
// top of the screen (a window system reports a new window's frame size
// some time before it puts the window inside the frame: a window placed in
// between would have its title bar above the screen), and after another
// program moved it above the screen. Its frame is read often while it
// opens, as a busy program may read it at any moment. The login, the
// change of password, the link dialog, the About window and the boxes.
TEST_F(WmWindows, EveryDialogOpensWithItsWholeFrameOnTheScreen)
{
    ScriptedMsgBox scripted;
    frmMain &m = startProgram();
    const QRect area = wmWorkArea();
    const struct {
        const char *name;
        std::function<void()> open;
        std::function<QWidget &()> window;
        std::function<void()> unload;
    } dialogs[] = {
        {"login", [&] { m.MnuLogin->trigger(); }, []() -> QWidget & { return form<frmLogin>(); },
         [] { unloadForm<frmLogin>(); }},
        {"change_password", [&] { m.MnuCambioPwd->trigger(); }, []() -> QWidget & { return form<frmChPwd>(); },
         [] { unloadForm<frmChPwd>(); }},
        {"link_dialog", [] { form<FrmSelezione>().open(); }, []() -> QWidget & { return form<FrmSelezione>(); },
         [] { unloadForm<FrmSelezione>(); }},
        {"about", [&] { m.MnuInfo->trigger(); }, []() -> QWidget & { return form<frmAbout>(); },
         [] { unloadForm<frmAbout>(); }},
        {"message", [] { form<FrmMsgBox>().ShowMessage(QStringLiteral("Download ok"), vbInformation, QString()); },
         []() -> QWidget & { return form<FrmMsgBox>(); }, [] { unloadForm<FrmMsgBox>(); }},
        {"result",
         [] {
             frmOK &ok = form<frmOK>();
             ok.LblStato->setText(QStringLiteral("Download ok"));
             ok.show();
         },
         []() -> QWidget & { return form<frmOK>(); }, [] { unloadForm<frmOK>(); }},
    };
    for (const auto &d : dialogs) {
        const auto openAndCheck = [&](const char *when) {
            SCOPED_TRACE(std::string(d.name) + " " + when);
            d.open();
            QWidget &w = d.window();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 250) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                (void)w.frameGeometry();
            }
            EXPECT_TRUE(w.isVisible());
            expectOnScreen(w, d.name);
            return &w;
        };
        QWidget *w = openAndCheck("first");
        shot(QString::fromLatin1(d.name));
        // The user puts it at the top of the screen.
        const int titleBar = w->geometry().top() - stableFrame(*w).top();
        xTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(w->winId()),
                                          QString::number(area.left() + 60), QString::number(area.top() + titleBar)});
        ASSERT_TRUE(waitFor([&] { return wmFrame(w->winId()).top() == area.top(); }, 3000)) << d.name;
        settle(200);
        for (int round = 0; round < 4; ++round) {
            w->hide();
            settle(100);
            d.unload();
            w = openAndCheck("made anew");
        }
        // Another program moves it with its title bar above the screen.
        xTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(w->winId()),
                                          QString::number(area.left() + 50), QString::number(area.top())});
        ASSERT_TRUE(waitFor([&] { return wmFrame(w->winId()).top() < area.top(); }, 3000)) << d.name;
        settle(200);
        w->hide();
        settle(100);
        openAndCheck("after moved up");
        d.window().hide();
        settle(100);
    }
}

// A window opens again where it was last: where the program first put it
// (centred on the main window), or where the user moved it; a dialog made
// anew (the step generator) too. The message log opens clear of the main
// window's "NM Log" and "Hart Dbg" buttons, and the position graph whole on
// the screen.
TEST_F(WmWindows, AWindowOpensAgainWhereItWasLast)
{
    ScriptedMsgBox boxes;
    frmMain &m = startProgram();
    const QRect mainFrame = stableFrame(m);

    QWidget *step = openedBy([] { ApriTest(2); });
    ASSERT_NE(step, nullptr);
    const QRect first = stableFrame(*step);
    // Centred on the main window, as far as the screen allows.
    EXPECT_LE(std::abs(first.center().x() - mainFrame.center().x()), 2) << first.center().x();
    closeByUser(*step);
    ASSERT_EQ(openedBy([] { ApriTest(2); }), step);
    EXPECT_EQ(stableFrame(*step), first);
    // Moved by the user: it opens there next time.
    const QRect area = wmWorkArea();
    xTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(step->winId()),
                                      QString::number(area.left() + 10), QString::number(area.top() + 40)});
    ASSERT_TRUE(waitFor([&] { return wmFrame(step->winId()).topLeft() != first.topLeft(); }, 3000));
    const QRect moved = stableFrame(*step);
    closeByUser(*step);
    ASSERT_EQ(openedBy([] { ApriTest(2); }), step);
    EXPECT_EQ(stableFrame(*step), moved);
    // The Tests Log opens at the right edge of the screen, whole.
    QWidget *testsLog = openedBy([&] { MostraLogTest(*step); });
    ASSERT_NE(testsLog, nullptr);
    expectOnScreen(*testsLog, "tests log");
    EXPECT_EQ(stableFrame(*testsLog).right(), area.right());
    testsLog->hide();

    // The step generator, opened twice with another window active each
    // time (the main window, then the step response window moved aside).
    for (int round = 0; round < 2; ++round) {
        QWidget &active = round == 0 ? static_cast<QWidget &>(m) : static_cast<QWidget &>(*step);
        xTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                          QString::number(active.winId())});
        settle(100);
        QWidget *gen = openedBy([&] { form<FrmStepGen>().show(); });
        ASSERT_NE(gen, nullptr);
        expectOnScreen(*gen, "step generator");
        static QRect genFirst;
        if (round == 0)
            genFirst = stableFrame(*gen);
        else
            EXPECT_EQ(stableFrame(*gen), genFirst);
        closeByUser(*gen);
    }
    step->hide();

    // The message log and the HART trace leave the buttons that open them
    // in sight.
    m.CmdShowLog->setVisible(true);
    m.CmdDebugHart->setVisible(true);
    settle(100);
    const QRect buttons = QRect(m.CmdShowLog->mapToGlobal(QPoint(0, 0)), m.CmdShowLog->size())
                              .united(QRect(m.CmdDebugHart->mapToGlobal(QPoint(0, 0)), m.CmdDebugHart->size()));
    for (auto open : {&frmMain::CmdShowLog_Click, &frmMain::CmdDebugHart_Click}) {
        QWidget *log = openedBy([&] { (m.*open)(); });
        ASSERT_NE(log, nullptr);
        expectOnScreen(*log, "log window");
        EXPECT_FALSE(stableFrame(*log).intersects(buttons)) << qPrintable(log->windowTitle());
        shot(QStringLiteral("log_") + log->objectName());
        log->hide();
    }

    // The position graph of the QZM fast capture.
    QWidget *fix = openedBy([] { form<FrmGrafFix>().show(); });
    ASSERT_NE(fix, nullptr);
    expectOnScreen(*fix, "position graph");
    shot(QStringLiteral("position_graph"));
    fix->hide();
}

TEST_F(WmWindows, AWindowTheMainWindowOpenedStaysAboveItWhenTheMainWindowIsClicked)
{
    ScriptedMsgBox boxes;
    frmMain &m = startProgram();
    m.MnuStatusRec->trigger();
    QWidget &rec = form<FrmCfgRec>();
    ASSERT_TRUE(waitFor([&] { return rec.isVisible(); }, 3000));
    const QRect recFrame = stableFrame(rec);
    const QRect mainFrame = stableFrame(m);
    const QPoint click = freePointOf(mainFrame, {recFrame});
    ASSERT_FALSE(click.isNull());

    xTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                                      QStringLiteral("click"), QStringLiteral("1")});
    // The click reached the main window: the window manager made it the
    // active one.
    EXPECT_TRUE(waitFor([&] {
        return xTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULong() == m.winId();
    }, 3000));
    settle(200);
    const QList<unsigned long> stack = wmStacking();
    const qsizetype mainAt = stack.indexOf(m.winId());
    const qsizetype recAt = stack.indexOf(rec.winId());
    ASSERT_GE(mainAt, 0);
    ASSERT_GE(recAt, 0);
    EXPECT_GT(recAt, mainAt) << "the recording window went behind the main window";
    shot(QStringLiteral("recording_above_main"));
}

// A message shown while the user works in a test window stays above that
// window when the user clicks it; a modal window that opens after it (the
// link dialog after a port that could not be opened) takes the message
// over, which stays above it and can still be answered.
TEST_F(WmWindows, ABoxStaysAboveTheWindowTheUserWorksInAndAboveAModalWindowOpenedAfterIt)
{
    ScriptedMsgBox scripted;
    startProgram();
    QWidget *step = openedBy([] { ApriTest(2); });
    ASSERT_NE(step, nullptr);
    xTool(QStringLiteral("xdotool"),
          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(step->winId())});
    settle(200);

    FrmMsgBox &box = form<FrmMsgBox>();
    box.ShowMessage(QStringLiteral("Download ok"), vbInformation, QString());
    ASSERT_FALSE(stableFrame(box).isEmpty());
    EXPECT_EQ(transientFor(box), step->winId());
    clickOn(*step, {&box});
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(stackedAbove(box, *step)) << "the message went behind the test window";
    shot(QStringLiteral("box_above_test_window"));

    QDialog modal;
    modal.setWindowTitle(QStringLiteral("modal window"));
    modal.resize(600, 400);
    modal.setModal(true);
    modal.show();
    ASSERT_FALSE(stableFrame(modal).isEmpty());
    EXPECT_TRUE(waitFor([&] { return transientFor(box) == modal.winId(); }, 3000))
        << "the message is not the modal window's: " << transientFor(box);
    EXPECT_TRUE(waitFor([&] { return stackedAbove(box, modal); }, 3000)) << "the message went behind the modal window";
    shot(QStringLiteral("box_above_modal_window"));
    clickAt(box.CmdOK->mapToGlobal(box.CmdOK->rect().center()));
    EXPECT_TRUE(waitFor([&] { return !box.isVisible(); }, 3000)) << "the message could not be answered";
    modal.hide();
    step->hide();
}

// A test window opened while a self tune runs leaves the tune's page, and
// its ABORT, above it.
TEST_F(WmWindows, ATestWindowOpenedDuringASelfTuneStaysBelowTheTunePage)
{
    ScriptedMsgBox scripted;
    startProgram();
    FrmSetupTune &tune = form<FrmSetupTune>();
    tune.show();
    ASSERT_FALSE(stableFrame(tune).isEmpty());
    gAttSetupTune = true;
    QWidget *signature = openedBy([] { ApriTest(2); });
    ASSERT_NE(signature, nullptr);
    ASSERT_FALSE(stableFrame(*signature).isEmpty());
    EXPECT_TRUE(waitFor([&] { return stackedAbove(tune, *signature); }, 3000))
        << "the test window covers the self tune's page";
    shot(QStringLiteral("tune_page_above_test_window"));
    gAttSetupTune = false;
    signature->hide();
    tune.hide();
}

// The result of a download ("Download ok") shown over the download window
// stays above the window the user worked in when the download started,
// once the download window has gone, also when the user clicks that
// window: a download the user started, and one the polling started by
// itself when the device answered again (the program does not know which
// window the user works in then), also while a message over that window
// was the active one, or while the user clicked the main window during
// the download.
TEST_F(WmWindows, TheResultOfADownloadStaysAboveTheWindowItWasStartedFrom)
{
    ScriptedMsgBox scripted;
    frmMain &m = startProgram();
    QWidget *step = openedBy([] { ApriTest(2); });
    ASSERT_NE(step, nullptr);
    const std::function<DownloadOutcome()> realDownload = downloadWindowHooks().download;
    ASSERT_TRUE(realDownload);
    FrmDownload &download = form<FrmDownload>();
    const auto byTheUser = [&] {
        downloadWindowHooks().download = [&] {
            settle(300);
            form<frmOK>().ShowOver(download, QStringLiteral("Download ok"));
            settle(300);
            return DownloadOutcome{DownloadOutcome::End::Ok, DownloadOutcome::Cause::None, QString()};
        };
        download.exec();
        downloadWindowHooks().download = realDownload;
    };
    // The polling's download, from the event loop as its timer runs it.
    const auto byTheReconnection = [&] {
        bool done = false;
        QTimer::singleShot(0, [&] {
            DownloadAgain();
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }, 30000));
    };
    const struct {
        const char *name;
        bool messageActive;  // a message over the test window is the active window
        bool clickMainDuring; // the user clicks the main window during the download
        bool otherProgram;    // another program has the focus when the download starts
        std::function<void()> download;
    } cases[] = {
        {"started by the user", false, false, false, byTheUser},
        {"started by the reconnection", false, false, false, byTheReconnection},
        {"reconnection with a message active", true, false, false, byTheReconnection},
        {"reconnection, main window clicked", false, true, false, byTheReconnection},
        {"reconnection, another program active", false, false, true, byTheReconnection},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        xTool(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(step->winId())});
        settle(200);
        FrmMsgBox *message = nullptr;
        if (c.messageActive) {
            message = &form<FrmMsgBox>();
            message->ShowMessage(QStringLiteral("Device not answering: Test Aborted"), vbCritical, QString());
            ASSERT_FALSE(stableFrame(*message).isEmpty());
            ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == message; }, 3000));
        }
        QProcess other;
        if (c.otherProgram) {
            // xmessage (x11-utils, which .ci/setup installs) stands for any
            // other program: a window that takes the focus when it opens.
            other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("200x200+1300+700"),
                                                     QStringLiteral("another program")});
            ASSERT_TRUE(other.waitForStarted(-1)) << "xmessage: " << other.errorString().toStdString();
            ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == nullptr; }, 5000));
        }
        QTimer click;
        if (c.clickMainDuring) {
            click.setSingleShot(true);
            QObject::connect(&click, &QTimer::timeout, [&] {
                if (download.isVisible())
                    clickAt(freePointOf(wmFrame(m.winId()), {wmFrame(download.winId()), wmFrame(step->winId())}));
            });
            click.start(200);
        }
        c.download();
        frmOK &ok = form<frmOK>();
        ASSERT_TRUE(ok.isVisible());
        ASSERT_EQ(ok.LblStato->text(), QStringLiteral("Download ok"));
        ASSERT_FALSE(stableFrame(ok).isEmpty());
        EXPECT_TRUE(waitFor([&] { return transientFor(ok) == step->winId(); }, 3000))
            << "the result is not the test window's: " << transientFor(ok);
        if (message) {
            EXPECT_TRUE(message->isVisible());
            EXPECT_EQ(transientFor(*message), step->winId());
        }
        QList<QWidget *> boxes{&ok};
        if (message)
            boxes << message;
        clickOn(*step, boxes);
        EXPECT_TRUE(ok.isVisible());
        EXPECT_TRUE(stackedAbove(ok, *step)) << "the download's result went behind the test window";
        if (message) {
            EXPECT_TRUE(stackedAbove(*message, *step)) << "the message went behind the test window";
        }
        shot(QStringLiteral("download_ok_above_test_window_%1").arg(&c - cases));
        ok.hide();
        if (message)
            message->hide();
        if (c.otherProgram) {
            other.kill();
            other.waitForFinished(3000);
        }
        settle(200);
    }
    step->hide();
}

} // namespace

#endif
