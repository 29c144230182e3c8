#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "platform/port_library.h"
#include "sim/sim_port_backend.h"
#include "test_support.h"

#include <QFile>
#include <QVariant>
#include <vector>

namespace {

// The item operations of a list control, as ListaPorte uses them.
struct FakePortList {
    struct Item {
        QString text;
        QVariant data;
    };
    std::vector<Item> items;
    int current = -1;
    int refills = 0;
    int count() const { return int(items.size()); }
    void clear() { items.clear(), current = -1, ++refills; }
    void addItem(const QString &t, const QVariant &d) { items.push_back({t, d}); }
    QVariant itemData(int i) const { return i >= 0 && i < count() ? items[size_t(i)].data : QVariant(); }
    QString itemText(int i) const { return i >= 0 && i < count() ? items[size_t(i)].text : QString(); }
    void setCurrentIndex(int i) { current = i; }
    QStringList texts() const
    {
        QStringList l;
        for (const auto &it : items)
            l << it.text;
        return l;
    }
};

struct PortLibraryTest : NmqzTest {
    sim::SimPortBackend *backend = nullptr;
    void SetUp() override
    {
        NmqzTest::SetUp();
        auto b = std::make_unique<sim::SimPortBackend>(std::make_shared<sim::SimDevice>(), std::vector<int>{});
        backend = b.get();
        setPortBackend(std::move(b));
    }
    void TearDown() override
    {
        gPacket.reset();
        setPortBackend(nullptr);
        NmqzTest::TearDown();
    }
};

} // namespace

// The whole length once the frame is there; before that, the fewest bytes
// still to come (what the header announces once it has arrived).
TEST(FrameComplete, RecognisesAWholeAnswer)
{
    using B = std::vector<uint8_t>;
    struct Case {
        const char *name;
        B bytes;
        int expect, missing;
    };
    const std::vector<Case> cases = {
        {"short frame", {0xFF, 0xFF, 0x06, 0x80, 3, 2, 0, 0, 0x87}, 9, 0},
        {"missing checksum", {0xFF, 0xFF, 0x06, 0x80, 3, 2, 0, 0}, 0, 1},
        {"missing data and checksum", {0xFF, 0xFF, 0x06, 0x80, 3, 76, 0}, 0, 76},
        {"long frame", {0xFF, 0xFF, 0x86, 1, 2, 3, 4, 5, 3, 0, 0x80}, 11, 0},
        {"long frame up to its address", {0xFF, 0xFF, 0x86, 1, 2, 3, 4, 5}, 0, 3},
        {"noise first", {0x00, 0x12, 0xFF, 0xFF, 0x06, 0x80, 3, 0, 0x85}, 9, 0},
        {"one preamble only", {0xFF, 0x06, 0x80, 3, 0, 0x85}, 0, 6},
        {"preambles only", {0xFF, 0xFF, 0xFF}, 0, 5},
        {"byte count above 200 ends it", {0xFF, 0xFF, 0x06, 0x80, 3, 201}, 6, 0},
        {"nothing", {}, 0, 7},
        {"extra bytes after the frame", {0xFF, 0xFF, 0x06, 0x80, 3, 0, 0x85, 0, 0}, 7, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(frameCompleteLength(c.bytes.data(), int(c.bytes.size())), c.expect) << c.name;
        EXPECT_EQ(frameBytesMissing(c.bytes.data(), int(c.bytes.size())), c.missing) << c.name;
    }
}

TEST(FrameComplete, CountsTheWholeFramesInARow)
{
    using B = std::vector<uint8_t>;
    const B one{0xFF, 0xFF, 0x06, 0x80, 3, 0, 0x85};
    auto row = [&](int n, const B &tail) {
        B b;
        for (int i = 0; i < n; ++i)
            b.insert(b.end(), one.begin(), one.end());
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case {
        const char *name;
        B bytes;
        int expect;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, 0},
        {"one", row(1, {}), 1},
        {"three", row(3, {}), 3},
        {"two and a part", row(2, {0xFF, 0xFF, 0x06}), 2},
        {"a part only", {0xFF, 0xFF, 0x06, 0x80}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(completeFrames(c.bytes.data(), int(c.bytes.size())), c.expect) << c.name;
    B noisy{0x00, 0x13};
    const B two = row(2, {});
    noisy.insert(noisy.end(), two.begin(), two.end());
    EXPECT_EQ(completeFrames(noisy.data(), int(noisy.size())), 2);
}

TEST_F(PortLibraryTest, ListaPorteWithoutPorts)
{
    FakePortList list;
    ListaPorte(list, -1);
    EXPECT_EQ(list.texts(), QStringList{QStringLiteral("NOPORT")});
    EXPECT_EQ(list.itemData(0).toInt(), -1);
    EXPECT_EQ(list.current, 0);
}

TEST_F(PortLibraryTest, ListaPorteWithPortsKeepsAnUnchangedList)
{
    backend->ports = {5, 1, 3};
    FakePortList list;
    ListaPorte(list, 3);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM5"),
                                         QStringLiteral("NOPORT")}));
    EXPECT_EQ(list.itemData(1).toInt(), 3);
    EXPECT_EQ(list.current, 1);

    // The same ports again: list and the user's selection untouched.
    list.current = 3;
    ListaPorte(list, 3);
    EXPECT_EQ(list.refills, 1);
    EXPECT_EQ(list.current, 3);

    // Another set of the same size is taken over.
    backend->ports = {1, 3, 7};
    ListaPorte(list, 9);
    EXPECT_EQ(list.refills, 2);
    EXPECT_EQ(list.texts()[2], QStringLiteral("COM7"));
    EXPECT_EQ(list.current, 0); // no item for port 9: the first one
}

