#include "common/msg_box_mng.h"
#include "common/util.h"
#include "link/cls_packet.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

using sim::SimFault;
using sim::SimLink;
using Seen = std::vector<std::pair<int, int>>;
using Cmds = std::vector<int>;

namespace {

SimFault silent(int count = -1, int command = -1) { return SimFault{SimFault::NoAnswer, 0, command, count}; }
SimFault response(uint8_t rc, int count = 1, int command = -1)
{
    return SimFault{SimFault::ResponseCode, rc, command, count};
}

class TransactionTest : public NmqzTest {};

// The long address is learnt with command 0 in a short frame, then the
// command goes out in a long frame; the diagnostic fields show the try.
TEST_F(TransactionTest, IdentifiesFirstThenSendsInALongFrame)
{
    SimLink link;
    EXPECT_TRUE(SendCommand(12, 0, QString(), 5));
    EXPECT_EQ(link.commands(), (Cmds{0, 12}));
    EXPECT_EQ(link.device->requests[0].delimiter, 0x02);
    EXPECT_EQ(link.device->requests[1].delimiter, 0x82);
    EXPECT_EQ(link.longAddress, QStringLiteral("2651123456"));
    EXPECT_EQ(link.comando, QStringLiteral("12"));
    EXPECT_EQ(link.responseCode, QStringLiteral("00"));
    EXPECT_EQ(link.errorCode, QStringLiteral("00"));
    EXPECT_FALSE(gCmdInCorso);
    EXPECT_TRUE(link.messages.isEmpty());

    // Known address: no second identification.
    EXPECT_TRUE(SendCommand(13, 0, QString(), 5));
    EXPECT_EQ(link.commands(), (Cmds{0, 12, 13}));
}

// Through the HART modem a silent device gives the port library's time-out:
// five numbered reports, only the last in the event log, the port closed
// and opened again after each, and an identification after each.
TEST_F(TransactionTest, SilentDeviceOnTheModemGivesFiveNumberedTimeouts)
{
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), true);
    link.longAddress = QStringLiteral("2651123456");
    link.device->injectFault(silent());
    const int setups = link.port->setups;
    EXPECT_FALSE(SendCommand(12, 0, QString(), 5));
    ASSERT_EQ(link.messages.size(), 5);
    for (int t = 1; t <= 5; ++t)
        EXPECT_TRUE(link.messages[t - 1].endsWith(QString::number(t) +
                                                  QStringLiteral(") TIMEOUT for CMD 12 (CMDIN = -1 IDOUT = 0)")))
            << link.messages[t - 1].toStdString();
    EXPECT_EQ(link.events, QStringList{QStringLiteral("5) TIMEOUT for CMD 12 (CMDIN = -1 IDOUT = 0)")});
    EXPECT_EQ(link.port->setups - setups, 5);
    EXPECT_TRUE(link.port->isOpen());
    EXPECT_EQ(link.commands(), (Cmds{12, 0, 12, 0, 12, 0, 12, 0, 12, 0}));
    EXPECT_EQ(link.device->requests[1].delimiter, 0x02); // identification in a short frame
}

// On the direct link an empty answer is the library's result 1 (not a
// time-out): reported as a library error, and the port stays as it is.
TEST_F(TransactionTest, SilentDeviceOnTheDirectLinkGivesLibraryErrors)
{
    SimLink link;
    link.longAddress = QStringLiteral("2651123456");
    link.device->injectFault(silent());
    const int setups = link.port->setups;
    EXPECT_FALSE(SendCommand(131, 50, QString(), 5));
    ASSERT_EQ(link.messages.size(), 5);
    EXPECT_TRUE(link.messages[0].endsWith(QStringLiteral("1) DLL Error 1 for CMD 131 (CMDIN = -1 IDOUT = 50)")));
    EXPECT_TRUE(link.messages[4].endsWith(QStringLiteral("5) DLL Error 1 for CMD 131 (CMDIN = -1 IDOUT = 50)")));
    EXPECT_EQ(link.events.size(), 1);
    EXPECT_EQ(link.port->setups, setups);
    EXPECT_EQ(link.commands(), (Cmds{131, 131, 131, 131, 131}));
    EXPECT_EQ(link.errorCode, QStringLiteral("01"));
}

// Without a long address and without a device, only the identification is
// tried; the command itself is never sent.
TEST_F(TransactionTest, NoIdentificationNoCommand)
{
    SimLink link;
    link.device->injectFault(silent());
    EXPECT_FALSE(SendCommand(12, 0, QString(), 5));
    EXPECT_EQ(link.commands(), (Cmds{0, 0, 0, 0, 0}));
    EXPECT_TRUE(link.messages[4].endsWith(QStringLiteral("5) DLL Error 1 for CMD 0 (CMDIN = -1 IDOUT = 0)")));
}

