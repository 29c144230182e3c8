// The digital outputs and warning limits window: masks to boxes and back,
// the enabling rules, and with the main window against the simulated
// positioner the reads, sends, the safety shut-down and the output lamps.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_help.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/startup_fixture.h"
#include "mainwin/ui/ui_state.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/value_stores.h"
#include "test_support.h"

namespace {

// The offline tests put event masks into the stores with SetCfgPar68_69(), let Data2Form() tick
// the boxes and judge the result with ticks() and the enabled states set by SetAbilitazioni(). The
// online tests start the main window on the simulated device and compare the request log, the
// stored masks, the status line and the message boxes. In both, bit b of a mask belongs to box b;
// the device keeps OUT1's mask under code 143 and OUT2's under 144. ticks() turns the boxes back
// into a mask, for OUT1 when ind is 1 and otherwise for OUT2.
uint32_t ticks(FrmDigOutsCfg &w, int ind)
{
    uint32_t m = 0;
    // Boxes in hidden frames are counted too, since their bits have to survive the way from mask
    // to boxes and back.
    for (int b = 0; b < 16; ++b)
        if ((ind == 1 ? w.CckCfg_Param_68 : w.CckCfg_Param_69)(b)->isChecked())
            m |= 1u << b;
    return m;
}

// These tests use the window and its stores alone; no main window is started and no request is
// sent.
class DigOuts : public NmqzTest {};

TEST_F(DigOuts, StoredMasksTickTheBoxesHiddenBitsIncluded)
{
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    // 389 is 256 + 128 + 4 + 1, so boxes 0, 2, 7 and 8; 32769 is boxes 0 and 15. 65535 is a valid
    // mask with all sixteen ticked.
    const struct {
        int32_t stored;
        uint32_t boxes;
    } cases[] = {{389, 389}, {32769, 32769}, {65535, 65535}, {0, 0}};
    for (const auto &c : cases) {
        for (int16_t ind = 1; ind <= 2; ++ind) {
            SetCfgPar68_69(ind, c.stored);
            w.Data2Form(ind);
            EXPECT_EQ(ticks(w, ind), c.boxes) << c.stored << " OUT" << ind;
        }
    }
    // Never received (65536): nothing ticked.
    InitCfgPar68_69();
    // The marker is one above the largest 16-bit mask, so it cannot be confused with 65535, which
    // ticks every box.
    w.Data2Form(1);
    EXPECT_EQ(ticks(w, 1), 0u);
    // Bits 15 and 7 (OUT2) sit in frames the user never sees.
    EXPECT_TRUE(w.Frame1->isHidden());
    // isHidden() tells the widget's own state, whereas isVisible() would be false for each box as
    // long as the window is not shown.
    EXPECT_TRUE(w.CckCfg_Param_69(7)->isHidden());
}

TEST_F(DigOuts, EnablingRulesByLevelModeAndFamily)
{
    struct Case {
        const char *version;
        int16_t level, mode;
        // The mask put into OUT1 before the rules run; ticked events lock others out.
        uint32_t out1;
        // expected: send, limits, bit0, bits 1/2/4, bit5, bit6, SSD enabled, SSD shown, OUT1 bits after
        bool send, limits, b0, b124, b5, b6, ssdOn, ssdShown;
        // OUT1's bits 0 to 8 once the rules have run. On MZ versions bits 7 and 8 are taken out:
        // 0x181 becomes 0x01 and 0x180 becomes 0.
        uint32_t after;
    };
    // Level 0 locks the send, the limits and the boxes checked here. Above it the ticked events
    // exclude each other: mask 5 (bits 0 and 2) locks bit 5, while 32 (bit 5) or 0x80 (bit 7)
    // locks bits 0, 1, 2, 4 and 6. On MZ the removal of bits 7 and 8 comes first, so 0x181 locks
    // only bit 5, because of the remaining bit 0, and 0x180 locks nothing.
    const Case cases[] = {
        {"QZ_2.4.000", 0, 3, 0, false, false, false, false, false, false, false, true, 0},
        {"QZ_2.4.000", 1, 3, 0, true, true, true, true, true, true, false, true, 0},
        {"QZ_2.4.000", 1, 3, 5, true, true, true, true, false, true, false, true, 5},
        {"QZ_2.4.000", 1, 3, 32, true, true, false, false, true, false, false, true, 32},
        {"QZ_2.4.000", 1, 3, 0x80, true, true, false, false, true, false, false, true, 0x80},
        {"QZ_2.4.000", 1, 4, 0, true, true, true, true, true, true, false, true, 0},
        {"QZ_2.4.000", 2, 3, 0, true, true, true, true, true, true, false, true, 0},
        {"QZ_2.4.000", 2, 4, 0, true, true, true, true, true, true, true, true, 0},
        {"QZ_2.2.000", 2, 4, 0, true, true, true, true, true, false, false, false, 0},
        {"MZ_2.4.000", 0, 4, 0x181, false, false, false, false, false, false, false, false, 0x01},
        {"MZ_2.4.000", 2, 4, 0x181, true, true, true, true, false, true, false, false, 0x01},
        {"MZ_2.4.000", 2, 3, 0x180, true, true, true, true, true, true, false, false, 0},
    };
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " level " + std::to_string(c.level) + " mode " + std::to_string(c.mode) +
                     " mask " + std::to_string(c.out1));
        SetDeviceSWVersion(QString::fromLatin1(c.version));
        ReadDeviceSWVersion();
        gDeviceSWVersion.ActType = 1; // single effect: pressure fall-back offered from 2.4 on
        SetCfgPar68_69(1, int32_t(c.out1));
        // OUT2 gets a full mask to show that its events lock nothing on OUT1: with OUT1 at 0, bits
        // 0 and 5 are still both enabled.
        SetCfgPar68_69(2, 0xFFFF);
        w.Data2Form(1);
        w.Data2Form(2);
        // Called last, because it judges by the version and by the boxes ticked above.
        w.SetAbilitazioni(c.mode, c.level);
        auto &o1 = w.CckCfg_Param_68;
        EXPECT_EQ(w.CmdInvia->isEnabled(), c.send);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(w.TCfg_Param_72_74(k)->isEnabled(), c.limits);
        EXPECT_EQ(o1(0)->isEnabled(), c.b0);
        for (int b : {1, 2, 4})
            EXPECT_EQ(o1(b)->isEnabled(), c.b124) << b;
        EXPECT_EQ(o1(5)->isEnabled(), c.b5);
        EXPECT_EQ(o1(6)->isEnabled(), c.b6);
        // Only the 2.2 version hides this box; the MZ version shows it.
        EXPECT_EQ(o1(6)->isHidden(), QString::fromLatin1(c.version) == QLatin1String("QZ_2.2.000"));
        // Enabling the shut-down takes a QZ 2.4 version, level 2 and mode 4 together. Level or
        // mode alone leaves it shown but locked, and the other versions do not show it.
        EXPECT_EQ(w.CkPressureSSD->isEnabled(), c.ssdOn);
        EXPECT_EQ(!w.CkPressureSSD->isHidden(), c.ssdShown);
        EXPECT_EQ(!w.LbPressureSSD->isHidden(), c.ssdShown);
        // 0x1FF keeps bits 0 to 8, the ones the rules may clear.
        EXPECT_EQ(ticks(w, 1) & 0x1FF, c.after);
        EXPECT_EQ(w.FramePosError->isHidden(), QString::fromLatin1(c.version).startsWith(QLatin1String("MZ")));
        // Never disabled: OUT1 bits 3, 7, 8 and every OUT2 box.
        for (int b : {3, 7, 8})
            EXPECT_TRUE(o1(b)->isEnabled()) << b;
        for (int b = 0; b < 16; ++b)
            EXPECT_TRUE(w.CckCfg_Param_69(b)->isEnabled()) << b;
    }
    // A self tune running: as level 0.
    gAttSetupTune = true;
    SetDeviceSWVersion(QStringLiteral("QZ_2.4.000"));
    ReadDeviceSWVersion();
    // Mode 4 with level 2 enables both controls in the table above, so the locks seen here come
    // from gAttSetupTune alone.
    w.SetAbilitazioni(4, 2);
    EXPECT_FALSE(w.CmdInvia->isEnabled());
    EXPECT_FALSE(w.CkPressureSSD->isEnabled());
}

