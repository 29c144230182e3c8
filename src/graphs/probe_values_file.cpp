/*
 * Converts probe values to text lines and back, and moves samples between ProbeValues and the
 * fast-sample buffer or a curve set. Saving builds all lines with probeValuesLines and writes
 * them; loading reads the lines and hands them to parseProbeValues. Writer and parser share
 * kProbeCurveOrder, so a change of that order changes the file format on both sides. Inside the
 * parser errors travel as VbError and leave it as a filled ProbeLoadError and false.
 */
#include "graphs/probe_values_file.h"

#include "chart/cls_data_graph.h"
#include "common/vb.h"
#include "params/text_helpers.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Words 0..20 per line: at most 20 numbers.
constexpr int16_t kMaxWords = 21;

[[noreturn]] void fail(int number, const QString &reason = QString())
{
    throw VbError(number, reason.isEmpty() ? vbErrorDescription(number) : reason);
}

int32_t wordToLong(const QString &word)
{
    // Checked before the conversion, so that text which is no number ends as error 13, type
    // mismatch, and not as some value.
    if (!IsNumeric(word, true))
        fail(13);
    return CLng(ValPunto(word));
}

} // namespace

QString probePrintNumber(double v) { return Str(v) + QLatin1Char(' '); }

QStringList probeValuesLines(const ProbeValues &values)
{
    QStringList lines;
    lines.reserve(qsizetype(values.samples.size()) + 1);
    QString head = probePrintNumber(values.deadBand);
    // Gives 1 + 7 * 2 = 15 numbers. Below, a sample {0, 10, 20, 30, 40, 50, 60, 70} is written as
    // 0 20 10 60 40 50 30 70.
    for (int curve : kProbeCurveOrder)
        head += probePrintNumber(values.check[size_t(curve)]) + probePrintNumber(values.colour[size_t(curve)]);
    lines << head;
    QString line;
    for (const auto &s : values.samples) {
        line.clear();
        line += probePrintNumber(s[0]);
        for (int k : kProbeCurveOrder)
            line += probePrintNumber(s[size_t(k)]);
        lines << line;
    }
    return lines;
}

bool parseProbeValues(const QStringList &lines, size_t maxSamples, ProbeValues &out, ProbeLoadError &err,
                      const QString &fileName)
{
    ProbeValues v;
    // A first line without the panel numbers leaves the caller's check boxes and colours as they
    // were. The dead band is not carried over: without a number it becomes 0, as it does when
    // there are no lines at all.
    v.check = out.check;
    v.colour = out.colour;
    // Empty lines at the end (an editor's last line end) are no samples.
    qsizetype last = lines.size();
    while (last > 0 && lines[last - 1].trimmed().isEmpty())
        --last;
    std::vector<QString> words(static_cast<size_t>(kMaxWords));
    int16_t count = 0;
    // Declared outside the try block because the handler needs it to name the failing line.
    qsizetype i = 0;
    try {
        for (i = 0; i < last; ++i) {
            try {
                DividiParole(lines[i], words, count);
            } catch (const VbError &) {
                fail(9, QStringLiteral("More than 20 numbers"));
            }
            // The print form puts a blank before a number that is not
            // negative, so words[0] is empty and the first number is
            // words[1]; a line that starts with a negative number has it in
            // words[0]. Both read the same.
            const int shift = words[0].isEmpty() ? 0 : 1;
            // For a line starting with -5, shift is 1: word(1) is then words[0] and n is one more
            // than count, so the limits below hold for both forms.
            const int n = count + shift;
            auto word = [&](int k) -> const QString & { return words[size_t(k - shift)]; };
            if (i == 0) {
                if (n > 1 && !word(1).isEmpty()) {
                    if (!IsNumeric(word(1), true))
                        fail(13);
                    v.deadBand = ValPunto(word(1));
                }
                if (n >= 15) {
                    for (size_t p = 0; p < kProbeCurveOrder.size(); ++p) {
                        // Box and colour alternate after the dead band: p = 0 reads words 2 and 3
                        // for curve 2, p = 1 reads words 4 and 5 for curve 1.
                        const int32_t box = wordToLong(word(int(2 + 2 * p)));
                        const int32_t colour = wordToLong(word(int(3 + 2 * p)));
                        if (box < 0 || box > 2)
                            fail(380, QStringLiteral("Check box value %1 is not 0, 1 or 2").arg(box));
                        v.check[size_t(kProbeCurveOrder[p])] = box;
                        v.colour[size_t(kProbeCurveOrder[p])] = colour;
                    }
                    v.hasPanel = true;
                }
                continue;
            }
            if (n < 9)
                fail(62, QStringLiteral("Line too short: 8 numbers expected"));
            if (maxSamples != 0 && v.samples.size() >= maxSamples)
                fail(9, QStringLiteral("More than %1 samples").arg(maxSamples));
            std::array<int32_t, 8> s{};
            s[0] = wordToLong(word(1));
            for (size_t c = 0; c < kProbeCurveOrder.size(); ++c)
                s[size_t(kProbeCurveOrder[c])] = wordToLong(word(int(2 + c)));
            v.samples.push_back(s);
        }
    } catch (const VbError &e) {
        err.number = e.number;
        err.line = int(i + 1);
        err.description = QStringLiteral("%1 (file \"%2\", line %3)")
                              .arg(e.description, QFileInfo(fileName).fileName())
                              .arg(err.line);
        return false;
    }
    // Reached only when every line has passed; until then all results are in v, so a failed load
    // leaves out untouched.
    out = std::move(v);
    return true;
}