// Device answers: a genuine error gets one try and one event-log line
// without a try number; 136 (the device saw a bad checksum) is retried;
// 8 is a success; a refused start-up mode (code 49) only hides its field.
TEST_F(TransactionTest, DeviceResponseCodes)
{
    {
        SimLink link;
        link.longAddress = QStringLiteral("2651123456");
        link.device->injectFault(response(64));
        EXPECT_FALSE(SendCommand(133, 192, QString(), 5));
        EXPECT_EQ(link.commands(), (Cmds{133}));
        const QString text = QStringLiteral("Field Device Response on CMD 133 (CMDIN = 133 IDOUT = 192)\r\n"
                                            "Error 0x40 = Command Not Implemented");
        EXPECT_EQ(link.events, QStringList{text});
        ASSERT_EQ(link.messages.size(), 1);
        EXPECT_TRUE(link.messages[0].endsWith(text));
    }
    {
        SimLink link;
        link.longAddress = QStringLiteral("2651123456");
        link.device->injectFault(response(136, 2));
        EXPECT_TRUE(SendCommand(12, 0, QString(), 5));
        EXPECT_EQ(link.commands(), (Cmds{12, 12, 12}));
        ASSERT_EQ(link.messages.size(), 2);
        EXPECT_TRUE(link.messages[1].endsWith(QStringLiteral("2) Field Device Response on CMD 12 (CMDIN = 12 IDOUT = 0)\r\n"
                                                             "Error 0x88 = Longitudinal Parity Error (CRC)")));
        EXPECT_TRUE(link.events.isEmpty());
    }
    {
        SimLink link;
        link.longAddress = QStringLiteral("2651123456");
        link.device->injectFault(response(8));
        EXPECT_TRUE(SendCommand(12, 0, QString(), 5));
        EXPECT_TRUE(link.messages.isEmpty());
    }
    {
        SimLink link;
        link.longAddress = QStringLiteral("2651123456");
        link.device->injectFault(response(6));
        EXPECT_FALSE(SendCommand(133, 49, QString(), 5));
        EXPECT_EQ(link.startupModeHidden, 1);
        EXPECT_TRUE(link.messages.isEmpty());
        EXPECT_TRUE(link.events.isEmpty());
    }
}

// Transport faults are retried with their own numbered texts.
TEST_F(TransactionTest, TransportFaultsAreRetried)
{
    struct Case {
        SimFault::Kind kind;
        QString text;
    };
    const Case cases[] = {
        {SimFault::BadChecksum, QStringLiteral("1) INVALID CRC in Rensponse for CMD 13 (CMDIN = 13 IDOUT = 7)")},
        {SimFault::OtherCommand, QStringLiteral("1) INVALID Response for CMD 13 (CMDIN = 14 IDOUT = 7) (5)")},
        {SimFault::CutFrame, QStringLiteral("1) TIMEOUT for CMD 13 (CMDIN = -1 IDOUT = 7)")},
    };
    for (const Case &c : cases) {
        SimLink link;
        link.longAddress = QStringLiteral("2651123456");
        link.device->injectFault(SimFault{c.kind, 0, -1, 1});
        EXPECT_TRUE(SendCommand(13, 7, QString(), 5)) << c.text.toStdString();
        ASSERT_EQ(link.messages.size(), 1) << c.text.toStdString();
        EXPECT_TRUE(link.messages[0].endsWith(c.text)) << link.messages[0].toStdString();
        EXPECT_TRUE(link.events.isEmpty());
    }
}

// A closed port: every try is refused ("Port Error"), and the port is
// opened again once the tries are over.
TEST_F(TransactionTest, ClosedPortIsReopenedAfterTheTries)
{
    SimLink link;
    link.longAddress = QStringLiteral("2651123456");
    ChiudiPorta();
    EXPECT_EQ(gPortHandle, -1);
    EXPECT_FALSE(link.port->isOpen());
    EXPECT_FALSE(SendCommand(12, 0, QString(), 3));
    ASSERT_EQ(link.messages.size(), 3);
    EXPECT_TRUE(link.messages[2].endsWith(QStringLiteral("3) Port Error: port COM1 is not open")))
        << link.messages[2].toStdString();
    EXPECT_TRUE(link.device->requests.empty());
    EXPECT_EQ(gPortHandle, 0);
    EXPECT_TRUE(link.port->isOpen());
    EXPECT_TRUE(SendCommand(12, 0, QString(), 3));
}