TEST_F(DigOuts, CaptionsByFamilyAndPictures)
{
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    SetCfgPar68_69(1, 389);
    SetCfgPar68_69(2, 10);
    w.Data2Form(1);
    w.Data2Form(2);
    w.TCfg_Param_72_74(1)->setText(QStringLiteral("10.00"));
    w.TCfg_Param_72_74(2)->setText(QStringLiteral("90.00"));
    w.TCfg_Param_72_74(3)->setText(QStringLiteral("2.0"));
    const struct {
        const char *version, *caption, *picture;
        bool frame;
    } cases[] = {{"QZ_2.4.000", "Digital Outputs Configuration", "dig_outs_qz.png", true},
                 {"MZ_2.4.000", "Warning Limits Configuration", "dig_outs_qzm.png", false}};
    // One window instance serves both versions in turn, so the caption and the digital output
    // frame have to follow the version each time and not only when the window is made.
    for (const auto &c : cases) {
        SetDeviceSWVersion(QString::fromLatin1(c.version));
        ReadDeviceSWVersion();
        gDeviceSWVersion.ActType = 1;
        gPasswordLevel = 1;
        w.SetAbilitazioni(3, 1);
        w.show();
        EXPECT_EQ(w.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(!w.FrameDI->isHidden(), c.frame);
        w.adjustSize();
        EXPECT_TRUE(w.grab().save(picturePath(QString::fromLatin1(c.picture))));
        w.hide();
    }
    w.CmdHelp->click();
    frmHelp &h = form<frmHelp>();
    EXPECT_TRUE(h.isVisible());
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Help - Digital Outputs"));
    EXPECT_EQ(frmHelp::ImageFileHelp, QStringLiteral("help\\HelpDigitalOutputs.jpg"));
    h.hide();
}

// With the main window and the simulated positioner (QZ 2.4, In Service).
class DigOutsOnline : public StartupFixture {
protected:
    // Level 1 is enough to tick boxes and send; the shut-down tests pass 2.
    frmMain &start(int16_t level = 1)
    {
        linkSteps = {confirm(1)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        m.TimerRefresh->stop();
        gPasswordLevel = level;
        // Mode 3 is In Service. The level goes to the interface state as well as into
        // gPasswordLevel, so the two agree.
        SetStatoInterfaccia(3, level);
        return m;
    }
    // Every request is listed, whatever its command, so a match proves that nothing else was sent.
    // From command 128 on the first two data bytes are the parameter code, high byte first, so 0,
    // 143 gives 143; the rest get -1.
    std::vector<std::pair<int, int>> seen() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto &r : device->requests)
            out.emplace_back(r.command, r.command >= 128 && r.data.size() >= 2 ? r.data[0] << 8 | r.data[1] : -1);
        return out;
    }
};

