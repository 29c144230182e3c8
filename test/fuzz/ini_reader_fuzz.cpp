// The ini file reader: the input is the bytes of "NMQZ.ini" beside the
// program. Reading never raises, and the three values end positive (a
// value that is not a number, or is 0 or below, keeps its default).
#include "fuzz_support.h"

#include "mainwin/startup.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile f(IniFileName());
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    gNpGraph = -1;
    gTGraph232 = -1;
    gTGraphHart = -1;
    LeggiIni();
    FUZZ_CHECK(gNpGraph > 0);
    FUZZ_CHECK(gTGraph232 > 0);
    FUZZ_CHECK(gTGraphHart > 0);
    fuzz::endInput();
    return 0;
}