bool loadProbeValuesFile(const QString &path, size_t maxSamples, ProbeValues &out, ProbeLoadError &err)
{
    QStringList lines;
    QString why;
    bool notFound = false;
    if (!readTextFileLines(path, kProbeValuesKind, lines, &why, &notFound)) {
        err.number = notFound ? vb::ErrFileNotFound : vb::ErrPathFile;
        err.line = 0;
        err.description = why.isEmpty() ? vbErrorDescription(err.number) : why;
        return false;
    }
    return parseProbeValues(lines, maxSamples, out, err, path);
}

TextFileResult saveProbeValuesFile(const QString &path, const ProbeValues &values)
{
    return writeTextFileLines(path, probeValuesLines(values));
}

void probeSamplesFromFix(const ProbeFixBuffer &buf, int32_t count, ProbeValues &out)
{
    out.samples.clear();
    // A negative count gives no samples, and one above 301 is cut to the buffer's size, which
    // keeps the index below in range.
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(buf[0].size()));
    out.samples.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        std::array<int32_t, 8> s{};
        for (size_t k = 0; k < 8; ++k)
            s[k] = buf[k][size_t(i)];
        out.samples.push_back(s);
    }
}

int32_t probeSamplesToFix(const ProbeValues &values, ProbeFixBuffer &buf)
{
    // Samples beyond 301 are left out. Buffer entries from n on keep their old contents, so the
    // caller needs the returned number to tell where the loaded samples end.
    const size_t n = std::min(values.samples.size(), buf[0].size());
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 8; ++k)
            buf[k][i] = values.samples[i][k];
    return int32_t(n);
}

void probeSamplesFromCurveSet(clsDataGraph &set, ProbeValues &out)
{
    out.samples.clear();
    std::vector<int32_t> valori(8, 0);
    uint8_t colore = 0;
    // Only the first call passes true, which starts the iteration; the later ones go on from
    // there. Values past the eighth are ignored, and missing ones stay 0.
    for (bool first = true; set.GetNextPoint(first, valori, colore); first = false) {
        std::array<int32_t, 8> s{};
        for (size_t k = 0; k < 8 && k < valori.size(); ++k)
            s[k] = valori[k];
        out.samples.push_back(s);
    }
}

void probeSamplesToCurveSet(const ProbeValues &values, clsDataGraph &set)
{
    // Values 8 to 10 (the further curves of a QZM set) are 0.
    std::array<int32_t, 11> v{};
    // Has to be set before the first AddPoint, as the file's times count from the start. The set
    // is not emptied here, so the samples add to what it holds.
    set.TimeType(TimeFromStart);
    for (const auto &s : values.samples) {
        std::copy(s.begin(), s.end(), v.begin());
        set.AddPoint(std::span<const int32_t>(v.data(), v.size()));
    }
    set.TimeType(TimeContinuous);
}
