// The nmqz-sim program: it ends on SIGTERM whatever it is doing, and keeps
// a fixed symbolic link to its terminal when asked.
#include "sim/sim_process.h"
#include "test_support.h"

#include <QFileInfo>
#include <QProcess>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A request for command 12 (the HART message, a long answer) in a short
// frame to polling address 0.
std::vector<uint8_t> messageRequest()
{
    std::vector<uint8_t> f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 12, 0};
    f.push_back(uint8_t(0x02 ^ 0x80 ^ 12));
    return f;
}

} // namespace

// Requests pour in and nobody reads the answers: the terminal's buffers
// fill up and the program waits to write. SIGTERM ends it all the same.
TEST_F(NmqzTest, SimulatorEndsOnSigtermWhileItsAnswersAreNotRead)
{
    QProcess sim;
    const QString path = startSimOnPort(sim, {}, 40);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(sim.errorString());
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);

    // Write until the line takes no more: the program has stopped reading,
    // since its answers cannot leave.
    const std::vector<uint8_t> req = messageRequest();
    std::vector<uint8_t> many;
    for (int i = 0; i < 200; ++i)
        many.insert(many.end(), req.begin(), req.end());
    long written = 0;
    for (int refused = 0; refused < 50 && written < 4'000'000;) {
        const ssize_t n = ::write(fd, many.data(), many.size());
        if (n > 0) {
            written += n;
            refused = 0;
        } else {
            ASSERT_EQ(errno, EAGAIN);
            ++refused;
            sim.waitForFinished(20); // a pause that lets the program work
        }
    }
    ASSERT_LT(written, 4'000'000) << "the line never filled up";

    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(10000)) << "SIGTERM ignored";
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
    ::close(fd);
}

// --link keeps a symbolic link to the terminal while the program runs and
// removes it when the program ends; a file that is not a link is refused.
TEST_F(NmqzTest, SimulatorKeepsALinkToItsTerminal)
{
    const QString link = tempPath(QStringLiteral("nmqz-sim-link"));
    QProcess sim;
    const QString path = startSimOnPort(sim, {QStringLiteral("--link"), link}, 40);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(sim.errorString());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), path);

    // A second program takes the link over.
    QProcess second;
    const QString path2 = startSimOnPort(second, {QStringLiteral("--link"), link}, 41);
    ASSERT_FALSE(path2.isEmpty());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), path2);
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), path2) << "the first program left the second one's link";
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo(link).isSymLink());

    QFile plain(link);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QProcess refused;
    refused.start(QStringLiteral(NMQZ_SIM_PROGRAM), {QStringLiteral("--link"), link});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// The valve options: described by --help, a bad value refused with its
// reason before any terminal is opened.
TEST_F(NmqzTest, SimulatorValveOptions)
{
    QProcess help;
    help.start(QStringLiteral(NMQZ_SIM_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(help.readAllStandardError());
    for (const char *option :
         {"--dead-time MS", "--tau MS", "--second-order Z:W", "--travel MIN:MAX", "--friction BAR"})
        EXPECT_TRUE(text.contains(QLatin1String(option))) << option;
    // Every other option too, each on a line of its own with its values.
    for (const char *option : {"--family QZ|QZM", "--version TEXT", "--address N", "--status N", "--link PATH",
                               "--fault KIND", "--events N[:OLDEST]", "--tune-ms MS[:FAST_MS]", "--stuck-valve",
                               "--mode N", "--graph 202|200|151"})
        EXPECT_TRUE(text.contains(QLatin1String("\n") + QLatin1String(option))) << option;
    for (const char *value : {"QZN_1.6.000 H", "PZN_2.4.000 H", "0 to 63", "no-answer"})
        EXPECT_TRUE(text.contains(QLatin1String(value))) << value;

    QProcess refused;
    refused.start(QStringLiteral(NMQZ_SIM_PROGRAM), {QStringLiteral("--second-order"), QStringLiteral("0.45:12"),
                                                     QStringLiteral("--travel"), QStringLiteral("95:60")});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 2);
    EXPECT_TRUE(refused.readAllStandardOutput().isEmpty()) << "no terminal";
    EXPECT_TRUE(QString::fromLocal8Bit(refused.readAllStandardError()).contains(QLatin1String("travel stops must be")));
}

#endif
