// The main window started against an in-process simulated positioner with
// a clock the test moves, for the calibration and set-up windows.
#pragma once

#include "mainwin/ui/startup_fixture.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "sim/sim_calibration.h"

#include <tuple>

class CalibFixture : public StartupFixture {
public:
    using Write = std::tuple<int, int, int>;

protected:
    double now = 0; // the device's clock, ms
    int lineMode = 0; // the link start() confirms: 0 RS232, 1 HART modem

    // A device of that family (and firmware version, when given) in that
    // service mode, the main window started on it with the refresh timer
    // stopped, password level 3.
    frmMain &start(sim::Family family, uint8_t mode, const QString &version = QString())
    {
        device =
            std::make_shared<sim::SimDevice>(family, !version.isEmpty()           ? version
                                                     : family == sim::Family::QZM ? QStringLiteral("MZN_2.4.000 H")
                                                                                  : QStringLiteral("QZN_2.4.000 H"));
        device->setClock([this] { return now; });
        device->valve.reset(50, 0);
        device->setServiceMode(mode);
        auto backend = std::make_unique<sim::SimPortBackend>(device, std::vector<int>{1});
        port = backend.get();
        setPortBackend(std::move(backend));
        linkSteps = {confirm(1, lineMode)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        m.TimerRefresh->stop();
        gPasswordLevel = 3;
        return m;
    }

    // The positioner restarts: a fresh device of the same family (its own
    // start values, In Service) answers on the same link from now on.
    void restartDevice()
    {
        auto fresh = std::make_shared<sim::SimDevice>(device->family(), device->firmwareVersion());
        fresh->setClock([this] { return now; });
        fresh->valve.reset(device->actualPosition(), now);
        device = fresh;
        port->restartDevice(fresh);
    }
    // Parameter writes (commands 130 and 132) the device received, as
    // (command, code, value), in order.
    std::vector<Write> writes() const
    {
        std::vector<Write> out;
        for (const auto &r : device->requests) {
            if (r.command == 130 && r.data.size() >= 6)
                out.emplace_back(130, r.data[0] << 8 | r.data[1], sim::getInt32(r.data.data() + 2));
            else if (r.command == 132 && r.data.size() >= 3)
                out.emplace_back(132, r.data[0] << 8 | r.data[1], r.data[2]);
        }
        return out;
    }
    // Reads (commands 131 and 133) of that code the device received.
    int reads(int code) const
    {
        int n = 0;
        for (const auto &r : device->requests)
            if ((r.command == 131 || r.command == 133) && r.data.size() >= 2 && (r.data[0] << 8 | r.data[1]) == code)
                ++n;
        return n;
    }
    // Polling cycles of the main window until done() holds (at most max);
    // the device's clock moves step ms before each.
    bool cycles(const std::function<bool()> &done, int max = 200, double step = 0)
    {
        for (int i = 0; i < max; ++i) {
            if (done())
                return true;
            now += step;
            form<frmMain>().RefreshStdVariabili();
            QCoreApplication::processEvents();
        }
        return done();
    }
};
