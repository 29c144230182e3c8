// The confirmations whose answer writes to the device, answered after the
// device changed while they were open: nothing is sent and the user is
// told why; asked again while the control that opened the question would
// still be offered, and answered again, the write goes to the device as
// it is now.
#include "device/ui/calib_fixture.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_pressurize_ab.h"
#include "device/ui/frm_remote_events.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_setup_tune.h"
#include "link/cls_packet.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/ui_state.h"
#include "sim/sim_event_log.h"

#include <QLabel>
#include <algorithm>

namespace {

using W = CalibFixture::Write;

const QString kAnswerAgain = QStringLiteral("\r\nAnswer again for the positioner as it is now.");

class AskedAgain : public CalibFixture {
protected:
    // Out Of Service (Manual), as the main window knows it.
    void manual(frmMain &m)
    {
        device->setServiceMode(4);
        m.RefreshAllVariabili();
        ASSERT_EQ(gServiceMode, 4);
    }
    // Commands of the requests other than reads (131, 133): what was sent
    // to change something in the device.
    std::vector<int> changes() const
    {
        std::vector<int> out;
        for (const auto &r : device->requests)
            if (r.command != 131 && r.command != 133 && r.command != 0 && r.command != 3 && r.command != 48)
                out.push_back(r.command);
        return out;
    }
};

// Every confirmation that leads to a device write, with the positioner
// restarting while it is open and coming back in another service mode.
// Where the control that opened the question would no longer be offered
// in the mode just read (back In Service: every calibration, the self
// tune, the position sensor adjustment, the restore and the factory
// default need the positioner Out Of Service), nothing is sent, the user
// is told what changed and that the action is not available, and the
// question is not asked again. Where it still would (another Out Of
// Service mode, or a question that needs no mode), the window ones
// (calibration point, self tune from the set-up wizard, the fixed actions
// from the main window and the wizard) show again with the reason, the
// message-box ones ask again with the reason in front of the question,
// and the second answer writes.
TEST_F(AskedAgain, AskedAgainOnlyWhileTheOpenerIsStillOfferedAfterTheDeviceChanged)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZ, 4);
    enum Kind { CalWindow, ActWindow, Box };
    struct Case {
        const char *name;
        Kind kind;
        std::function<void()> open;
        QString action;        // its words when no longer offered; empty: offered in every mode
        std::vector<W> writes; // after the second answer
        std::vector<int> sent; // commands other than parameter writes and reads
        std::function<void()> after;
    };
    const auto closePressurization = [] {
        ASSERT_TRUE(formLoaded<FrmPressurizeAB>() && form<FrmPressurizeAB>().isVisible());
        form<FrmPressurizeAB>().CmdEsc_Click();
        QCoreApplication::processEvents();
    };
    const Case cases[] = {
        {"calibration point, main window", CalWindow, [&] {
             m.CmbLCLimsCalib->setCurrentIndex(0);
             m.CmdCalib_Click(2);
         }, QStringLiteral("The calibration"), {{130, 110, 4112}}, {130}, {}},
        {"restore, main window", ActWindow, [&] { m.CmdRestore_Click(); },
         QStringLiteral("Restoring the factory settings"), {{130, 110, 12336}}, {130}, {}},
        {"save as default", ActWindow, [] {
             form<FrmAlertAct>().NumAlertAct = 1;
             form<FrmAlertAct>().show();
         }, QString(), {{130, 110, 12304}}, {130}, {}},
        {"position sensor adjustment, main window", ActWindow, [&] { m.CmdPosSensorAdjust_Click(); },
         QStringLiteral("The position sensor adjustment"), {{132, 109, 2}, {130, 128, 0}}, {132, 130},
         closePressurization},
        {"position sensor adjustment, set-up wizard", ActWindow,
         [] { form<FrmSetupPosSens>().CmdPosSensorAdjust_Click(); },
         QStringLiteral("The position sensor adjustment"), {{132, 109, 2}, {130, 128, 0}}, {132, 130},
         closePressurization},
        {"factory default, calibration window", Box, [] { form<FrmCalibration>().CmdSetFactoryDef_Click(); },
         QStringLiteral("Storing the calibration as factory default"), {{130, 110, 12320}}, {130}, {}},
        {"erase the event log", Box, [] { form<FrmRemoteEvents>().CmdEraseEvents_Click(); }, QString(), {}, {213},
         [] {
             form<FrmRemoteEvents>().TimerProc->stop();
             form<FrmRemoteEvents>().hide();
         }},
        {"self tune, set-up wizard", CalWindow, [] {
             FrmSetupTune &t = form<FrmSetupTune>();
             t.OptSetupTune(0)->setChecked(true);
             t.SetFastCalibrationEnabling();
             t.CmdStart_Click();
         }, QStringLiteral("The Self Tune"), {{132, 109, 0}, {130, 110, 8192}}, {132, 130}, [] {
             EXPECT_TRUE(gAttSetupTune);
             form<FrmSetupTune>().CmdAbort_Click();
             EndSetupTune(SelfTuneEnd::fromDevice(-998));
         }},
    };
    // The modes the restarted positioner comes back in.
    const struct Back {
        uint8_t mode;
        QString changed; // what the user is told changed
    } backs[] = {
        {3, QStringLiteral("Nothing was sent: the positioner's service mode changed since the question was asked. It "
                           "is now In Service (service mode 3), not Out Of Service (Manual) (service mode 4).")},
        {1, QStringLiteral("Nothing was sent: the positioner's service mode changed since the question was asked. It "
                           "is now Out Of Service (FIXED PWM) (service mode 1), not Out Of Service (Manual) "
                           "(service mode 4).")},
    };
    SetTuningOk(true);
    for (const Back &back : backs) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", back in mode " + std::to_string(back.mode));
            const bool refused = back.mode == 3 && !c.action.isEmpty();
            const auto restart = [&] {
                restartDevice();
                device->setColdStart(false); // only its service mode tells
                device->setServiceMode(back.mode);
            };
            manual(m);
            RefreshInterface();
            boxes.clear();
            if (c.kind == Box) {
                bool restarted = false;
                boxes.onOpen([&](const MsgBoxCall &) {
                    if (!restarted)
                        restart();
                    restarted = true;
                });
                c.open();
                boxes.onOpen({});
                std::vector<MsgBoxCall> questions;
                for (const MsgBoxCall &b : boxes.calls())
                    if (b.style == vbYesNo)
                        questions.push_back(b);
                if (refused) {
                    EXPECT_EQ(questions.size(), 1u) << "not asked again";
                } else {
                    ASSERT_EQ(questions.size(), 2u);
                    EXPECT_EQ(questions[1].text,
                              back.changed + kAnswerAgain + QStringLiteral("\r\n\r\n") + questions[0].text);
                    EXPECT_EQ(questions[1].title, questions[0].title);
                }
            } else {
                c.open();
                QDialog *window = c.kind == CalWindow ? static_cast<QDialog *>(&form<FrmAlertCal>())
                                                      : static_cast<QDialog *>(&form<FrmAlertAct>());
                auto confirm = [&c] {
                    if (c.kind == CalWindow)
                        form<FrmAlertCal>().CmdCalibration->click();
                    else
                        form<FrmAlertAct>().CmdYes->click();
                };
                ASSERT_TRUE(window->isVisible());
                restart();
                confirm();
                EXPECT_TRUE(changes().empty()) << "nothing sent to the restarted device";
                EXPECT_EQ(reads(109), 1) << "its mode read just before";
                EXPECT_EQ(device->serviceMode(), back.mode);
                EXPECT_FALSE(gAttSetupTune);
                EXPECT_FALSE(gAttPressurizeAB);
                if (refused) {
                    QCoreApplication::processEvents();
                    EXPECT_FALSE((formLoaded<FrmAlertCal>() && form<FrmAlertCal>().isVisible()) ||
                                 (formLoaded<FrmAlertAct>() && form<FrmAlertAct>().isVisible()))
                        << "not asked again";
                    if (std::string(c.name).starts_with("self tune")) {
                        EXPECT_FALSE(form<FrmSetupTune>().CmdStart->isEnabled()) << "the page as the mode allows";
                        EXPECT_FALSE(form<FrmSetupTune>().CmdAbort->isEnabled());
                    }
                } else {
                    ASSERT_TRUE(formLoaded<FrmAlertCal>() || formLoaded<FrmAlertAct>()) << "asked again";
                    window = c.kind == CalWindow ? static_cast<QDialog *>(&form<FrmAlertCal>())
                                                 : static_cast<QDialog *>(&form<FrmAlertAct>());
                    ASSERT_TRUE(window->isVisible()) << "asked again";
                    QLabel *why =
                        c.kind == CalWindow ? form<FrmAlertCal>().LbAskedAgain : form<FrmAlertAct>().LbAskedAgain;
                    EXPECT_EQ(why->text(), back.changed + kAnswerAgain);
                    EXPECT_TRUE(why->isVisibleTo(window));
                    if (std::string(c.name).starts_with("self tune")) {
                        EXPECT_TRUE(form<FrmSetupTune>().CmdStart->isEnabled()) << "still offered";
                        EXPECT_FALSE(form<FrmSetupTune>().CmdAbort->isEnabled());
                        EXPECT_TRUE(window->grab().save(picturePath(QStringLiteral("alert_cal_asked_again.png"))));
                    }
                    device->requests.clear();
                    confirm();
                }
            }
            if (refused) {
                EXPECT_TRUE(writes().empty());
                EXPECT_TRUE(changes().empty());
                EXPECT_TRUE(std::ranges::any_of(boxes.calls(), [&](const MsgBoxCall &b) {
                    return b.text == back.changed + QStringLiteral("\r\n") + c.action +
                                           QStringLiteral(" is not available in this state: it needs the "
                                                          "positioner Out Of Service.");
                })) << "told why, in a box";
                // A window left open would answer for the next row.
                if (formLoaded<FrmAlertCal>())
                    form<FrmAlertCal>().CmdCancel_Click();
                if (formLoaded<FrmAlertAct>())
                    form<FrmAlertAct>().CmdNo_Click();
                QCoreApplication::processEvents();
                continue;
            }
            EXPECT_EQ(writes(), c.writes);
            EXPECT_EQ(changes(), c.sent);
            EXPECT_TRUE(boxes.anyContains(QStringLiteral("Nothing was sent")) || c.kind != Box);
            if (c.after)
                c.after();
        }
    }
}

