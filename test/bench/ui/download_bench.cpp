// A whole configuration download against the in-process simulated
// positioner, main window and answer decoder included: the tool's own time
// per download beside the bytes it moved and the time those bytes take on
// the wire (11 bits a character) at the HART modem's 1200 baud and at the
// direct link's 57600 baud.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_port_backend.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The simulator's port backend, counting the bytes that pass.
class CountingBackend : public PortBackend {
public:
    explicit CountingBackend(std::shared_ptr<sim::SimDevice> device) : inner_(std::move(device)) {}
    int32_t portList(uint8_t *ports, int16_t *count) override { return inner_.portList(ports, count); }
    int32_t setup(int32_t portNumber, PortLinkMode mode) override { return inner_.setup(portNumber, mode); }
    int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity) override
    {
        const int32_t r = inner_.sendReceive(tx, txLen, rx, rxCount, capacity);
        sent += txLen;
        received += *rxCount;
        return r;
    }
    int32_t close() override { return inner_.close(); }
    int64_t sent = 0;
    int64_t received = 0;

private:
    sim::SimPortBackend inner_;
};

void BM_Download(benchmark::State &state)
{
    const auto family = state.range(0) == 0 ? sim::Family::QZ : sim::Family::QZM;
    const bool modem = state.range(1) != 0;
    QTemporaryDir dir;
    resetRunStateForTest();
    setProgramFolderForTest(dir.path());
    setSettingsFolderForTest(dir.path());
    gFileLog = dir.filePath(QStringLiteral("NMQZ.log"));
    reportHooks().messageLog = [](const QString &) {};
    reportHooks().eventLog = [](const QString &, int, const QString &) {};
    ScriptedMsgBox boxes;

    auto device = std::make_shared<sim::SimDevice>(family, QString());
    auto backend = std::make_unique<CountingBackend>(device);
    CountingBackend *port = backend.get();
    setPortBackend(std::move(backend));
    gModCom = modem ? 1 : 0;
    gPortCom = 1;
    gPacket = std::make_unique<clsPacket>();
    ApriPorta();
    InstallActivities(form<frmMain>());
    installAnswerDecoder();
    // The identification (command 0) of the first command is not part of
    // a download.
    if (!IdentificaDispositivo())
        state.SkipWithError("identification failed");

    int64_t downloads = 0, failures = 0;
    const int64_t sent0 = port->sent, received0 = port->received;
    const size_t requests0 = device->requests.size();
    for (auto _ : state) {
        if (!DownloadConfigurazione(0).ok())
            ++failures;
        ++downloads;
    }
    if (failures > 0)
        state.SkipWithError("a download failed");
    if (downloads > 0) {
        const double sent = double(port->sent - sent0) / double(downloads);
        const double received = double(port->received - received0) / double(downloads);
        state.counters["bytes_sent"] = sent;
        state.counters["bytes_received"] = received;
        state.counters["wire_s_1200"] = (sent + received) * 11.0 / 1200.0;
        state.counters["wire_s_57600"] = (sent + received) * 11.0 / 57600.0;
        state.counters["exchanges"] = double(device->requests.size() - requests0) / double(downloads);
    }

    unloadAllForms();
    gPacket.reset();
    setPortBackend(nullptr);
    resetRunStateForTest();
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
}

} // namespace

// Arguments: family (0 QZ, 1 QZM), link (0 RS232, 1 HART modem).
BENCHMARK(BM_Download)->ArgNames({"qzm", "modem"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Off screen unless a platform is asked for: QT_QPA_PLATFORM=xcb with a
    // display runs the windows as a user sees them.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