// The user's port is mapped to a device that is missing now: it stays in
// the list, marked and selected, rather than another port being chosen
// without a word. A number without a mapping is not listed.
TEST_F(PortLibraryTest, ListaPorteKeepsAMappedPortWhoseDeviceIsMissing)
{
    backend->ports = {1, 3};
    appSettings()->setValue(QStringLiteral("Ports/COM7"), tempPath(QStringLiteral("no-such-device")));
    FakePortList list;
    ListaPorte(list, 7);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("COM1"), QStringLiteral("COM3"),
                                         QStringLiteral("COM7 (not found)"), QStringLiteral("NOPORT")}));
    EXPECT_EQ(list.itemData(2).toInt(), 7);
    EXPECT_EQ(list.current, 2);
    ListaPorte(list, 7);
    EXPECT_EQ(list.refills, 1) << "an unchanged list is left alone";

    // The device is there again: plain "COM7".
    backend->ports = {1, 3, 7};
    ListaPorte(list, 7);
    EXPECT_EQ(list.texts()[2], QStringLiteral("COM7"));

    backend->ports = {1};
    ListaPorte(list, 9);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("COM1"), QStringLiteral("NOPORT")}));
}

TEST_F(PortLibraryTest, PortListIsLimitedTo101Ports)
{
    for (int n = 1; n <= 200; ++n)
        backend->ports.push_back(n);
    EXPECT_EQ(PortNumbersPresent().size(), 101u);
}

TEST_F(PortLibraryTest, ApriPortaOpensAndTellsThePacketObject)
{
    ScriptedMsgBox boxes;
    gPacket = std::make_unique<clsPacket>();
    backend->ports = {2};

    gPortCom = 0; // offline: nothing is opened, nothing reported
    ApriPorta();
    EXPECT_EQ(gPortHandle, -1);
    EXPECT_EQ(backend->setups, 0);
    EXPECT_TRUE(boxes.calls().empty());

    gPortCom = 2;
    gModCom = 1;
    ApriPorta();
    EXPECT_EQ(gPortHandle, 0);
    EXPECT_EQ(gPacket->PortHandle(), 0);
    EXPECT_EQ(backend->mode(), PortLinkMode::HartModem);

    backend->setupResult = PortSettingsFailed;
    gModCom = 0;
    ApriPorta();
    EXPECT_EQ(gPortHandle, -1);
    EXPECT_EQ(gPacket->PortHandle(), -1);
    EXPECT_FALSE(backend->isOpen());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Error on port characteristics setting (2)"));
    EXPECT_EQ(boxes.calls()[0].style, 16);

    // An exchange on the closed port never reaches the library.
    ASSERT_TRUE(gPacket->Prepare(0, 0, QString()));
    gPacket->Complete(0, QStringLiteral("0"), false);
    const int before = backend->exchanges;
    gPacket->SendRec(0, QStringLiteral("0"), false);
    EXPECT_EQ(gPacket->GetError(), 11);
    EXPECT_EQ(backend->exchanges, before);
}

namespace {

// A port that does not open, for the cause the test gives.
struct RefusingPort : sim::SimPortBackend {
    using SimPortBackend::SimPortBackend;
    PortOpenFailure cause = PortOpenFailure::None;
    PortOpenFailure openFailure() const override { return cause; }
};

} // namespace