TEST_F(DigOutsOnline, InitFormReadsOnlyWhatIsMissing)
{
    ScriptedMsgBox boxes;
    start();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    // 9 is bits 0 and 3, a value that can only reach the boxes by a read.
    device->setLong(144, 0x0009);
    // Marks both masks as not received. OUT1 is then given 3 and one limit field is emptied, which
    // leaves two values to fetch: OUT2's mask under code 144 and the second limit under 135.
    InitCfgPar68_69();
    SetCfgPar68_69(1, 3);
    w.TCfg_Param_72_74(2)->clear();
    device->requests.clear();
    form<frmMain>().CmdDigitalOutputs_Click();
    EXPECT_EQ(seen(), (std::vector<std::pair<int, int>>{{131, 144}, {131, 135}}));
    EXPECT_EQ(GetCfgPar68_69(2), 9);
    EXPECT_EQ(ticks(w, 2), 9u);
    EXPECT_EQ(ticks(w, 1), 3u);
    EXPECT_EQ(w.TCfg_Param_72_74(2)->text(), QStringLiteral("90.00"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Digital Outputs Configuration"));

    // Values from a configuration file: nothing is read.
    InitCfgPar68_69();
    // 1 stands for values taken from a file. Both masks are marked as not received again, yet
    // InitForm() may not ask the device, and the boxes stay empty.
    gStatoConfigurazione = 1;
    device->requests.clear();
    w.InitForm();
    EXPECT_TRUE(device->requests.empty());
    EXPECT_EQ(ticks(w, 1), 0u);
    // Put back because the flag is global.
    gStatoConfigurazione = 0;
}

TEST_F(DigOutsOnline, NotInServiceOnOut1LightsTheLampAfterTheNextStatusPoll)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    m.CmdDigitalOutputs_Click();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    ASSERT_EQ(GetCfgPar68_69(1), 0);
    ASSERT_TRUE(w.CckCfg_Param_68(0)->isEnabled());
    // click() acts like the user: it sets bModificato and runs the locks again, so bit 0 now shuts
    // out bit 5.
    w.CckCfg_Param_68(0)->click();
    EXPECT_TRUE(w.bModificato);
    EXPECT_FALSE(w.CckCfg_Param_68(5)->isEnabled()) << "the interface state ran after the tick";
    device->requests.clear();
    w.CmdInvia->click();
    EXPECT_EQ(device->longValue(143), 1);
    EXPECT_EQ(device->longValue(144), 0);
    // Both masks are written, OUT1 first, although only OUT1 was changed.
    EXPECT_EQ(seen(), (std::vector<std::pair<int, int>>{{130, 143}, {130, 144}}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(gAttInviaDigOuts);

    auto lamp = [&m] { return m.ShDigOut(1)->fillColor(); };
    // A few polls without a change give the starting state, so the later yellow must come from the
    // new service mode.
    for (int i = 0; i < 3; ++i)
        m.RefreshStdVariabili();
    EXPECT_EQ(lamp(), QColor(0, 0, 0)) << "In Service: OUT1 off";
    device->setServiceMode(1);
    device->requests.clear();
    // Not each polling cycle need bring the status, so the loop runs until the lamp turns yellow,
    // six cycles at most.
    for (int i = 0; i < 6 && lamp() != QColor(255, 255, 0); ++i)
        m.RefreshStdVariabili();
    EXPECT_EQ(lamp(), QColor(255, 255, 0));
    // The same mode change leaves OUT2 dark because its mask is 0.
    EXPECT_EQ(m.ShDigOut(2)->fillColor(), QColor(0, 0, 0));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(DigOutsOnline, HiddenBitsAreSentBackAndUnreadMasksAreNot)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    device->setLong(143, 0x8001);
    // Forgetting the masks makes the window read them again, so 0x8001 comes from the device.
    InitCfgPar68_69();
    m.CmdDigitalOutputs_Click();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    EXPECT_TRUE(w.CckCfg_Param_68(15)->isChecked());
    w.CckCfg_Param_68(1)->click();
    w.CmdInvia->click();
    // The click added bit 1, and the hidden bit 15 went out with it: 0x8001 becomes 0x8003. A send
    // built from the visible boxes alone would have cleared it.
    EXPECT_EQ(device->longValue(143), 0x8003);

    // OUT2 never received (its read failed): OUT1 is written, OUT2 is not.
    device->setLong(144, 0x0100);
    InitCfgPar68_69();
    // The last value narrows the fault to code 144, so OUT1 is still read normally.
    device->injectFault({sim::SimFault::NoAnswer, 0, 131, -1, 144});
    m.CmdDigitalOutputs_Click();
    w.CckCfg_Param_68(2)->click();
    device->clearFaults();
    device->requests.clear();
    boxes.clear();
    w.CmdInvia->click();
    EXPECT_EQ(seen(), (std::vector<std::pair<int, int>>{{130, 143}}));
    // With the read failed OUT2's boxes are empty; sending them would have wiped the 0x0100 the
    // device holds.
    EXPECT_EQ(device->longValue(144), 0x0100);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("The OUT2 event mask was not read from the positioner and is not sent."));
    EXPECT_EQ(boxes.calls()[0].style, 48);
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Digital Outputs"));

    // A failed write keeps the window open; a send without a tick writes nothing.
    m.CmdDigitalOutputs_Click();
    w.CckCfg_Param_68(4)->click();
    device->injectFault({sim::SimFault::ResponseCode, 7, 130, -1});
    device->requests.clear();
    w.CmdInvia->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(seen(), (std::vector<std::pair<int, int>>{{130, 143}})) << "OUT2 not written after OUT1 failed";
    device->clearFaults();
    // Opening again refills the boxes from the stored values, so no change is pending and Send
    // just closes the window.
    m.CmdDigitalOutputs_Click();
    device->requests.clear();
    w.CmdInvia->click();
    EXPECT_TRUE(device->requests.empty());
    EXPECT_FALSE(w.isVisible());
}

// A send cut on a silent line or by a lost port, at OUT1's write or at
// OUT2's: the window stays and its status says what the device now holds;
// a lost port is told in one box, a silent line in none.
TEST_F(DigOutsOnline, SendCutPartWaySaysWhichOutputTheDeviceHolds)
{
    const QString loss = QStringLiteral("Communication Lost: port COM1 is gone from the PC (its adapter or cable was removed)");
    const QString atFirst = QStringLiteral("Sending failed: OUT1 not confirmed, OUT2 as before in the device; the "
                                           "stored configuration was not changed");
    const QString atSecond =
        QStringLiteral("Sending failed: OUT1 sent, OUT2 not confirmed; the stored configuration was not changed");
    // Silent leaves the port open but the write unanswered; Lost takes the port itself away.
    enum Line { Silent, Lost };
    const struct {
        Line line;
        int cutAt; // the write that meets the cut: 1 OUT1, 2 OUT2
        QString status;
    } cases[] = {
        {Silent, 1, atFirst},
        {Silent, 2, atSecond},
        {Lost, 1, atFirst},
        {Lost, 2, atSecond},
    };
    frmMain &m = start();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.line == Silent ? "silent line" : "lost port") + ", cut at OUT" +
                     std::to_string(c.cutAt));
        // Made anew for each case, so the boxes counted below belong to this cut alone.
        ScriptedMsgBox boxes;
        device->setLong(143, 0);
        device->setLong(144, 0);
        // Without this the window would keep the masks of the case before instead of reading the
        // zeros just set.
        InitCfgPar68_69();
        m.CmdDigitalOutputs_Click();
        ASSERT_TRUE(w.LbStatus->text().isEmpty());
        w.CckCfg_Param_68(1)->click();
        w.CckCfg_Param_69(2)->click();
        // The ticked boxes as masks: box 1 of OUT1 gives 2, box 2 of OUT2 gives 4.
        const int32_t out1 = 2, out2 = 4;
        const int32_t code = c.cutAt == 1 ? 143 : 144;
        if (c.line == Silent) {
            device->injectFault({sim::SimFault::NoAnswer, 0, 130, -1, code});
        } else if (c.cutAt == 1) {
            // Gone before Send is clicked, so OUT1's write is the first to meet it.
            port->gone = true;
        } else {
            // The adapter is pulled once OUT1's write has been taken.
            device->tick = [this](sim::SimDevice &) { port->gone = true; };
        }
        w.CmdInvia->click();
        // Removed right away, or the repeated send below would lose the port again.
        device->tick = nullptr;
        EXPECT_EQ(w.LbStatus->text().toStdString(), c.status.toStdString());
        EXPECT_TRUE(w.isVisible()) << "the window stays for another try";
        // The status claims that OUT1 was sent, so the device must really hold it.
        if (c.cutAt == 2) {
            EXPECT_EQ(device->longValue(143), out1);
        }
        // (a silent device takes a write before it loses the answer, so
        // an unconfirmed OUT2 may have arrived)
        if (c.line == Lost || c.cutAt == 1) {
            EXPECT_EQ(device->longValue(144), 0) << "OUT2 as before";
        }
        std::vector<std::string> texts;
        for (const MsgBoxCall &b : boxes.calls())
            texts.push_back(b.text.toStdString());
        // The list is compared as a whole, so a second box about the same loss would fail too.
        EXPECT_EQ(texts, c.line == Lost ? std::vector<std::string>{loss.toStdString()} : std::vector<std::string>{});

        // Back on a sound line the send goes through and the window goes.
        device->clearFaults();
        port->gone = false;
        // Clearing gone only brings the port back; it still has to be opened again.
        ApriPorta();
        m.CmdDigitalOutputs_Click();
        EXPECT_TRUE(w.LbStatus->text().isEmpty()) << "the window refilled from the device";
        // The device may already hold these bits, and then the boxes come up ticked. click() would
        // untick them, so setChecked() is used. A box that is already ticked raises no signal, so
        // bModificato is set by hand; without it Send would write nothing.
        w.CckCfg_Param_68(1)->setChecked(true);
        w.CckCfg_Param_69(2)->setChecked(true);
        w.bModificato = true;
        w.CmdInvia->click();
        EXPECT_EQ(device->longValue(143), out1);
        EXPECT_EQ(device->longValue(144), out2);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(DigOutsOnline, AnotherActivityAbortsTheSend)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    m.CmdDigitalOutputs_Click();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    w.CckCfg_Param_68(3)->click();
    device->requests.clear();
    // Another activity starts while OUT1 is being written.
    QTimer::singleShot(0, &w, [] { StartActivity(ActFileDialog); });
    // The timer set above fires once the send lets events run while it waits for OUT1's answer.
    // The other activity therefore starts between the two writes, and OUT2 is never sent.
    w.CmdInvia->click();
    StopActivity(ActFileDialog);
    EXPECT_EQ(seen(), (std::vector<std::pair<int, int>>{{130, 143}}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Digital Outputs Sending aborted"));
    EXPECT_EQ(boxes.calls()[0].style, 48);
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Digital Outputs"));
    // The flag must be cleared on the aborted way out as well, not only after a full send.
    EXPECT_FALSE(gAttInviaDigOuts);
}

TEST_F(DigOutsOnline, SafetyShutDownAsksFirst)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(2);
    m.CmdDigitalOutputs_Click();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    // The window opened in mode 3, where the box is locked; mode 4 with level 2 unlocks it.
    w.SetAbilitazioni(4, 2);
    ASSERT_TRUE(w.CkPressureSSD->isEnabled());
    boxes.answer(vbNo);
    device->requests.clear();
    // The click ticks the box before the question is answered, so a No has to take the tick back
    // and send nothing.
    w.CkPressureSSD->click();
    EXPECT_FALSE(w.CkPressureSSD->isChecked());
    EXPECT_TRUE(device->requests.empty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Switch the Pressure Safety Shut Down ON ?"));
    EXPECT_EQ(boxes.calls()[0].style, 4);
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Digital Outputs"));

    boxes.answer(vbYes);
    w.CkPressureSSD->click();
    EXPECT_TRUE(w.CkPressureSSD->isChecked());
    // Code 201 holds the setting, written as a byte.
    EXPECT_EQ(device->byteValue(201), 1);
    boxes.answer(vbYes);
    w.CkPressureSSD->click();
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Switch the Pressure Safety Shut Down OFF ?"));
    EXPECT_EQ(device->byteValue(201), 0);
}

// A write of the safety shut-down that the device refuses: the box shows
// the device's setting again (read back after the refusal), both ways.
TEST_F(DigOutsOnline, RefusedSafetyShutDownShowsTheDeviceSetting)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(2);
    m.CmdDigitalOutputs_Click();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    w.SetAbilitazioni(4, 2);
    ASSERT_TRUE(w.CkPressureSSD->isEnabled());
    for (const bool deviceOn : {false, true}) {
        SCOPED_TRACE(deviceOn);
        device->setByte(201, deviceOn ? 1 : 0);
        {
            // Blocks the handlers while the box is brought in line with the device; otherwise the
            // change could be taken for the user's and ask its question.
            EventBlock block;
            w.CkPressureSSD->setChecked(deviceOn);
        }
        device->injectFault({sim::SimFault::Refused, 7, 132, 5});
        device->requests.clear();
        boxes.clear();
        boxes.answer(vbYes);
        w.CkPressureSSD->click();
        device->clearFaults();
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ(boxes.calls()[0].text, deviceOn ? QStringLiteral("Switch the Pressure Safety Shut Down OFF ?")
                                                  : QStringLiteral("Switch the Pressure Safety Shut Down ON ?"));
        EXPECT_EQ(device->byteValue(201), deviceOn ? 1 : 0);
        EXPECT_EQ(w.CkPressureSSD->isChecked(), deviceOn) << "the box shows the device's setting";
        // The refused write is followed by one read of the same code, which decides what the box
        // shows.
        const std::vector<std::pair<int, int>> expected = {{132, 201}, {133, 201}};
        EXPECT_EQ(seen(), expected);
    }
    // The read-back sets the box from the device, also when it differs
    // from what the box showed before the click.
    device->setByte(201, 1);
    {
        EventBlock block;
        w.CkPressureSSD->setChecked(false);
    }
    device->injectFault({sim::SimFault::Refused, 7, 132, 5});
    boxes.answer(vbYes);
    w.CkPressureSSD->click();
    device->clearFaults();
    // The click ticked the box and undoing it would leave it empty. It is ticked because the
    // device reported 1.
    EXPECT_TRUE(w.CkPressureSSD->isChecked());
}

TEST_F(DigOutsOnline, LimitFieldOpensTheEntryDialog)
{
    ScriptedMsgBox boxes;
    start();
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    // With the field empty the handler has to fetch the value before it can offer it, which is the
    // single read of code 136 below.
    w.TCfg_Param_72_74(3)->clear();
    device->requests.clear();
    w.TCfg_Param_72_74_MouseUp(3);
    EXPECT_EQ(seen(), (std::vector<std::pair<int, int>>{{133, 136}}));
    FrmSendPar &d = form<FrmSendPar>();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.LbNomePar->text(), QStringLiteral(" Min PI Pressure (bar)"));
    EXPECT_EQ(d.TParGen->text(), QStringLiteral("2.0"));
    // This limit is a byte parameter, read with 133 and written with 132, unlike the masks, which
    // use 131 and 130.
    EXPECT_EQ(d.HARTsetcmd, 132);
    EXPECT_EQ(d.HARTparcmd, 136);
    EXPECT_EQ(d.FatMolt, 10);
    EXPECT_EQ(d.LimSup, 10);
    EXPECT_EQ(d.FormatStr, QStringLiteral("0.0"));
    d.hide();
}

} // namespace
