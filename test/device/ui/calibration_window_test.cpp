// The factory calibration window and the board type dialog against the
// simulated positioner.
#include "device/ui/calib_fixture.h"
#include "device/ui/frm_board_type.h"
#include "device/ui/frm_calibration.h"
#include "params/ui/frm_send_par.h"

#include <QMouseEvent>

namespace {

// (command, code, value); value -1 for a read.
using X = std::tuple<int, int, int>;

// Each test starts the main window through the fixture's start(), opens a window, clicks a button
// or releases the mouse on a field, and compares what the simulated device logged with an expected
// list. The device logs requests one after another, so a test clears the log just before the
// action it wants to judge. Message boxes are answered and recorded by a ScriptedMsgBox made
// before start(), and refusals or silence come from faults injected into the device. The windows
// are single instances fetched with form<T>(), so what one step leaves in them is seen by the
// next.
class CalibrationWindow : public CalibFixture {
protected:
    // Unlike writes() in the fixture, this also lists reads by command 131, so a test can check
    // the order of reads and writes together. The code is two bytes, high byte first: data
    // starting 0, 110 gives 110. A 130 needs six bytes because a four-byte value follows the code,
    // a 132 needs three. Other commands, 133 among them, are left out.
    std::vector<X> exchanges() const
    {
        std::vector<X> out;
        for (const auto &r : device->requests) {
            if (r.command == 131 && r.data.size() >= 2)
                out.emplace_back(131, r.data[0] << 8 | r.data[1], -1);
            else if (r.command == 130 && r.data.size() >= 6)
                out.emplace_back(130, r.data[0] << 8 | r.data[1], sim::getInt32(r.data.data() + 2));
            else if (r.command == 132 && r.data.size() >= 3)
                out.emplace_back(132, r.data[0] << 8 | r.data[1], r.data[2]);
        }
        return out;
    }
    // The fields react to the mouse release, so no press is sent. sendEvent() delivers the event
    // before it returns, which lets the caller check the opened dialog on its next line.
    static void release(QWidget *w)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(CalibrationWindow, EveryButtonSendsItsRequests)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    m.CmdCalibration_Click();
    FrmCalibration &c = form<FrmCalibration>();
    ASSERT_TRUE(c.isVisible());
    ASSERT_TRUE(c.CopyPI3bar->isEnabled());
    // 50 is the position start() gave the valve, so this is the reading both sensor buttons have
    // to copy.
    const int pos = sim::sensorReading(50);
    // The capture buttons write a number to code 110 and then read the captured point back. The
    // sensor and inner loop buttons read first and write that value to another code. The DAC
    // steppers read, write one step and read again, so 100 becomes 99 on minus; at 0 or 4095 the
    // write is left out but the second read still comes.
    const struct {
        const char *name;
        QPushButton *button;
        std::function<void()> setup;
        // The complete exchange in order; an empty list means the click may send none of the
        // commands that exchanges() lists.
        std::vector<X> expected;
    } cases[] = {
        {"4 mA input", c.CopyActTo4mA, {}, {{130, 110, 4112}, {131, 77, -1}}},
        {"20 mA input", c.CopyActTo20mA, {}, {{130, 110, 4128}, {131, 78, -1}}},
        {"PB 0 bar", c.CopyPB0bar, {}, {{130, 110, 4176}, {131, 81, -1}}},
        {"PB 3 bar", c.CopyPB3bar, {}, {{130, 110, 4192}, {131, 82, -1}}},
        {"PI 0 bar", c.CopyPI0bar, {}, {{130, 110, 4208}, {131, 83, -1}}},
        {"PI 3 bar", c.CopyPI3bar, {}, {{130, 110, 4224}, {131, 84, -1}}},
        {"PA 0 bar", c.CopyPA0bar, {}, {{130, 110, 4240}, {131, 85, -1}}},
        {"PA 3 bar", c.CopyPA3bar, {}, {{130, 110, 4256}, {131, 86, -1}}},
        {"sensor min", c.CmdCopyActPosToMin, {}, {{131, 1, -1}, {130, 60, pos}}},
        {"sensor max", c.CmdCopyActPosToMax, {}, {{131, 1, -1}, {130, 61, pos}}},
        {"inner loop DAC", c.CopyIL0bar, {}, {{131, 127, -1}, {130, 87, 1250}}},
        {"4 mA out -", c.Cmd4mAOutDacDec, [&] { device->setLong(147, 100); }, {{131, 147, -1}, {130, 147, 99}, {131, 147, -1}}},
        {"4 mA out +", c.Cmd4mAOutDacInc, [&] { device->setLong(147, 100); }, {{131, 147, -1}, {130, 147, 101}, {131, 147, -1}}},
        {"20 mA out -", c.Cmd20mAOutDacDec, [&] { device->setLong(148, 4000); }, {{131, 148, -1}, {130, 148, 3999}, {131, 148, -1}}},
        {"20 mA out +", c.Cmd20mAOutDacInc, [&] { device->setLong(148, 4000); }, {{131, 148, -1}, {130, 148, 4001}, {131, 148, -1}}},
        {"edge 0 -", c.Cmd4mAOutDacDec, [&] { device->setLong(147, 0); }, {{131, 147, -1}, {131, 147, -1}}},
        {"edge 4095 +", c.Cmd20mAOutDacInc, [&] { device->setLong(148, 4095); }, {{131, 148, -1}, {131, 148, -1}}},
        {"factory default", c.CmdSetFactoryDef, [&] { boxes.answer(vbYes); }, {{130, 110, 12320}}},
        {"factory default, No", c.CmdSetFactoryDef, [&] { boxes.answer(vbNo); }, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        if (k.setup)
            k.setup();
        // Clearing comes after setup and right before the click, so the log holds this click
        // alone. The answer given in setup has to outlive boxes.clear(), otherwise the Yes and No
        // rows could not end differently.
        device->requests.clear();
        boxes.clear();
        k.button->click();
        EXPECT_EQ(exchanges(), k.expected);
        // Only the yes/no question, style 4, may appear. An error box has style 16 and would fail
        // here with its text printed.
        for (const auto &call : boxes.calls())
            EXPECT_EQ(call.style, 4) << call.text.toStdString();
    }
    // The last rows that touched the two output points were the edge rows, so the fields show the
    // ends of the range as read back from the device.
    EXPECT_EQ(c.T4mAOutDac->text(), QStringLiteral("0"));
    EXPECT_EQ(c.T20mAOutDac->text(), QStringLiteral("4095"));
    EXPECT_EQ(c.TMaxSensPos->text(), QString::number(pos)) << "the echo fills the point";
    // The field was filled by the read of code 84, so its match with code 3 shows which reading
    // the device stored on the capture.
    EXPECT_EQ(c.TPI3bar->text(), QString::number(*device->longValue(3))) << "the captured reading";
    // The Yes row wrote this number and the No row after it wrote nothing, so it is still there.
    EXPECT_EQ(*device->longValue(110), 12320);

    // A silent read: the message, nothing written, for both DAC points.
    for (QPushButton *b : {c.Cmd20mAOutDacInc, c.Cmd4mAOutDacDec}) {
        // The fault hits command 131, the first request of a stepper. Without the present value
        // there is nothing to step from, so no 130 may follow.
        device->injectFault({sim::SimFault::NoAnswer, 0, 131, -1});
        device->requests.clear();
        boxes.clear();
        b->click();
        device->clearFaults();
        // Only the command is compared, which leaves open how often the read is tried before the
        // window gives up.
        for (const auto &x : exchanges())
            EXPECT_EQ(std::get<0>(x), 131);
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Error Reading ActualValue"));
        EXPECT_EQ(boxes.calls().back().style, 16);
        EXPECT_EQ(boxes.calls().back().title, QStringLiteral("Error"));
    }
    // The factory store refused.
    device->injectFault({sim::SimFault::ResponseCode, 7, 130, -1});
    boxes.clear();
    boxes.answer(vbYes);
    c.CmdSetFactoryDef->click();
    device->clearFaults();
    // The click raises two boxes: front() is the question answered Yes, back() the error that
    // follows the refused write.
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Error Setting Factory Default"));
    EXPECT_EQ(boxes.calls().front().text, QStringLiteral("Store the present calibration as factory default ?"));
    EXPECT_EQ(boxes.calls().front().title, QStringLiteral("CALIBRATION"));

    EXPECT_TRUE(c.grab().save(picturePath(QStringLiteral("frm_calibration.png"))));
    c.CmdEsc->click();
    EXPECT_FALSE(c.isVisible());
}

TEST_F(CalibrationWindow, EnablingFollowsTheServiceModeAndFieldsOpenTheEntryDialog)
{
    ScriptedMsgBox boxes;
    // Mode 3 is In Service. The capture buttons, the entry fields and the factory store are locked
    // and the warning shows, while Esc and the board type field still work.
    frmMain &m = start(sim::Family::QZM, 3);
    m.CmdCalibration_Click();
    FrmCalibration &c = form<FrmCalibration>();
    EXPECT_FALSE(c.CopyPI3bar->isEnabled());
    EXPECT_FALSE(c.TSerialNr->isEnabled());
    EXPECT_FALSE(c.CmdSetFactoryDef->isEnabled());
    EXPECT_FALSE(c.LbWarningOos->isHidden());
    EXPECT_TRUE(c.CmdEsc->isEnabled());
    EXPECT_FALSE(c.TILDacOffset->isHidden()) << "firmware 2.4 has the DAC offset";
    EXPECT_FALSE(c.TBoardType->isHidden());
    release(c.TBoardType);
    EXPECT_TRUE(form<FrmBoardType>().isVisible()) << "the board type opens In Service too";
    form<FrmBoardType>().CmdCancel->click();

    // A mode decoded while the window is shown re-evaluates it.
    device->setServiceMode(4);
    // The window learns the new mode from the main window's refresh, not from the device directly,
    // so this call has to come between the mode change and the checks.
    m.RefreshAllVariabili();
    EXPECT_TRUE(c.CopyPI3bar->isEnabled());
    EXPECT_TRUE(c.LbWarningOos->isHidden());

    // The limits, caption and code each field must hand to the shared entry dialog. The caption
    // for code 60 is taken from the main window's own label, so both windows have to name that
    // parameter alike.
    const struct {
        QLineEdit *field;
        double lo, hi;
        QString caption;
        int code;
    } fields[] = {
        {c.T20mAAdc, 0, 4095, QStringLiteral("4-20mA ADC 20mA cal point"), 78},
        {c.TPIL0bar, 200, 850, QStringLiteral("INNER LOOP DAC 0 bar cal point"), 87},
        {c.TILDacOffset, 0, 300, QStringLiteral("INNER LOOP DAC Offset"), 203},
        {c.TMinSensPos, 0, 4095, m.LCfg_Param(7)->text(), 60},
        {c.TSerialNr, 1, 16777215, QStringLiteral("Serial Number"), 156},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.code);
        release(f.field);
        FrmSendPar &d = form<FrmSendPar>();
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(d.LimInf, f.lo);
        EXPECT_EQ(d.LimSup, f.hi);
        EXPECT_EQ(d.LbNomePar->text(), f.caption);
        EXPECT_EQ(d.HARTsetcmd, 130);
        EXPECT_EQ(d.HARTparcmd, f.code);
        EXPECT_EQ(d.FatMolt, 1);
        EXPECT_EQ(d.TParGen->text(), f.field->text());
        // All fields use the same dialog instance. Cancelling it here makes the isVisible() check
        // of the next round prove a new opening.
        d.CmdAnnulla_Click();
    }
    // Through the dialog to the device and back.
    release(c.T4mAAdc);
    form<FrmSendPar>().TParGen->setText(QStringLiteral("812"));
    // Cleared once the dialog is open, so the list below holds the send alone: one write and no
    // read by command 131.
    device->requests.clear();
    form<FrmSendPar>().CmdInvia_Click();
    EXPECT_EQ(exchanges(), (std::vector<X>{{130, 77, 812}}));
    EXPECT_EQ(c.T4mAAdc->text(), QStringLiteral("812"));
}

TEST_F(CalibrationWindow, BoardTypeSendsTheChoiceAndKeepsUnknown)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    (void)m;
    FrmBoardType &b = form<FrmBoardType>();
    FrmCalibration &c = form<FrmCalibration>();
    // Neither form has been opened by the test; the choice and the text were already filled while
    // start() ran.
    EXPECT_TRUE(b.Option0->isChecked()) << "downloaded 0";
    EXPECT_EQ(c.TBoardType->text(), QStringLiteral("HW rev. 1"));
    // 4 matches none of the choices, so the window says Unknown, and Send must neither write a
    // value nor close the dialog.
    b.SetBordType(4);
    EXPECT_EQ(c.TBoardType->text(), QStringLiteral("Unknown"));
    b.show();
    device->requests.clear();
    b.CmdSend->click();
    EXPECT_TRUE(exchanges().empty());
    EXPECT_TRUE(b.isVisible());

    // Refused: the dialog stays with the choice.
    b.Option1->setChecked(true);
    // The fault is aimed at command 132, because the board type is a byte parameter, unlike the
    // calibration points written with 130.
    device->injectFault({sim::SimFault::ResponseCode, 7, 132, -1});
    b.CmdSend->click();
    device->clearFaults();
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(b.Option1->isChecked());

    device->requests.clear();
    b.CmdSend->click();
    // The value sent is the index of the option, not the revision in its name: 0 reads as HW rev.
    // 1 and 1 as HW rev. 4.
    EXPECT_EQ(exchanges(), (std::vector<X>{{132, 207, 1}}));
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(c.TBoardType->text(), QStringLiteral("HW rev. 4"));
}

} // namespace