// A port whose adapter was pulled during polling: the loss is named once
// when the port cannot be opened again, and every "Port Error" line of the
// polling cycles after it says why, never the bare words.
TEST_F(TransactionTest, PortErrorLinesOfAPulledAdapterSayTheCause)
{
    SimLink link;
    link.longAddress = QStringLiteral("2651123456");
    ASSERT_TRUE(SendCommand(12, 0, QString(), 1));
    link.port->gone = true;
    link.messages.clear();
    for (int cycle = 0; cycle < 4; ++cycle) {
        gRefreshInCorso = true;
        EXPECT_FALSE(EseguiTransazione(3, 0, QString(), 1, 1));
    }
    gRefreshInCorso = false;
    const QString gone = QStringLiteral("port COM1 is gone from the PC (its adapter or cable was removed)");
    int named = 0;
    int portErrors = 0;
    for (const QString &m : link.messages) {
        SCOPED_TRACE(m.toStdString());
        if (m.endsWith(QStringLiteral("Port COM1 is gone from the PC (its adapter or cable was removed)")))
            ++named;
        if (m.contains(QStringLiteral("Port Error"))) {
            ++portErrors;
            EXPECT_TRUE(m.endsWith(QStringLiteral("1) Port Error: ") + gone));
        }
    }
    EXPECT_EQ(named, 1);
    EXPECT_EQ(portErrors, 1) << "the first cycle after the loss; the others are the same line, folded";
}

// A port gone while the polling runs: each cycle's three tries meet it in
// the same words, every 2 s. The first cycle's lines are said; each later
// cycle is counted, and the count is said when 30 s have passed since the
// last line, then counting starts anew. The event log files them as
// errors. The count held is said before anything else: the port back
// (an exchange that works), or another report.
TEST_F(TransactionTest, RepeatedPortErrorsAreFoldedAndFiledAsErrors)
{
    const QString words = QStringLiteral("Port Error: port COM1 is gone from the PC (its adapter or cable was removed)");
    const struct {
        const char *name;
        bool portBack; // else the device refuses the next command
        QString last;  // the last Port Error line
    } cases[] = {
        {"port back", true, words + QStringLiteral(" again, 2 times in 4 s")},
        {"another report", false, words + QStringLiteral(" again, 1 time in 2 s")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t tick = 5000;
        setTickSourceForTest([&tick] { return tick; });
        SimLink link;
        link.longAddress = QStringLiteral("2651123456");
        ASSERT_TRUE(SendCommand(12, 0, QString(), 1));
        link.port->gone = true;
        auto cycle = [&] {
            gRefreshInCorso = true;
            EseguiTransazione(3, 0, QString(), 3, 1);
            gRefreshInCorso = false;
            tick += 2000;
        };
        for (int k = 0; k < 17; ++k) // the loss and 16 cycles after it
            cycle();
        if (c.portBack) {
            // The cycle that finds the port back opens it after its tries;
            // the next one is answered.
            link.port->gone = false;
            cycle();
            cycle();
            EXPECT_EQ(gPortHandle, 0);
        } else {
            ChiudiPorta();
            link.port->gone = false;
            ApriPorta(false);
            ASSERT_EQ(gPortHandle, 0);
            link.device->injectFault(response(64));
            EXPECT_FALSE(SendCommand(133, 192, QString(), 1));
        }
        QStringList portErrors;
        for (const QString &m : link.messages)
            if (m.contains(QStringLiteral("Port Error")))
                portErrors << m.mid(m.indexOf(QStringLiteral("Port Error")) - (m.contains(QStringLiteral(") Port")) ? 3 : 0));
        EXPECT_EQ(portErrors, (QStringList{QStringLiteral("2) ") + words, QStringLiteral("3) ") + words,
                                           words + QStringLiteral(" again, 15 times in 30 s"), c.last}))
            << qPrintable(link.messages.join('\n'));
        QStringList eventErrors;
        for (size_t i = 0; i < link.eventStyles.size(); ++i)
            if (link.events[qsizetype(i)].contains(QStringLiteral("Port Error"))) {
                eventErrors << link.events[qsizetype(i)];
                EXPECT_EQ(link.eventStyles[i], int(vbCritical)) << link.events[qsizetype(i)].toStdString();
            }
        EXPECT_EQ(eventErrors, (QStringList{QStringLiteral("3) ") + words,
                                            words + QStringLiteral(" again, 15 times in 30 s"), c.last}))
            << qPrintable(eventErrors.join('\n'));
        if (!c.portBack)
            EXPECT_TRUE(link.messages.last().endsWith(QStringLiteral("Error 0x40 = Command Not Implemented")))
                << "the count before the refusal";
        setTickSourceForTest(nullptr);
    }
}

// After the last time-out of a user command on the modem link with a
// HART mode other than the default, the user is offered the default mode.
TEST_F(TransactionTest, HartModeQuestionAfterTheLastTimeout)
{
    for (const int answer : {int(vbYes), int(vbNo)}) {
        ScriptedMsgBox box;
        box.answer(answer);
        SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), true);
        gTitolo = QStringLiteral("NM QZ");
        link.longAddress = QStringLiteral("2651123456");
        link.hartModes = QStringList{QStringLiteral("Default"), QStringLiteral("Mode 1"), QStringLiteral("Mode 2")};
        link.hartModeIndex = 2;
        link.device->injectFault(silent());
        EXPECT_FALSE(SendCommand(12, 0, QString(), 2));
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_EQ(box.calls()[0].text,
                  QStringLiteral("Current HART Mode = Mode 2\r\nDo you want to reset to default mode ?"));
        EXPECT_EQ(box.calls()[0].title, QStringLiteral("NM QZ"));
        EXPECT_EQ(link.hartModeIndex, answer == vbYes ? 0 : 2);
    }
    // A refresh exchange never asks, and reports with its own prefix.
    ScriptedMsgBox box;
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), true);
    link.longAddress = QStringLiteral("2651123456");
    link.hartModes = QStringList{QStringLiteral("Default"), QStringLiteral("Mode 1")};
    link.hartModeIndex = 1;
    link.device->injectFault(silent());
    gRefreshInCorso = true;
    EXPECT_FALSE(EseguiTransazione(3, 0, QString(), 2, 1));
    EXPECT_TRUE(box.calls().empty());
    EXPECT_TRUE(link.messageEndsWith(QStringLiteral("2) TIMEOUT for CMD REFR 3 (CMDIN = -1 IDOUT = 0)")));
}