// What counts as a changed device, on the restore question asked Out Of
// Service (Manual): a restart whose cold start a poll saw (back in the
// same mode), a poll left unanswered, another positioner on the link, and
// a device silent at the answer (told, not asked again). Unchanged, the
// write goes out at the first answer.
TEST_F(AskedAgain, WhatCountsAsAChangedDevice)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZ, 4);
    const QString restarted = QStringLiteral("Nothing was sent: the positioner restarted since the question was asked.");
    const QString silent =
        QStringLiteral("Nothing was sent: the positioner did not answer for a while since the question was asked.");
    const QString other = QStringLiteral(
        "Nothing was sent: another positioner answers on the link than the one the question was asked about.");
    const QString noAnswer = QStringLiteral("Nothing was sent: the positioner does not answer.");
    const struct Case {
        const char *name;
        std::function<void()> meanwhile;
        QString why; // empty: still as asked
        bool askedAgain;
    } cases[] = {
        {"unchanged", [] {}, QString(), false},
        {"restarted, its cold start seen by a poll",
         [&] {
             restartDevice();
             device->setColdStart(false); // the flag only in the poll's answer
             device->setServiceMode(4);
             device->deviceStatus = 0x20;
             m.RefreshStdVariabili();
             device->deviceStatus = 0;
         },
         restarted + kAnswerAgain, true},
        {"a poll unanswered",
         [&] {
             device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
             m.RefreshStdVariabili();
             device->clearFaults();
         },
         silent + kAnswerAgain, true},
        {"another positioner on the link",
         [&] {
             restartDevice();
             device->setColdStart(false); // only its address tells
             device->identity.deviceId = 0x654321;
             device->setServiceMode(4);
             // The link identifies the device anew, as after a reconnection.
             gPacket->ResetRequestLongAddress();
         },
         other + kAnswerAgain, true},
        {"silent at the answer", [&] { device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1}); }, noAnswer,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device->clearFaults();
        manual(m);
        boxes.clear();
        m.CmdRestore_Click();
        ASSERT_TRUE(form<FrmAlertAct>().isVisible());
        c.meanwhile();
        device->requests.clear();
        form<FrmAlertAct>().CmdYes->click();
        if (c.why.isEmpty()) {
            EXPECT_EQ(writes(), (std::vector<W>{{130, 110, 12336}}));
            EXPECT_FALSE(formLoaded<FrmAlertAct>());
            EXPECT_FALSE(boxes.anyContains(QStringLiteral("Nothing was sent")));
            continue;
        }
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(formLoaded<FrmAlertAct>() && form<FrmAlertAct>().isVisible(), c.askedAgain);
        if (c.askedAgain) {
            EXPECT_EQ(form<FrmAlertAct>().LbAskedAgain->text(), c.why);
            device->requests.clear();
            form<FrmAlertAct>().CmdYes->click();
            EXPECT_EQ(writes(), (std::vector<W>{{130, 110, 12336}})) << "the second answer writes";
            EXPECT_FALSE(formLoaded<FrmAlertAct>());
        } else {
            ASSERT_FALSE(boxes.calls().empty());
            EXPECT_EQ(boxes.calls().back().text, c.why);
            device->clearFaults();
        }
    }
}

} // namespace
