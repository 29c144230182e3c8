// The fail position and 4 mA position dialogs, the miscellaneous values
// and the dynamic-variable assignment, opened from the main window and
// worked against the simulated positioner.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/ui/frm_4ma_position.h"
#include "device/ui/frm_dyn_var.h"
#include "device/ui/frm_fail_position.h"
#include "device/ui/frm_misc_par.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/startup_fixture.h"

#include <QTimer>

namespace {

// The tests open the dialogs through the main window's own handlers, work them, and compare the
// byte writes the simulated device logged with the run state and the labels. The two position
// dialogs are modal, so whileOpen() works them from a timer; the other windows return at once and
// are driven directly. The two positions are linked: the 4 mA choice is 0 for the same as the fail
// position and 1 for the reverse, so a changed fail position also resets code 46. Values a test
// wants the program to start with go into the device before start().
constexpr int kFailCode = 133;   // program parameter 48
constexpr int k4mACode = 46;     // program parameter 92

class DeviceDialogs : public StartupFixture {
protected:
    // Main() connects and downloads the device's values. The refresh timer is stopped afterwards,
    // so no timed poll mixes its requests into the log the tests compare.
    frmMain &start()
    {
        linkSteps = {confirm(1)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        m.TimerRefresh->stop();
        return m;
    }
    // Byte writes (command 132) the device received, as (code, value).
    std::vector<std::pair<int, int>> byteWrites() const
    {
        // Reads and other commands are passed over, so an empty result means no byte was written,
        // not that the line was quiet.
        std::vector<std::pair<int, int>> out;
        for (const auto &r : device->requests)
            if (r.command == 132 && r.data.size() >= 3)
                out.emplace_back(r.data[0] << 8 | r.data[1], r.data[2]);
        return out;
    }
    // Runs the modal dialog opened by open(), working it with step once it
    // is shown; a dialog still open afterwards is cancelled.
    template <class Dlg> void whileOpen(Dlg &dlg, const std::function<void()> &open, const std::function<void()> &step)
    {
        // open() does not return while the dialog runs its own event loop, so step is queued first
        // and fires inside that loop. The closing click is needed when step leaves the dialog
        // open; without it open() would never return and the test would hang.
        QTimer::singleShot(0, &dlg, [&dlg, step] {
            step();
            if (dlg.isVisible())
                dlg.CmdAnnulla->click();
        });
        // Returns only once the dialog is closed, so the caller can check the result right after
        // whileOpen().
        open();
    }
};

TEST_F(DeviceDialogs, FailPositionWritesAndResetsThe4mAPositionOnlyOnAChange)
{
    ScriptedMsgBox boxes;
    // Set before start(), so that the download brings it into g4mAPosition.
    device->setByte(k4mACode, 1); // reverse
    frmMain &m = start();
    ASSERT_EQ(gFailPosition, 0);
    ASSERT_EQ(g4mAPosition, 1);
    frmFailPosition &dlg = form<frmFailPosition>();

    // The same action again: the reverse 4 mA choice stays.
    device->requests.clear();
    whileOpen(dlg, [&] { m.TFailPosition_MouseUp(); }, [&] {
        EXPECT_EQ(dlg.CmbOption->currentIndex(), 0) << "preselected from the device";
        EXPECT_TRUE(dlg.grab().save(picturePath(QStringLiteral("position_fail.png"))));
        dlg.CmdInvia->click();
    });
    // The unchanged fail position is written again all the same; what must not happen is a second
    // write to code 46, which would lose the reverse choice.
    EXPECT_EQ(byteWrites(), (std::vector<std::pair<int, int>>{{kFailCode, 0}}));
    EXPECT_EQ(device->byteValue(k4mACode), 1);

    // A refused write (the device answers an error): nothing more.
    device->injectFault({sim::SimFault::ResponseCode, 7, 132, -1});
    device->requests.clear();
    whileOpen(dlg, [&] { m.TFailPosition_MouseUp(); }, [&] {
        dlg.CmbOption->setCurrentIndex(1);
        dlg.CmdInvia->click();
    });
    device->clearFaults();
    // The device logs a request before the refusal counts, so the attempted 1 is in the list
    // although gFailPosition stays 0.
    EXPECT_EQ(byteWrites(), (std::vector<std::pair<int, int>>{{kFailCode, 1}})) << "no 4 mA write";
    EXPECT_EQ(device->byteValue(k4mACode), 1);
    EXPECT_EQ(gFailPosition, 0);
    EXPECT_FALSE(dlg.isVisible());

    // Open: written, then the 4 mA position is the same again.
    device->requests.clear();
    boxes.clear();
    whileOpen(dlg, [&] { m.TFailPosition_MouseUp(); }, [&] {
        dlg.CmbOption->setCurrentIndex(1);
        dlg.CmdInvia->click();
    });
    // Order matters here: the fail position goes first and code 46 follows only after it was
    // accepted, as the refused case above shows.
    EXPECT_EQ(byteWrites(), (std::vector<std::pair<int, int>>{{kFailCode, 1}, {k4mACode, 0}}));
    EXPECT_EQ(gFailPosition, 1);
    EXPECT_EQ(m.TFailPosition->text(), QStringLiteral("Open"));
    EXPECT_FALSE(dlg.isVisible());

    // No choice: refused, the window stays until cancelled.
    whileOpen(dlg, [&] { m.TFailPosition_MouseUp(); }, [&] {
        // Index -1 is a combo box with nothing selected.
        dlg.CmbOption->setCurrentIndex(-1);
        dlg.CmdInvia->click();
        // This has to be checked inside the step, because whileOpen() cancels a dialog that is
        // still open.
        EXPECT_TRUE(dlg.isVisible());
    });
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Please Select the option Or Press Cancel"));
    EXPECT_EQ(boxes.calls().back().style, 16);
    EXPECT_EQ(boxes.calls().back().title, QString());
}

TEST_F(DeviceDialogs, FourMilliampPositionWarnsOnTheReverseAndWrites)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    ASSERT_EQ(gFailPosition, 0);
    frm4mAPosition &dlg = form<frm4mAPosition>();
    device->requests.clear();
    whileOpen(dlg, [&] { m.T4mAPosition_MouseUp(); }, [&] {
        EXPECT_EQ(dlg.CmbOption->currentIndex(), 0);
        EXPECT_FALSE(dlg.Label1->isHidden());
        dlg.CmbOption->setCurrentIndex(1);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the test emits it to bring up the warning.
        emit dlg.CmbOption->activated(1);
        EXPECT_FALSE(dlg.LbPericoloGrave->isHidden());
        EXPECT_FALSE(dlg.ImagePericoloGrave->isHidden());
        EXPECT_TRUE(dlg.Label1->isHidden());
        EXPECT_TRUE(dlg.grab().save(picturePath(QStringLiteral("position_4ma_reverse.png"))));
        dlg.CmdInvia->click();
    });
    EXPECT_EQ(byteWrites(), (std::vector<std::pair<int, int>>{{k4mACode, 1}}));
    EXPECT_EQ(g4mAPosition, 1);

