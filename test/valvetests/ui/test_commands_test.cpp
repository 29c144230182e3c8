// The valve tests' device commands against the in-process simulated
// positioner: manual mode and back in service with their questions, the
// set-point, and the command-152 frame sent through the acquisition manager.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "sim/sim_graph.h"
#include "sim/sim_link.h"
#include "test_support.h"
#include "valvetests/ui/test_commands.h"

namespace {

using Bytes = std::vector<uint8_t>;

class TestCommandsTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gTipoGrafico = 2;
        installGrafMng();
        link = std::make_unique<sim::SimLink>();
        // The main window's mode list shows what the device holds, or
        // nothing (-1) when listMode is cleared.
        optionListHooks().getCmbCfgParamValue = [this](int16_t index) -> int16_t {
            if (index != 18 || !listShowsDevice)
                return -1;
            return link->device->serviceMode();
        };
    }
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        link.reset();
        NmqzTest::TearDown();
    }
    // Requests of a command since the mark.
    std::vector<sim::SimRequest> sent(uint8_t cmd, size_t from = 0) const
    {
        std::vector<sim::SimRequest> out;
        for (size_t i = from; i < link->device->requests.size(); ++i)
            if (link->device->requests[i].command == cmd)
                out.push_back(link->device->requests[i]);
        return out;
    }
    std::unique_ptr<sim::SimLink> link;
    bool listShowsDevice = true;
};

TEST_F(TestCommandsTest, ManualModeAskedSwitchedAndOfferedBack)
{
    ScriptedMsgBox boxes;
    link->device->setServiceMode(3);
    // Yes: the device goes to manual mode; afterwards Yes puts it back.
    boxes.answer(vbYes);
    EXPECT_TRUE(ImpostaManuale());
    EXPECT_TRUE(gManualeDaTest);
    EXPECT_EQ(link->device->serviceMode(), 4);
    boxes.answer(vbYes);
    ImpostaInServizio();
    EXPECT_FALSE(gManualeDaTest);
    EXPECT_EQ(link->device->serviceMode(), 3);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("System has to be in Manual Mode, put it?"));
    EXPECT_EQ(boxes.calls()[0].style, 4);
    EXPECT_TRUE(boxes.calls()[0].title.isEmpty());
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(boxes.calls()[1].style, 4);

    // No to the first question: the test does not start, nothing is sent.
    boxes.clear();
    const size_t mark = link->device->requests.size();
    boxes.answer(vbNo);
    EXPECT_FALSE(ImpostaManuale());
    EXPECT_TRUE(sent(132, mark).empty());
    EXPECT_EQ(link->device->serviceMode(), 3);

    // Already in manual mode: no question, and nothing offered afterwards.
    boxes.clear();
    link->device->setServiceMode(4);
    EXPECT_TRUE(ImpostaManuale());
    EXPECT_FALSE(gManualeDaTest);
    ImpostaInServizio();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(link->device->serviceMode(), 4);

    // No to "Put System In Service?": it stays manual and is not offered again.
    link->device->setServiceMode(3);
    boxes.answer(vbYes);
    ASSERT_TRUE(ImpostaManuale());
    boxes.answer(vbNo);
    ImpostaInServizio();
    EXPECT_FALSE(gManualeDaTest);
    EXPECT_EQ(link->device->serviceMode(), 4);
    boxes.clear();
    ImpostaInServizio();
    EXPECT_TRUE(boxes.calls().empty());
}

// Only the test that switched the device to manual mode offers it back in
// service at its end (or an end that names no test); another test window's
// end leaves the device and the mark as they are.
TEST_F(TestCommandsTest, OnlyTheTestThatSwitchedToManualOffersServiceBack)
{
    const struct {
        int32_t switchedBy, endOf;
        bool offered;
    } cases[] = {
        {TestWave, TestWave, true},          {TestWave, TestNone, true},
        {TestWave, TestStepResponse, false}, {TestValveSignature, TestWave, false},
        {TestNone, TestNone, true},          {TestNone, TestValveSignature, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("switched by %1, end of %2").arg(c.switchedBy).arg(c.endOf).toStdString());
        ScriptedMsgBox boxes;
        link->device->setServiceMode(3);
        boxes.answer(vbYes);
        ASSERT_TRUE(ImpostaManuale(c.switchedBy));
        boxes.clear();
        boxes.answer(vbYes);
        ImpostaInServizio(c.endOf);
        EXPECT_EQ(boxes.anyContains(QStringLiteral("Put System In Service?")), c.offered);
        EXPECT_EQ(link->device->serviceMode(), c.offered ? 3 : 4);
        EXPECT_EQ(gManualeDaTest.has_value(), !c.offered);
        gManualeDaTest.reset();
    }
}