// A port that does not open is said by its cause, as the commands say a
// lost port; the link's quiet tries to open it again (every polling cycle
// on the modem while an adapter is gone) log it once, and again only once
// it has opened in between or its cause changed.
TEST_F(PortLibraryTest, APortThatDoesNotOpenIsSaidByItsCauseAndLoggedOnceWhileRetriedQuietly)
{
    auto b = std::make_unique<RefusingPort>(std::make_shared<sim::SimDevice>(), std::vector<int>{7});
    RefusingPort *port = b.get();
    setPortBackend(std::move(b));
    gPortCom = 7;
    gModCom = 1;
    QStringList log;
    reportHooks().messageLog = [&log](const QString &line) { log << line; };
    const struct {
        PortOpenFailure cause;
        const char *said;
    } cases[] = {
        {PortOpenFailure::Missing, "Port COM7 is gone from the PC (its adapter or cable was removed)"},
        {PortOpenFailure::InUse, "Port COM7 is held by another program"},
        {PortOpenFailure::NoPermission, "No permission to open port COM7"},
        {PortOpenFailure::None, "Error on port characteristics setting (7)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        const QString said = QString::fromLatin1(c.said);
        ScriptedMsgBox boxes;
        log.clear();
        port->setupResult = PortOpenFailed;
        port->cause = c.cause;
        ApriPorta();
        EXPECT_EQ(gPortHandle, -1);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, said);
        EXPECT_EQ(boxes.calls()[0].style, 16);
        for (int i = 0; i < 3; ++i)
            ApriPorta(false);
        EXPECT_EQ(boxes.calls().size(), 1u);
        ASSERT_EQ(log.size(), 1) << qPrintable(log.join(QStringLiteral(" | ")));
        EXPECT_TRUE(log[0].endsWith(said)) << qPrintable(log[0]);

        // Opened in between: the next failure is said again.
        port->setupResult = PortOk;
        ApriPorta(false);
        EXPECT_EQ(gPortHandle, 0);
        port->setupResult = PortOpenFailed;
        ApriPorta(false);
        ApriPorta(false);
        ASSERT_EQ(log.size(), 2);
        EXPECT_TRUE(log[1].endsWith(said)) << qPrintable(log[1]);
    }
}

TEST_F(PortLibraryTest, ArgumentsAreCheckedAndClosingIsIdempotent)
{
    uint8_t tx[4] = {0xFF, 0xFF, 0x02, 0x80};
    uint8_t rx[201];
    int32_t count = 99;
    EXPECT_EQ(ESendReceiveCom(tx, 4, rx, &count, 200), PortNotOpen);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ESendReceiveCom(tx, 4, rx, &count, 201), PortBadArgument);
    EXPECT_EQ(ESendReceiveCom(tx, -1, rx, &count, 200), PortBadArgument);
    EXPECT_EQ(ESetupPort(0), PortBadArgument);
    EXPECT_EQ(ESetupPortHart(256), PortBadArgument);
    EXPECT_EQ(ESetupPort(4), PortUnknown);
    EXPECT_EQ(ClosePort(), 0);
    EXPECT_EQ(ClosePort(), 0);
    int16_t a = 1, b = 2;
    EXPECT_EQ(NoOpTimes(a, b), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(PortLibraryTest, SerialPortNumbersComeFromTheSettings)
{
    setPortBackend(nullptr);
    // A configured path that exists is listed although no system
    // enumeration reports it; one that does not exist is not.
    const QString present = tempPath(QStringLiteral("ttyFAKE0"));
    {
        QFile f(present);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        auto s = appSettings();
        s->setValue(QStringLiteral("Ports/COM200"), present);
        s->setValue(QStringLiteral("Ports/COM201"), tempPath(QStringLiteral("missing")));
        s->setValue(QStringLiteral("Ports/NOTAPORT"), present);
    }
    const std::vector<int> ports = PortNumbersPresent();
    EXPECT_NE(std::find(ports.begin(), ports.end(), 200), ports.end());
    EXPECT_EQ(std::find(ports.begin(), ports.end(), 201), ports.end());
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end()));
    // Every listed port has its path in the settings (numbers given to
    // enumerated ports are kept there).
    for (int n : ports)
        EXPECT_FALSE(portDevicePath(n).isEmpty()) << n;
    EXPECT_EQ(portDevicePath(200), present);

    // A regular file is no serial port: the set-up fails, nothing stays open.
    EXPECT_EQ(ESetupPort(200), PortOpenFailed);
    EXPECT_EQ(ESetupPort(201), PortOpenFailed);
    EXPECT_EQ(ESetupPort(255), PortUnknown);
    uint8_t rx[201];
    int32_t count = 0;
    uint8_t tx[1] = {0};
    EXPECT_EQ(ESendReceiveCom(tx, 1, rx, &count, 200), PortNotOpen);
}

TEST(PseudoTerminal, RecognisedByPath)
{
#ifdef Q_OS_LINUX
    EXPECT_TRUE(isPseudoTerminal(QStringLiteral("/dev/pts/3")));
    EXPECT_FALSE(isPseudoTerminal(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_FALSE(isPseudoTerminal(QStringLiteral("/dev/ttyS0")));
#endif
}
