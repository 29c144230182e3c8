// The probe values file reader: the input is the file's bytes. Reading
// never raises, the fast buffer's bound holds, and a file that loads
// writes lines that load to the same values.
#include "fuzz_support.h"

#include "graphs/probe_values_file.h"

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
    ProbeValues v;
    ProbeLoadError err;
    if (parseProbeValues(lines, kProbeFixMaxSamples, v, err, QStringLiteral("fuzz.txt"))) {
        FUZZ_CHECK(v.samples.size() <= kProbeFixMaxSamples);
        ProbeValues again;
        again.check = v.check;
        again.colour = v.colour;
        FUZZ_CHECK(parseProbeValues(probeValuesLines(v), kProbeFixMaxSamples, again, err));
        FUZZ_CHECK(again.samples == v.samples);
        FUZZ_CHECK(again.check == v.check && again.colour == v.colour);
    } else {
        FUZZ_CHECK(err.line > 0 && !err.description.isEmpty());
    }
    fuzz::endInput();
    return 0;
}
