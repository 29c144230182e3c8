// The tool's own time per 7-record block of the live graph: parse the
// answer, decode its records, hand each to the live trend window (chart
// and value labels), update the panel's read-outs and draw the new curve
// pieces. Target: 1 ms a block (the block itself takes about 23 ms on the
// wire at 57600 baud). The wire is left out: the answers are prepared.
// "decode only" is the window-free protocol part alone.
#include "common/ui/forms.h"
#include "graphs/graph_acq.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "params/sw_version.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

constexpr int kRecords = 7;

void put16(std::vector<uint8_t> &b, int v)
{
    b.push_back(uint8_t((v >> 8) & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}

// 256 answers of command 200 (QZ), each 7 records newer than the one before.
std::vector<std::vector<uint8_t>> blocks()
{
    std::vector<std::vector<uint8_t>> out;
    long sample = 0;
    for (int b = 0; b < 256; ++b) {
        std::vector<uint8_t> data{0, 0, 0, kRecords};
        put16(data, 6000);
        for (int k = 0; k < kRecords; ++k, ++sample) {
            const double pos = 50 + 40 * std::sin(double(sample) / 150.0);
            std::vector<uint8_t> r;
            put16(r, int(pos * 100));
            put16(r, int((50 + 40 * std::sin(double(sample + 5) / 150.0)) * 100));
            put16(r, int(1000 + 30 * pos));
            put16(r, int(30 * pos - 1500));
            r.push_back(uint8_t(sample & 0x03));
            unsigned sum = 0;
            for (uint8_t x : r)
                sum += x;
            r.push_back(uint8_t(sum));
            data.insert(data.end(), r.begin(), r.end());
        }
        data[2] = uint8_t(sample & 0xFF);
        std::vector<uint8_t> f{
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x86, 0x26, 0x51, 0x12, 0x34, 0x56, 200, uint8_t(data.size())};
        f.insert(f.end(), data.begin(), data.end());
        uint8_t x = 0;
        for (size_t i = 5; i < f.size(); ++i)
            x ^= f[i];
        f.push_back(x);
        out.push_back(std::move(f));
    }
    return out;
}

void receive(GraphAcquisition &acq, const std::vector<uint8_t> &frame)
{
    acq.m_ExpectedCmd = 200;
    ResetFrameRecParser(acq.m_Rx);
    std::copy(frame.begin(), frame.end(), acq.m_Rx.RxBuf.begin());
    acq.m_Rx.RxCount = int32_t(frame.size());
    acq.ElaboraRisposta();
}

void setDevice()
{
    QString text = QStringLiteral("QZN_2.4.000 H");
    ConvertStringSWVersion(text, gDeviceSWVersion);
    gDeviceSWVersion.SubKind = 2;
    gTipoGrafico = 2;
}

void BM_GraphBlockWholeTool(benchmark::State &state)
{
    setDevice();
    const auto frames = blocks();
    FrmGraf &g = form<FrmGraf>();
    g.resize(1400, 900);
    g.show();
    QApplication::processEvents();
    FrmGrafMng &m = form<FrmGrafMng>();
    m.m_TimeInterval = 31.2;
    GraphAcquisition &acq = m.m_Acq;
    // A chart already holding a few minutes of samples, scrolling along.
    for (int k = 0; k < 60; ++k)
        receive(acq, frames[size_t(k) % frames.size()]);
    g.Grafico.ZoomStartTime(30000);
    g.Grafico.RefreshView();
    size_t i = 60;
    for (auto _ : state) {
        receive(acq, frames[i++ % frames.size()]);
        benchmark::DoNotOptimize(acq.m_LastCounter);
    }
    state.counters["samples"] = double(g.Grafico.NumPunti());
    g.hide();
    unloadAllForms();
}

struct NullSink : GraphAcqSink {
    int64_t n = 0;
    void AddPoint(std::span<const int32_t> v) override { n += v[0]; }
    void BlockDecoded(bool) override {}
    void LinkAlive() override {}
    void DecoderError() override {}
    void EseguiMovimento() override {}
    void ShowTxFrame(std::span<const uint8_t>, int) override {}
};

void BM_GraphBlockDecodeOnly(benchmark::State &state)
{
    setDevice();
    const auto frames = blocks();
    NullSink sink;
    GraphAcquisition acq(&sink);
    acq.m_TimeInterval = 31.2;
    size_t i = 0;
    for (auto _ : state) {
        receive(acq, frames[i++ % frames.size()]);
        benchmark::DoNotOptimize(sink.n);
    }
}

} // namespace

BENCHMARK(BM_GraphBlockWholeTool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphBlockDecodeOnly)->Unit(benchmark::kMicrosecond);
