// The probe values file: print form, column order, whole-file checks.
#include "chart/cls_data_graph.h"
#include "common/text_file.h"
#include "graphs/probe_values_file.h"
#include "test_support.h"

#include <QFile>

namespace {

// A file is a head line with the dead band and a pair of check and colour per curve, then a line
// of eight numbers per sample. The tests print such lines from a ProbeValues, or write damaged
// ones by hand, and parse them back; a refusal shows in the returned false and in the line and
// number of the error. A sample limit of 0 means no limit.
class ProbeValuesFile : public NmqzTest {};

ProbeValues defaults()
{
    ProbeValues v;
    v.deadBand = 50;
    // Indexed by curve number from 1. Entry 0 belongs to no curve and is not written, so it stays
    // 0 to match the values read back.
    v.check = {0, 1, 1, 0, 0, 0, 2, 2};
    v.colour = {0, 16711680, 255, 8454143, 8438015, 16761024, 49344, 8421631};
    return v;
}

TEST_F(ProbeValuesFile, WritesPrintFormInCurveOrder)
{
    ProbeValues v = defaults();
    // Time first, then the value of curve k at index k; all different, so a swapped column shows.
    v.samples.push_back({0, -120, 5000, 3, 4, 5, 6, 7});
    const QStringList lines = probeValuesLines(v);
    ASSERT_EQ(lines.size(), 2);
    // After the dead band come the pairs in curve order 2, 1, 6, 4, 5, 3, 7: curve 2 has check 1
    // and colour 255, curve 6 has check 2 and colour 49344.
    EXPECT_EQ(lines[0], " 50  1  255  1  16711680  2  49344  0  8438015  0  16761024  0  8454143  2  8421631 ");
    // time, then values 2, 1, 6, 4, 5, 3, 7; a negative number has no blank before it
    EXPECT_EQ(lines[1], " 0  5000 -120  6  4  5  3  7 ");
}

TEST_F(ProbeValuesFile, FractionalDeadBandIsWrittenWithPointAndReadWithEither)
{
    ProbeValues v;
    v.deadBand = 12.5;
    EXPECT_TRUE(probeValuesLines(v)[0].startsWith(" 12.5 "));
    for (const char *head : {" 12.5 ", " 12,5 "}) {
        ProbeValues out;
        ProbeLoadError err;
        ASSERT_TRUE(parseProbeValues({QString::fromLatin1(head)}, 0, out, err)) << head;
        EXPECT_DOUBLE_EQ(out.deadBand, 12.5);
        EXPECT_FALSE(out.hasPanel); // only the dead band: the panel stays
    }
}

TEST_F(ProbeValuesFile, SaveLoadRoundTripsThroughTheFile)
{
    ProbeValues v = defaults();
    for (int i = 0; i < 10; ++i)
        v.samples.push_back({i * 10, i, -i, 3 * i, 4, 5, 6, 7});
    const QString path = tempPath("probe.txt");
    ASSERT_TRUE(saveProbeValuesFile(path, v).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith(" \r\n"));
    ProbeValues back;
    ProbeLoadError err;
    ASSERT_TRUE(loadProbeValuesFile(path, kProbeFixMaxSamples, back, err)) << err.description.toStdString();
    EXPECT_TRUE(back.hasPanel);
    EXPECT_EQ(back.check, v.check);
    EXPECT_EQ(back.colour, v.colour);
    EXPECT_EQ(back.samples, v.samples);
    // Comparing the printed lines also covers the dead band, which the checks above leave out.
    EXPECT_EQ(probeValuesLines(back), probeValuesLines(v));
}

TEST_F(ProbeValuesFile, FixBufferTakes301SamplesAndRefuses302)
{
    ProbeValues v = defaults();
    for (int i = 0; i < 301; ++i)
        v.samples.push_back({i, i, i, i, i, i, i, i});
    ProbeValues out;
    ProbeLoadError err;
    EXPECT_TRUE(parseProbeValues(probeValuesLines(v), kProbeFixMaxSamples, out, err));
    EXPECT_EQ(out.samples.size(), 301u);

    v.samples.push_back({1, 2, 3, 4, 5, 6, 7, 8});
    ProbeValues keep;
    keep.deadBand = 7;
    EXPECT_FALSE(parseProbeValues(probeValuesLines(v), kProbeFixMaxSamples, keep, err, "/x/p.txt"));
    EXPECT_EQ(err.line, 303);
    EXPECT_TRUE(err.description.contains("p.txt")) << err.description.toStdString();
    EXPECT_TRUE(err.description.contains("line 303"));
    EXPECT_EQ(keep.deadBand, 7); // nothing changed
}

TEST_F(ProbeValuesFile, DamagedLinesAreRefusedWithTheirLineNumber)
{
    const QString head = " 50  1  255  1  16711680  2  49344  0  8438015  0  16761024  0  8454143  2  8421631 ";
    const QString good = " 0  1  2  3  4  5  6  7 ";
    struct Case {
        QStringList lines;
        int line;
        // The number tells the kinds of damage apart: 62 for a line that is short or blank, 9 for
        // too many words, 6 for a value too large. 380 answers the check value 3; 0, 1 and 2 pass
        // in the good head.
        int number;
    } cases[] = {
        {{head, good, " 0  1  x  3  4  5  6  7 "}, 3, 13}, // not a number
        {{head, " 0  1  2  3 "}, 2, 62},                   // too short
        {{head, good, "", good}, 3, 62},                   // blank line inside
        {{head, " 0  1  2  3  4  5  6  7  8  9  10  11  12  13  14  15  16  17  18  19  20 "}, 2, 9}, // 23 words
        {{" 50  3  255  1  16711680  2  49344  0  8438015  0  16761024  0  8454143  2  8421631 "}, 1, 380},
        {{" 50  1  red  1  16711680  2  49344  0  8438015  0  16761024  0  8454143  2  8421631 "}, 1, 13},
        {{head, " 0  99999999999  2  3  4  5  6  7 "}, 2, 6}, // overflow
    };
    for (const Case &c : cases) {
        ProbeValues out;
        ProbeLoadError err;
        EXPECT_FALSE(parseProbeValues(c.lines, 0, out, err)) << c.lines.join('|').toStdString();
        EXPECT_EQ(err.line, c.line) << c.lines.join('|').toStdString();
        EXPECT_EQ(err.number, c.number) << c.lines.join('|').toStdString();
    }
    // 21 words (19 numbers between the blanks) and trailing empty lines are fine.
    ProbeValues out;
    ProbeLoadError err;
    EXPECT_TRUE(parseProbeValues({head, " 0  1  2  3  4  5  6  7  8  9  10  11  12  13  14  15  16  17  18 ", "", ""},
                                 0, out, err));
    // The eleven numbers after the first eight do not start a second sample.
    EXPECT_EQ(out.samples.size(), 1u);
}

TEST_F(ProbeValuesFile, CurveSetRoundTripKeepsSampleOrder)
{
    clsDataGraph set;
    set.NumCurve(7);
    ProbeValues v = defaults();
    for (int i = 0; i < 5; ++i)
        v.samples.push_back({i * 64, 100 * i, 200 * i, 3, 4, 5, 0, 0});
    probeSamplesToCurveSet(v, set);
    EXPECT_EQ(set.NumPunti(), 5);
    EXPECT_EQ(set.TimeType(), TimeContinuous);
    ProbeValues back;
    probeSamplesFromCurveSet(set, back);
    ASSERT_EQ(back.samples.size(), 5u);
    // Index 0, the time, and curves 6 and 7 are left out of the comparison.
    for (size_t i = 0; i < 5; ++i)
        for (size_t k = 1; k <= 5; ++k)
            EXPECT_EQ(back.samples[i][k], v.samples[i][k]) << i << "," << k;
}

} // namespace
