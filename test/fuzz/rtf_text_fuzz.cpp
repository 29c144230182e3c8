// The help text reader fed any file. The input is the file's bytes.
//
// Properties: reading never fails and never gives more characters than
// the file has bytes; a file that is not RTF comes back as its
// Windows-1252 text; and the text read, written again by the RTF writer's
// escaping into a document of its own, reads back as the same text (control
// characters other than tab and line feed, which the writer leaves out,
// aside; trailing line ends are not shown).
#include "fuzz_support.h"

#include "common/cp1252.h"
#include "common/rtf_writer.h"
#include "valvetests/rtf_text.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

namespace {

bool looksRtf(const QByteArray &b)
{
    qsizetype k = 0;
    while (k < b.size() && (b[k] == ' ' || b[k] == '\t' || b[k] == '\r' || b[k] == '\n'))
        ++k;
    return b.mid(k, 5).startsWith("{\\rtf");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = RtfPlainText(in);
    FUZZ_CHECK(text.size() <= in.size());
    if (!looksRtf(in)) {
        FUZZ_CHECK(text == fromCp1252(in));
    } else {
        QString kept;
        for (const QChar c : text)
            if (c == u'\t' || c == u'\n' || (c.unicode() >= 32 && c.unicode() != 127))
                kept += c;
        while (kept.endsWith(u'\n'))
            kept.chop(1);
        const QString again = RtfPlainText(("{\\rtf1 " + RtfEscape(kept) + "}").toLatin1());
        FUZZ_CHECK(again == kept);
    }
    fuzz::endInput();
    return 0;
}