TEST_F(TestCommandsTest, ModeListEmptyStillAsksAndFailedWritesAreReported)
{
    ScriptedMsgBox boxes;
    listShowsDevice = false; // offline list: -1
    link->device->setServiceMode(3);
    boxes.answer(vbYes);
    EXPECT_TRUE(ImpostaManuale());
    EXPECT_TRUE(gManualeDaTest);

    // The device stops answering: the write fails and the test is refused.
    link->device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, 132, 100});
    boxes.clear();
    boxes.setDefaultAnswer(vbYes);
    EXPECT_FALSE(ImpostaManuale());
    EXPECT_FALSE(gManualeDaTest);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Impossible put system in manual mode")));

    // Back in service fails: the offer stays.
    gManualeDaTest = 0; // switched for a test, offered back after any
    boxes.clear();
    ImpostaInServizio();
    EXPECT_TRUE(gManualeDaTest);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Impossible put system in service mode")));
}

TEST_F(TestCommandsTest, SetPointIsThePositionTimesHundredHalvesToEven)
{
    struct Case {
        float position;
        int32_t written;
    };
    for (const Case c : {Case{0.125f, 12}, Case{0.375f, 38}, Case{10.0f, 1000}, Case{-5.0f, -500}}) {
        gActPosition = c.position;
        const size_t mark = link->device->requests.size();
        ScriviSetPoint();
        ASSERT_EQ(sent(130, mark).size(), 1u) << c.position;
        EXPECT_EQ(link->device->longValue(129), c.written) << c.position;
    }
}

TEST_F(TestCommandsTest, CommandFrameLayoutAndChecksum)
{
    gPacket->ResetRequestLongAddress();
    ScriptedMsgBox boxes;
    ASSERT_TRUE(SendCommand(130, 129, QStringLiteral("0"), 5)); // identifies the device
    LeggiIndirizzoLungo();
    ASSERT_TRUE(gLongAddrOk);
    const Bytes a(gLongAddr.begin(), gLongAddr.begin() + 5);

    const uint8_t sig[] = {0x00, 0x28};
    ASSERT_TRUE(ComponiComandoTest(kTestCodeValveSignature, sig));
    ASSERT_EQ(gTestFrameLen, 19);
    const Bytes f(gTestFrame.begin(), gTestFrame.begin() + 19);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 6), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82}));
    EXPECT_EQ(f[6], uint8_t(a[0] & 0xBF));
    EXPECT_EQ(Bytes(f.begin() + 7, f.begin() + 11), Bytes(a.begin() + 1, a.end()));
    EXPECT_EQ(f[11], 152);
    EXPECT_EQ(f[12], 3);
    EXPECT_EQ(f[13], 2);
    EXPECT_EQ(f[14], 0x00);
    EXPECT_EQ(f[15], 0x28);
    uint8_t x = 0;
    for (int i = 5; i <= 15; ++i)
        x ^= f[size_t(i)];
    EXPECT_EQ(f[16], x);
    EXPECT_EQ(f[17], 0);
    EXPECT_EQ(f[18], 0);

    // Byte 0 0xE6 is sent as 0xA6; a wave command is 22 bytes long.
    gLongAddr = {0xE6, 1, 2, 3, 4, 5};
    gPacket.reset(); // nothing to read the address from: the stored one is used
    const uint8_t wave[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(ComponiComandoTest(kTestCodeWave, wave));
    EXPECT_EQ(gTestFrameLen, 22);
    EXPECT_EQ(gTestFrame[6], 0xA6);
    EXPECT_EQ(gTestFrame[12], 6);
    // A payload that does not fit the buffer builds nothing.
    const Bytes big(90, 0);
    EXPECT_FALSE(ComponiComandoTest(kTestCodeStep, big));
    EXPECT_EQ(gTestFrameLen, 22);
}

TEST_F(TestCommandsTest, AddressReadAgainAtEachRunAndSimulatorAcknowledges)
{
    ScriptedMsgBox boxes;
    ASSERT_TRUE(SendCommand(130, 129, QStringLiteral("0"), 5));
    // A stale address from an earlier device is replaced at the next run.
    gLongAddr = {0x3F, 9, 9, 9, 9, 9};
    gLongAddrOk = true;
    const uint8_t sig[] = {0x00, 0x28};
    ASSERT_TRUE(InviaComandoTest(kTestCodeValveSignature, sig));
    EXPECT_NE(gLongAddr[1], 9);
    // Not acquiring: sent at once and acknowledged by the simulator.
    auto &cmds = link->device->graph->testCommands;
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds.back(), (Bytes{2, 0x00, 0x28}));
    EXPECT_TRUE(form<FrmGrafMng>().TestCommandOk());

    // The device refuses with a response code: nothing pending, the
    // refusal kept for the run to say.
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 152, 1});
    ASSERT_TRUE(InviaComandoTest(kTestCodeValveSignature, sig));
    EXPECT_TRUE(form<FrmGrafMng>().TestCommandOk());
    EXPECT_EQ(form<FrmGrafMng>().TestCommandRefusal(), 16);
}

} // namespace
