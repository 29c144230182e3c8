// The whole program against the simulated positioner when the device goes
// away in the middle of what the user asked: a port lost during a command
// of many exchanges, and the serial number through reconnections.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_ok.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_table.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "link/serial_wrapper.h"
#include "link/ui/download.h"
#include "mainwin/ui/startup_fixture.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "sim/sim_calibration.h"
#include "test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

class DeviceLostTest : public StartupFixture {
protected:
    // Started on the link mode given (0 RS232, 1 HART modem) with the user
    // curve and a mode that lets the curve and the outputs be sent.
    frmMain &start(int mode = 0)
    {
        QLocale::setDefault(QLocale::c());
        device->setByte(47, 3);    // user curve
        device->setServiceMode(1); // not In Service
        linkSteps = {confirm(1, mode)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        m.TimerRefresh->stop();
        gPasswordLevel = 1;
        SetStatoInterfaccia(GetCmbCfgParamValue(18), 1);
        return m;
    }
    // The adapter is pulled once the device has taken `answered` more
    // requests: the next exchange finds the port gone, and it cannot be
    // opened again until the adapter is back.
    void pullTheAdapterAfter(int answered)
    {
        const size_t at = device->requests.size() + size_t(answered);
        device->tick = [this, at](sim::SimDevice &d) {
            if (d.requests.size() + 1 >= at)
                port->gone = true;
        };
    }
    void plugTheAdapterBack()
    {
        device->tick = nullptr;
        port->gone = false;
        ApriPorta();
    }
};

// Every command of many exchanges stops where the port was lost and says
// so once: in its result when it has one, else in one box; nothing more
// is sent, and the upload stores nothing.
TEST_F(DeviceLostTest, LostPortEndsEveryMultiExchangeCommandWithOneMessage)
{
    const QString loss = QStringLiteral("Communication Lost: port COM1 is gone from the PC (its adapter or cable was removed)");
    struct Case {
        const char *command;
        int answered; // requests the device takes before the loss
        std::function<void()> run;
        std::function<QString()> result; // what the command itself shows; empty: nothing
    };
    auto okText = [] { return form<frmOK>().LblStato->text(); };
    const Case cases[] = {
        {"upload", 40, [] { UploadConfigurazione(0); }, okText},
        {"download", 20, [] { DownloadConfigurazione(1); }, okText},
        {"curve send", 5,
         [] {
             form<frmMain>().CmdTranFuncCurve_Click();
             form<FrmTable>().CmdInvia_Click();
         },
         [] { return form<FrmTable>().LbDialog->text(); }},
        {"digital outputs", 1,
         [] {
             form<frmMain>().CmdDigitalOutputs_Click();
             FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
             w.bModificato = true;
             w.CmdInvia_Click();
         },
         [] { return QString(); }},
        {"digital outputs read", 1,
         [] {
             InitCfgPar68_69();
             form<FrmDigOutsCfg>().InitForm();
         },
         [] { return QString(); }},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ScriptedMsgBox boxes;
        form<frmOK>().LblStato->clear();
        const size_t before = device->requests.size();
        pullTheAdapterAfter(c.answered);
        c.run();
        // Nothing went out after the loss.
        EXPECT_EQ(device->requests.size(), before + size_t(c.answered));
        const QString result = c.result();
        std::vector<QString> texts;
        for (const MsgBoxCall &b : boxes.calls())
            texts.push_back(b.text);
        if (result.contains(loss)) {
            EXPECT_TRUE(texts.empty()) << texts.front().toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1u) << result.toStdString();
            EXPECT_EQ(texts[0], loss);
        }
        plugTheAdapterBack();
    }
    // The upload: what was not written, and nothing stored.
    SCOPED_TRACE("upload again");
    ScriptedMsgBox boxes;
    pullTheAdapterAfter(40);
    EXPECT_FALSE(UploadConfigurazione(0));
    const QStringList lines = form<frmOK>().LblStato->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Upload failed"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Not written (the device did not confirm them): ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" values after it"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("The store command was not sent: the stored configuration was not changed."));
    EXPECT_EQ(lines[3], loss);
    EXPECT_FALSE(device->calibration->userCopy.has_value());
    for (const sim::SimRequest &r : device->requests)
        EXPECT_FALSE(r.command == 130 && r.data.size() >= 2 && (r.data[0] << 8 | r.data[1]) == GetParCode(50));
    plugTheAdapterBack();
}

// The serial number read from the device stays in the main window, the
// calibration window and what the graph file and the reports take from
// them, whatever identity answers come after it: a re-identification after
// a time-out on the modem link, or a new one on the direct link. Another
// device's identity shows that device's identifier until its serial is
// read.
TEST_F(DeviceLostTest, SerialNumberSurvivesReconnections)
{
    struct Case {
        const char *how;
        int mode;
        uint32_t deviceId; // of the device that answers the new identification
        QString shown;
    };
    const Case cases[] = {
        {"time-out on the modem link", 1, 0x123456, QStringLiteral("P0001234")},
        {"new identification on the direct link", 0, 0x123456, QStringLiteral("P0001234")},
        {"another device", 0, 0x000777, QStringLiteral("P0001911")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ScriptedMsgBox boxes;
        frmMain &m = start(c.mode);
        ASSERT_EQ(m.LbSerialNumber->text(), QStringLiteral("P0001234"));
        ASSERT_EQ(m.TCfg_Param(49)->text(), QStringLiteral("0004D2"));
        device->identity.deviceId = c.deviceId;
        if (c.mode == 1)
            device->injectFault({sim::SimFault::NoAnswer, 0, 12, 1});
        else
            gPacket->ResetRequestLongAddress();
        device->requests.clear();
        ASSERT_TRUE(SendCommand(12, 0, QString(), 5));
        ASSERT_EQ(device->requests.front().command, c.mode == 1 ? 12 : 0);
        ASSERT_TRUE(std::any_of(device->requests.begin(), device->requests.end(),
                                [](const sim::SimRequest &r) { return r.command == 0; }));

        EXPECT_EQ(m.LbSerialNumber->text(), c.shown);
        FrmGraf &g = form<FrmGraf>();
        g.GetDatiProdotto();
        EXPECT_EQ(graphFileDataOf(g).serial, c.shown);
        if (c.shown == QStringLiteral("P0001234")) {
            EXPECT_EQ(m.TCfg_Param(49)->text(), QStringLiteral("0004D2"));
            EXPECT_EQ(form<FrmCalibration>().TSerialNr->text(), QStringLiteral("1234"));
        }
        // The download reads the device's own serial number again.
        device->setLong(156, 4321);
        ASSERT_TRUE(DownloadConfigurazione(0).ok());
        EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P0004321"));
        // A fresh program and device for the next case.
        TearDown();
        unloadAllForms();
        SetUp();
    }
}

} // namespace