    device->requests.clear();
    whileOpen(dlg, [&] { m.T4mAPosition_MouseUp(); }, [&] {
        // The preselection now comes from the value written in the first round.
        EXPECT_EQ(dlg.CmbOption->currentIndex(), 1) << "reverse of Close";
        dlg.CmbOption->setCurrentIndex(0);
        emit dlg.CmbOption->activated(0);
        EXPECT_TRUE(dlg.LbPericoloGrave->isHidden());
        dlg.CmdInvia->click();
    });
    EXPECT_EQ(byteWrites(), (std::vector<std::pair<int, int>>{{k4mACode, 0}}));

    // Fail position not known: no warning, nothing written.
    gFailPosition = -1;
    device->requests.clear();
    // The dialog is run directly instead of through the main window's handler. With gFailPosition
    // at -1 there is nothing the 4 mA position could be the reverse of, so even Send with a choice
    // made writes nothing.
    whileOpen(dlg, [&] { dlg.show(); dlg.exec(); }, [&] {
        dlg.CmbOption->setCurrentIndex(1);
        emit dlg.CmbOption->activated(1);
        EXPECT_TRUE(dlg.LbPericoloGrave->isHidden());
        dlg.CmdInvia->click();
    });
    EXPECT_TRUE(byteWrites().empty());
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DeviceDialogs, DynamicVariablesReadAndSent)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    device->requests.clear();
    m.CmdDynVar_Click();
    frmDynVar &w = form<frmDynVar>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("Cfg read ok"));
    const QStringList before = {QStringLiteral("ActPos"), QStringLiteral("ReqPos"), QStringLiteral("Input"),
                                QStringLiteral("PI")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.lbActual(i)->text(), before[i]);
    // The first variable cannot be changed and the second shows its assignment. The third starts
    // without a choice although the device has Input there, so the user has to pick before
    // sending.
    EXPECT_FALSE(w.CmbVar(0)->isEnabled());
    EXPECT_EQ(w.CmbVar(1)->currentText(), QStringLiteral("ReqPos"));
    EXPECT_EQ(w.CmbVar(2)->currentIndex(), -1);

    // Nothing chosen for TV or QV: nothing is sent, and the status says why.
    const struct {
        // Indexes for the third and fourth combo box, -1 for none chosen.
        int tv, qv;
        const char *status;
    } missing[] = {{-1, -1, "Cfg Sent error: select TV and QV"},
                   {2, -1, "Cfg Sent error: select QV"},
                   {-1, 3, "Cfg Sent error: select TV"}};
    for (const auto &c : missing) {
        w.CmbVar(2)->setCurrentIndex(c.tv);
        w.CmbVar(3)->setCurrentIndex(c.qv);
        device->requests.clear();
        w.CmdInvia->click();
        EXPECT_EQ(w.lbStatus->text(), QString::fromLatin1(c.status));
        // The whole log is checked, so the choice is tested before a request of whatever kind goes
        // out.
        EXPECT_TRUE(device->requests.empty());
    }
    EXPECT_EQ(w.lbActual(2)->text(), before[2]);

    // A device that refuses, or does not answer: the status says so. A
    // refused assignment is not taken.
    w.CmbVar(2)->setCurrentIndex(5);
    w.CmbVar(3)->setCurrentIndex(5);
    // Command 51 writes the assignment. Response code 2 is what the status has to turn into the
    // words Invalid Selection.
    device->injectFault({sim::SimFault::Refused, 2, 51, -1});
    w.CmdInvia->click();
    device->clearFaults();
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("Cfg Sent error: Invalid Selection"));
    // The device still holds its first assignment, so the refused 5 and 5 left no trace.
    EXPECT_EQ(device->dynVarAssignment, (std::array<uint8_t, 4>{0, 1, 2, 3}));
    device->injectFault({sim::SimFault::NoAnswer, 0, 51, -1});
    w.CmdInvia->click();
    device->clearFaults();
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("Cfg Sent error: no answer"));

    w.CmbVar(2)->setCurrentIndex(4); // PA
    w.CmbVar(3)->setCurrentIndex(6); // TE
    device->requests.clear();
    w.CmdInvia->click();
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("Cfg Sent ok"));
    ASSERT_FALSE(device->requests.empty());
    EXPECT_EQ(device->requests.back().command, 51);
    // All four assignments go out in one request: the first two as they were, then the chosen
    // combo indexes 4 and 6 as the codes.
    EXPECT_EQ(device->requests.back().data, (std::vector<uint8_t>{0, 1, 4, 6}));
    // The labels show what was last read from the device, not what was last sent, so a good send
    // alone does not move them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.lbActual(i)->text(), before[i]) << "unchanged until Refresh";

    w.CmdRefresh->click();
    EXPECT_EQ(w.lbActual(2)->text(), QStringLiteral("PA"));
    EXPECT_EQ(w.lbActual(3)->text(), QStringLiteral("TE"));
    w.adjustSize();
    EXPECT_TRUE(w.grab().save(picturePath(QStringLiteral("dyn_var.png"))));

    // Exit hides; showing again sends nothing.
    w.CmdAnnulla->click();
    EXPECT_FALSE(w.isVisible());
    device->requests.clear();
    m.CmdDynVar_Click();
    // The first opening read the assignment; this one shows the window as it was, and only Refresh
    // asks the device again.
    EXPECT_TRUE(device->requests.empty());
    EXPECT_EQ(w.CmbVar(2)->currentText(), QStringLiteral("PA"));

    // A failed read keeps the names shown.
    device->injectFault({sim::SimFault::NoAnswer, 0, 50, -1});
    // Command 50 is the read. When it fails the status changes, but the labels keep the last good
    // answer instead of going blank.
    w.CmdRefresh->click();
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("Cfg read error"));
    EXPECT_EQ(w.lbActual(2)->text(), QStringLiteral("PA"));
}

TEST_F(DeviceDialogs, MiscellaneousValuesStayWhenClosed)
{
    // The main window itself is not used; the call is here for the download that fills the fields.
    start();
    FrmMiscPar &w = form<FrmMiscPar>();
    EXPECT_EQ(w.TotMiscPar(), 1);
    EXPECT_EQ(w.TCfg_Param(1001)->text(), QStringLiteral("0")) << "decoded in the download";
    w.CkShowInReport(1000)->setChecked(true);
    w.show();
    // Closing only hides the window. The instance stays loaded, and with it the tick and the
    // decoded value, which a newly made window would not have.
    w.close();
    EXPECT_TRUE(formLoaded<FrmMiscPar>());
    EXPECT_TRUE(w.CkShowInReport(1000)->isChecked());
    EXPECT_EQ(w.TCfg_Param(1001)->text(), QStringLiteral("0"));
}

} // namespace