// A user command started while a refresh exchange waits for its turn runs
// first, and the refresh then gives up without sending.
TEST_F(TransactionTest, UserCommandPreemptsAWaitingRefresh)
{
    SimLink link;
    link.longAddress = QStringLiteral("2651123456");
    bool userResult = false;
    QTimer::singleShot(0, [&] { userResult = SendCommand(13, 0, QString(), 5); });
    gRefreshInCorso = true;
    EXPECT_FALSE(EseguiTransazione(3, 0, QString(), 5, 1));
    EXPECT_TRUE(userResult);
    EXPECT_EQ(link.commands(), (Cmds{13}));
    EXPECT_FALSE(gRefreshInCorso);
    EXPECT_FALSE(gCmdInCorso);

    // Without a user command the refresh goes out.
    gRefreshInCorso = true;
    EXPECT_TRUE(EseguiTransazione(3, 0, QString(), 5, 1));
    EXPECT_EQ(link.commands(), (Cmds{13, 3}));
}

// An abort (the command flag cleared while the tries run) ends the
// transaction before its next try.
TEST_F(TransactionTest, AbortEndsBeforeTheNextTry)
{
    SimLink link;
    link.longAddress = QStringLiteral("2651123456");
    link.device->injectFault(silent());
    reportHooks().messageLog = [&](const QString &line) {
        link.messages << line;
        gCmdInCorso = false;
    };
    EXPECT_FALSE(SendCommand(12, 0, QString(), 5));
    EXPECT_EQ(link.commands(), (Cmds{12}));
}

// Offline every transaction ends at once, silently.
TEST_F(TransactionTest, OfflineSendsNothing)
{
    SimLink link;
    gPortCom = 0;
    EXPECT_FALSE(SendCommand(12, 0, QString(), 5));
    EXPECT_FALSE(SendCommand(-1, 0, QString(), 5));
    EXPECT_TRUE(link.device->requests.empty());
    EXPECT_TRUE(link.messages.isEmpty());
}

// The download trace records every command while its switch is on, and no
// file is made while it is off.
TEST_F(TransactionTest, DownloadTraceFollowsItsSwitch)
{
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(folder());
    SimLink link;
    ApriLogDownload();
    SendCommand(12, 0, QString(), 5);
    ChiudiLogDownload();
    EXPECT_FALSE(QFile::exists(QStringLiteral("LogDownload.txt")));

    gLogDownload = true;
    ApriLogDownload();
    SendCommand(130, 50, QStringLiteral(" 12304"), 5);
    ChiudiLogDownload();
    QFile f(QStringLiteral("LogDownload.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("command: 130  parameter: 50  data:  12304\r\n"));
    QDir::setCurrent(cwd);
}

} // namespace
