// The graph data file reader: the input is the file's bytes. Reading never
// raises; a file that loads is written again, and that text loads to the
// same samples and writes the same text again.
#include "fuzz_support.h"

#include "graphs/graph_data_file.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    GraphFileData d;
    GraphFileLoadError err;
    if (parseGraphFile(lines, 0, d, err, QStringLiteral("fuzz.txt")) && d.idFormat == 1) {
        FUZZ_CHECK(d.colours.size() * GraphFileData::kStride == d.values.size());
        const QStringList once = graphFileLines(d, 0);
        GraphFileData again;
        FUZZ_CHECK(parseGraphFile(once, 0, again, err));
        FUZZ_CHECK(again.values == d.values);
        FUZZ_CHECK(again.colours == d.colours);
        again.nmVersion = d.nmVersion;
        FUZZ_CHECK(graphFileLines(again, 0) == once);
    }
    fuzz::endInput();
    return 0;
}
