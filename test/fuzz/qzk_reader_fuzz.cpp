// The configuration file reader: the input is a ".qzk" file's bytes, read
// as the tool reads the file (Windows-1252, any line ends) and parsed for
// a QZ and for a QZM device.
//
// Properties: a file that fails leaves the values as they were; a file
// that reads is written back by the writer into lines that read again and
// are written back unchanged (save, load, save gives the same file).
#include "fuzz_support.h"

#include "common/text_file.h"
#include "params/config_file_data.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir(fuzz::runFolder()).filePath(QStringLiteral("input.qzk"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    QStringList lines;
    FUZZ_CHECK(readTextFileLines(path, kConfigFileKind, lines));

    for (const ConfigReadContext ctx : {ConfigReadContext{true, false}, ConfigReadContext{false, true}}) {
        // Values that a failing read must leave alone.
        ConfigFileValues values;
        values.fields[3] = QStringLiteral("12.5");
        values.verSwStr = QStringLiteral("QZN_2.4.000 H");
        const QStringList before = BuildConfigFileLines(values);
        ConfigReadError error;
        if (!ParseConfigFileLines(lines, ctx, values, error)) {
            FUZZ_CHECK(BuildConfigFileLines(values) == before);
            if (error.kind == ConfigReadError::Kind::NoConfigLine) {
                FUZZ_CHECK(error.line == 0);
                continue;
            }
            FUZZ_CHECK(error.line >= 1 && error.line <= lines.size());
            FUZZ_CHECK(error.text == lines[error.line - 1]);
            continue;
        }
        const QStringList written = BuildConfigFileLines(values);
        ConfigFileValues again;
        FUZZ_CHECK(ParseConfigFileLines(written, ctx, again, error));
        FUZZ_CHECK(BuildConfigFileLines(again) == written);
    }
    fuzz::endInput();
    return 0;
}
