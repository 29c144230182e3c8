// The device link of the tool wired to an in-process simulated positioner:
// the port library's backend, the packet object, an open port, and
// recorders of the message log and the event log. Without windowHooks the
// link's window hooks are stand-ins that keep the long address, the
// diagnostic fields and the HART mode list here; with it the test leaves
// them to the main window (InstallActivities).
#pragma once

#include "common/msg_box_mng.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_port_backend.h"

#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace sim {

struct SimLink {
    std::shared_ptr<SimDevice> device;
    SimPortBackend *port = nullptr;
    // Stand-ins of the main window's fields.
    QString longAddress;
    QString comando, responseCode, deviceStatus, errorCode, debugBuf;
    int hartModeIndex = 0;
    QStringList hartModes;
    int startupModeHidden = 0;
    // Reports as they arrived (text only, without the time stamp).
    QStringList messages;
    QStringList events;
    std::vector<int> eventStyles; // the style each event was filed with

    explicit SimLink(Family family = Family::QZ, const QString &firmware = QStringLiteral("QZN_2.4.000 H"),
                     bool modem = false, bool windowHooks = false)
        : device(std::make_shared<SimDevice>(family, firmware)), savedSinks_(reportHooks())
    {
        auto backend = std::make_unique<SimPortBackend>(device);
        port = backend.get();
        setPortBackend(std::move(backend));
        gModCom = modem ? 1 : 0;
        gPortCom = 1;
        gPacket = std::make_unique<clsPacket>();
        ApriPorta();
        reportHooks().messageLog = [this](const QString &line) {
            // "date time text": the report text follows the time stamp, so
            // keep only what ends with the text (the date has no fixed
            // width).
            messages << line;
        };
        reportHooks().eventLog = [this](const QString &text, int style, const QString &) {
            events << text;
            eventStyles.push_back(style);
        };
        if (windowHooks)
            return;
        LinkHooks &lh = linkHooks();
        lh.setLongAddressText = [this](const QString &t) { longAddress = t; };
        lh.setDebugBuf = [this](const QString &t) { debugBuf = t; };
        lh.hartModeIndex = [this] { return hartModeIndex; };
        TransactionHooks &th = transactionHooks();
        th.setComando = [this](const QString &t) { comando = t; };
        th.setResponseCode = [this](const QString &t) { responseCode = t; };
        th.setDeviceStatus = [this](const QString &t) { deviceStatus = t; };
        th.setErrorCode = [this](const QString &t) { errorCode = t; };
        th.longAddress = [this] { return longAddress; };
        th.hartModeCount = [this] { return int(hartModes.size()); };
        th.hartModeText = [this] { return hartModes.value(hartModeIndex); };
        th.selectDefaultHartMode = [this] { hartModeIndex = 0; };
        th.hideStartupMode = [this] { ++startupModeHidden; };
    }

    ~SimLink()
    {
        linkHooks() = LinkHooks{};
        transactionHooks() = TransactionHooks{};
        reportHooks() = savedSinks_;
        gPacket.reset();
        setPortBackend(nullptr);
    }
    SimLink(const SimLink &) = delete;
    SimLink &operator=(const SimLink &) = delete;

    // Whether some message ends with the text (the time stamp in front).
    bool messageEndsWith(const QString &text) const
    {
        for (const QString &m : messages)
            if (m.endsWith(text))
                return true;
        return false;
    }

    // Command and parameter code of every request the device received
    // (code -1 for a request without one).
    std::vector<std::pair<int, int>> seen() const
    {
        std::vector<std::pair<int, int>> out;
        for (const SimRequest &r : device->requests) {
            const bool coded = r.command >= 128 && r.command <= 135 && r.data.size() >= 2;
            out.emplace_back(r.command, coded ? (r.data[0] << 8 | r.data[1]) : -1);
        }
        return out;
    }
    std::vector<int> commands() const
    {
        std::vector<int> out;
        for (const SimRequest &r : device->requests)
            out.push_back(r.command);
        return out;
    }

private:
    ReportHooks savedSinks_;
};

} // namespace sim
