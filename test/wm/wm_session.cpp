/*
 * Runs a virtual X server and openbox as child processes and answers questions about windows by
 * running the X command line tools and parsing their text. start() takes a free display number,
 * brings up the server, puts the number in DISPLAY and then launches the manager. The query
 * functions inherit that variable, so they reach this display only after start() has set it. Both
 * processes are held in file-level pointers, so a program has one session, and stop() ends
 * whichever of them exists. A query that fails gives an empty result.
 */
#include "wm_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {
QProcess *server = nullptr;
QProcess *manager = nullptr;

// The condition is tested before the clock, so one that already holds returns without sleeping. A
// slow condition can overrun ms by its own duration.
bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Numbers after the equals sign of an xprop line: "X(CARDINAL) = 1, 1, 20, 5" gives 1, 1, 20, 5.
// Parts that are not numbers are dropped, so callers check the count before indexing.
QList<long> cardinals(const QString &text)
{
    QList<long> out;
    const int eq = text.indexOf(u'=');
    if (eq < 0)
        return out;
    for (const QString &part : text.mid(eq + 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const long v = part.trimmed().toLong(&ok, 0);
        if (ok)
            out << v;
    }
    return out;
}
// The server and the window manager end with the test program, also when
// it crashes.
void endWithThisProgram(QProcess &p)
{
    // Runs in the child between fork and exec, so it must be set before start().
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
} // namespace

WmSession &wmSession()
{
    // Created on first use but not started: ok stays false until start() succeeds.
    static WmSession s;
    return s;
}

bool displayRequired() { return qEnvironmentVariableIntValue("NMQZ_REQUIRE_DISPLAY") == 1; }

void WmSession::start()
{
    for (const char *tool : {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            reason = QStringLiteral("%1 is not installed (packages xvfb, openbox, x11-utils, xdotool)").arg(QLatin1String(tool));
            return;
        }
    // Unset or not a number reads as 0, which falls back to 90; displays 90 to 129 are then tried.
    int first = qEnvironmentVariableIntValue("NMQZ_WM_DISPLAY");
    if (first <= 0)
        first = 90;
    for (int n = first; n < first + 40 && !ok; ++n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        auto *x = new QProcess;
        x->setProcessChannelMode(QProcess::MergedChannels);
        endWithThisProgram(*x);
        x->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!x->waitForStarted(3000) ||
            !waitUntil([&] { return QFileInfo::exists(socket) || x->state() != QProcess::Running; }, 5000) ||
            x->state() != QProcess::Running) {
            reason = QStringLiteral("Xvfb did not start on :%1: %2").arg(n).arg(QString::fromLocal8Bit(x->readAll()).trimmed());
            x->kill();
            x->waitForFinished(1000);
            delete x;
            continue;
        }
        server = x;
        display = QStringLiteral(":%1").arg(n);
        ok = true;
    }
    if (!ok)
        return;
    // Set before openbox starts, because child processes copy this program's environment.
    qputenv("DISPLAY", display.toLocal8Bit());
    manager = new QProcess;
    manager->setProcessChannelMode(QProcess::MergedChannels);
    endWithThisProgram(*manager);
    manager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // A running process does not manage windows yet; the root window property appears once the
    // manager has taken over.
    const bool managed = manager->waitForStarted(3000) && waitUntil([] {
        return xTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                   .contains(QStringLiteral("window id")) ||
               manager->state() != QProcess::Running;
    }, 5000) && manager->state() == QProcess::Running;
    if (!managed) {
        // The output is read before stop() deletes the process. stop() also ends the server and
        // clears ok, which was set when the server came up.
        reason = QStringLiteral("openbox did not start on %1: %2").arg(display, QString::fromLocal8Bit(manager->readAll()).trimmed());
        stop();
    }
}

void WmSession::stop()
{
    // The manager goes first, being a client of the server. Nulling each pointer makes a second
    // call harmless.
    for (QProcess **p : {&manager, &server})
        if (*p) {
            (*p)->terminate();
            if (!(*p)->waitForFinished(2000)) {
                (*p)->kill();
                (*p)->waitForFinished(1000);
            }
            delete *p;
            *p = nullptr;
        }
    ok = false;
}

QString xTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Blocks for up to five seconds.
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QRect wmFrame(unsigned long window)
{
    const QString id = QString::number(window);
    const QString info = xTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    // The extents come in the order left, right, top, bottom.
    const QList<long> ext =
        cardinals(xTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (info.isEmpty() || ext.size() != 4)
        return {};
    auto field = [&](const char *name) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
        return re.match(info).captured(1).toInt();
    };
    const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    // A 400x300 client at 100,120 with extents 1, 1, 20, 5 gives a 402x325 frame at 99,100.
    return client.adjusted(-int(ext[0]), -int(ext[2]), int(ext[1]), int(ext[3]));
}

QRect wmWorkArea()
{
    const QList<long> v = cardinals(xTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    // The property holds four numbers per desktop, so more than four is normal.
    if (v.size() < 4)
        return {};
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

QList<unsigned long> wmStacking()
{
    QList<unsigned long> out;
    const QString text = xTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // Matches keep the order of the text, which is the stacking order.
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text); it.hasNext();)
        out << it.next().captured(0).toULong(nullptr, 16);
    return out;
}
