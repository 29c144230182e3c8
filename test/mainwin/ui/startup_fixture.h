// Start-up driven without a person: the link and device dialogs are worked
// through their members by scripted steps, the download window runs its
// download when shown, and the simulated positioner answers in-process.
#pragma once

#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_preparing.h"
#include "mainwin/ui/frm_select_device.h"
#include "mainwin/ui/frm_selezione.h"
#include "mainwin/ui/startup.h"
#include "platform/port_library.h"
#include "sim/sim_port_backend.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>

class StartupFixture : public NmqzTest {
protected:
    std::shared_ptr<sim::SimDevice> device;
    sim::SimPortBackend *port = nullptr;
    // One step per showing of the link dialog; with none left the dialog
    // is closed (a cancel), so a loop can never go on for ever.
    std::deque<std::function<void(FrmSelezione &)>> linkSteps;
    std::function<void(frmSelectDevice &)> deviceStep;
    int linkShown = 0;

    void SetUp() override
    {
        NmqzTest::SetUp();
        plugInAFreshDevice();
        installHooks();
    }

    // A new simulated positioner on port 1, as at the start of the test.
    void plugInAFreshDevice()
    {
        device = std::make_shared<sim::SimDevice>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
        auto backend = std::make_unique<sim::SimPortBackend>(device, std::vector<int>{1});
        port = backend.get();
        setPortBackend(std::move(backend));
    }

    // The run state back to its start, the test's dialog steps kept (the
    // port library's too: it has no device behind it until one is plugged
    // in again).
    void resetRunState()
    {
        resetRunStateForTest();
        installHooks();
    }

    // The scripted dialogs: the link and device dialogs run the steps of
    // the test, the download window runs its download.
    void installHooks()
    {
        StartupDialogHooks &d = startupDialogHooks();
        d.selezione = [this](FrmSelezione &s) {
            ++linkShown;
            if (linkSteps.empty()) {
                s.close();
                return;
            }
            auto step = linkSteps.front();
            linkSteps.pop_front();
            step(s);
        };
        d.selectDevice = [this](frmSelectDevice &s) {
            if (deviceStep)
                deviceStep(s);
        };
        // The download window runs its download when shown modally and
        // hides itself; a guard closes it should the download never end.
        d.download = [] {
            FrmDownload &dl = form<FrmDownload>();
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, &dl, [&dl] {
                if (!dl.downloadRunning())
                    dl.hide();
            });
            guard.start(30000);
            dl.exec();
        };
        // The exit activity must not end the test program.
        activityHooks().endProgram = [] {};
    }

    void TearDown() override
    {
        if (formLoaded<frmMain>()) {
            form<frmMain>().TimerRefresh->stop();
            form<frmMain>().ReleaseRefreshList();
        }
        gPacket.reset();
        setPortBackend(nullptr);
        NmqzTest::TearDown();
    }

    // A link dialog step: the port of that number (or "NOPORT" for -1) in
    // the mode given, then Confirm.
    static std::function<void(FrmSelezione &)> confirm(int portNumber, int mode = 0)
    {
        return [portNumber, mode](FrmSelezione &s) {
            s.CmbModalita->setCurrentIndex(mode);
            const int i = s.CmbPorta->findData(portNumber);
            ASSERT_GE(i, 0) << portNumber;
            s.CmbPorta->setCurrentIndex(i);
            s.CmdConferma_Click();
        };
    }

    // The steps of a start-up without a device: "NOPORT" in the link
    // dialog, then QZM (or QZ) in the device dialog.
    void chooseOffline(bool qzm)
    {
        linkSteps = {confirm(-1)};
        deviceStep = [qzm](frmSelectDevice &d) {
            (qzm ? d.opQZM : d.opQZ)->setChecked(true);
            d.CmdOK_Click();
        };
    }

    std::vector<int> commandsSeen() const
    {
        std::vector<int> out;
        for (const auto &r : device->requests)
            out.push_back(r.command);
        return out;
    }
};
