// Graph data files: saving and loading a full live curve set (30000
// samples) and loading a long recording (1,000,000 samples).
#include "graphs/graph_data_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Fills the samples with repeating ramps, so the same count gives the same data each time. Sample
// 12345, for example, gets 382695, 2345, 7655 and -1655 in its first four values, 57 in v[7] and
// colour 1. The writes reach v[7], so kStride must be at least 8.
GraphFileData makeData(size_t samples)
{
    GraphFileData d;
    d.nmVersion = "NMQZ bench";
    d.family = FamilyQZ;
    d.timeInterval = 31.2;
    d.diEnabled = true;
    d.values.resize(samples * GraphFileData::kStride);
    d.colours.resize(samples);
    for (size_t i = 0; i < samples; ++i) {
        int32_t *v = d.values.data() + i * GraphFileData::kStride;
        v[0] = int32_t(i * 31);
        v[1] = int32_t(i % 10000);
        v[2] = 10000 - v[1];
        v[3] = -2000 + int32_t(i % 4000);
        v[4] = 6000;
        v[5] = 5000;
        v[7] = int32_t(i & 0xFF);
        d.colours[i] = uint8_t(i & 1);
    }
    return d;
}

void BM_GraphFileSave30000(benchmark::State &state)
{
    QTemporaryDir dir;
    const GraphFileData d = makeData(30000);
    const QString path = dir.filePath("g.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(saveGraphFile(path, d, 0).ok);
}
BENCHMARK(BM_GraphFileSave30000)->Unit(benchmark::kMillisecond);

void BM_GraphFileLoad(benchmark::State &state)
{
    // The file is written once per call, before the timing starts. Each pass then loads into a new
    // GraphFileData, so building and freeing that set is part of the measured time.
    QTemporaryDir dir;
    const QString path = dir.filePath("g.txt");
    saveGraphFile(path, makeData(size_t(state.range(0))), 0);
    for (auto _ : state) {
        GraphFileData d;
        GraphFileLoadError err;
        benchmark::DoNotOptimize(loadGraphFile(path, 0, d, err));
    }
}
BENCHMARK(BM_GraphFileLoad)->Arg(30000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Ten single loads of a 1,000,000-sample file (about 48 MB), each from a
// fresh data set as the window does: the median and the slowest one.
void BM_GraphFileLoad1MTenTimes(benchmark::State &state)
{
    // The function runs again for each repetition; the statics let all ten share one file. dir
    // must be declared before path, whose initialiser uses it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("g1m.txt");
        saveGraphFile(p, makeData(1000000), 0);
        return p;
    }();
    for (auto _ : state) {
        GraphFileData d;
        GraphFileLoadError err;
        if (!loadGraphFile(path, 0, d, err) || d.sampleCount() != 1000000)
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(d.values.data());
    }
}
// With one iteration per repetition, each of the ten times is a single load, so "max" is the
// slowest load and not the highest of several averages.
BENCHMARK(BM_GraphFileLoad1MTenTimes)
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

// A file of one 50 MB line (a header, then one huge sample line): refused.
void BM_GraphFileRefuseHugeLine(benchmark::State &state)
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("huge.txt");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("#NMVER x\r\n#IDDEVICE= 5\r\n#IDFORMAT= 1\r\n");
        QByteArray numbers;
        numbers.reserve(50000000);
        // Each step adds two bytes, so the line ends at exactly 50000000 bytes, 25 million
        // numbers, and fits the reserved room without growing.
        while (numbers.size() < 50000000)
            numbers += " 1";
        f.write(numbers);
        // Leaving the lambda destroys f, which flushes and closes the file before the first load
        // opens it.
        return p;
    }();
    for (auto _ : state) {
        GraphFileData d;
        GraphFileLoadError err;
        // Here a successful load is the error: the benchmark times how long the refusal takes.
        if (loadGraphFile(path, 0, d, err))
            state.SkipWithError("the file loaded");
    }
}
BENCHMARK(BM_GraphFileRefuseHugeLine)->Unit(benchmark::kMillisecond);

} // namespace
