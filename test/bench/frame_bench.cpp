// Speed of building request frames and parsing answers, alone and through
// a whole exchange with the simulated positioner behind the port library.
#include "link/cls_packet.h"
#include "link/hart_frame_rec.h"
#include "mainwin/run_state.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_port_backend.h"
#include "support/hart_frames.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Builds the frame that ParseAnswer feeds to the parser. Data byte 0 is zero and the later ones
// hold i * 7 cut to eight bits, so byte 36 is 252 and byte 37 wraps from 259 to 3.
std::vector<uint8_t> answerFrame(uint8_t cmd, int dataBytes)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < dataBytes; ++i)
        data.push_back(uint8_t(i == 0 ? 0 : i * 7));
    return hart_frames::frame(0x86, {0x26, 0x51, 0x12, 0x34, 0x56}, cmd, data);
}

void BuildParameterWrite(benchmark::State &state)
{
    // One packet serves all passes, so its construction stays untimed; a pass measures Prepare and
    // Complete together.
    clsPacket packet;
    for (auto _ : state) {
        packet.Prepare(128, 17, QStringLiteral("1,5"));
        packet.Complete(128, QStringLiteral("0"), true);
        benchmark::DoNotOptimize(packet.TxBuf().data());
    }
}
BENCHMARK(BuildParameterWrite);

void BuildMessageWrite(benchmark::State &state)
{
    clsPacket packet;
    for (auto _ : state) {
        packet.Prepare(17, 0, QStringLiteral("simulated positioner"));
        packet.Complete(17, QStringLiteral("0"), true);
        benchmark::DoNotOptimize(packet.TxBuf().data());
    }
}
BENCHMARK(BuildMessageWrite);

void ParseAnswer(benchmark::State &state)
{
    const auto frame = answerFrame(151, int(state.range(0)));
    HartFrameRec rec;
    // std::copy does not check for room, so RxBuf must hold the whole frame even with 200 data
    // bytes. The copy is made once and each timed pass parses the same record again.
    std::copy(frame.begin(), frame.end(), rec.RxBuf.begin());
    rec.RxCount = int32_t(frame.size());
    for (auto _ : state) {
        ParseFrameRx(rec, 151);
        benchmark::DoNotOptimize(rec.ErrCode);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(ParseAnswer)->Arg(2)->Arg(26)->Arg(200);

void ExchangeWithSimulator(benchmark::State &state)
{
    auto device = std::make_shared<sim::SimDevice>();
    // The library may call this function several times with different iteration counts, so each
    // call installs its own simulated device and takes the backend out again at the end.
    setPortBackend(std::make_unique<sim::SimPortBackend>(device));
    ESetupPort(1);
    gModCom = 0;
    clsPacket packet;
    packet.Prepare(0, 0, QString());
    packet.Complete(0, QStringLiteral("0"), false);
    packet.SendRec(0, QStringLiteral("0"), false);
    for (auto _ : state) {
        packet.Prepare(131, 50, QString());
        packet.Complete(131, QStringLiteral("0"), true);
        packet.SendRec(131, QStringLiteral("0"), true);
        if (packet.GetError() != 0)
            state.SkipWithError("exchange failed");
    }
    setPortBackend(nullptr);
}
BENCHMARK(ExchangeWithSimulator);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; anything left over ends the program
    // with 1 before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
