// HART packed ASCII, both ways.
//
// Input: a flag byte (bit 0: unpack, else pack; bit 1: the text as UTF-16
// units, else one character a byte), the length, the start index, the
// size of the byte array, then the bytes (or the text).
//
// Properties: a conversion either raises one of its run-time errors or
// succeeds; packing writes nothing before start nor beyond the byte after
// the last one it completes; unpacking then packing gives the bytes back,
// and packing then unpacking gives each character's 6-bit form.
#include "fuzz_support.h"

#include "common/vb.h"
#include "link/cls_packet.h"
#include "link/payloads.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

namespace {

// The character a 6-bit code unpacks to.
QChar unpackedChar(uint8_t code) { return QChar(char16_t((code & 0x20) ? code : code + 0x40)); }

void unpackThenPack(uint8_t length, uint8_t start, std::vector<uint8_t> bytes)
{
    QString text = QStringLiteral("unchanged");
    int16_t n = 0;
    try {
        n = clsPacket::PackAscii(1, length, text, start, bytes);
    } catch (const VbError &e) {
        FUZZ_CHECK(e.number == vb::ErrOverflow || e.number == vb::ErrSubscript);
        FUZZ_CHECK(text == QStringLiteral("unchanged"));
        return;
    }
    if (n < 0) {
        FUZZ_CHECK(n == -1 && length > 50);
        return;
    }
    FUZZ_CHECK(n == length * 8 / 6 && text.size() == n);
    for (QChar c : text)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() <= 0x5F);
    std::vector<uint8_t> again(64, 0xA5);
    const int16_t made = clsPacket::PackAscii(0, uint8_t(text.size()), text, 0, again);
    FUZZ_CHECK(made == text.size() * 6 / 8);
    for (int i = 0; i < made; ++i)
        FUZZ_CHECK(again[size_t(i)] == bytes[size_t(start) + size_t(i)]);
}

void packThenUnpack(uint8_t length, uint8_t start, size_t arraySize, const QString &source)
{
    QString text = source;
    std::vector<uint8_t> bytes(arraySize, 0xA5);
    int16_t n = 0;
    try {
        n = clsPacket::PackAscii(0, length, text, start, bytes);
    } catch (const VbError &e) {
        FUZZ_CHECK(e.number == vb::ErrOverflow || e.number == vb::ErrSubscript);
        return;
    }
    FUZZ_CHECK(text == source);
    if (n < 0) {
        FUZZ_CHECK((n == -1 && length > 50) || (n == -2 && source.size() < length));
        return;
    }
    FUZZ_CHECK(n == length * 6 / 8);
    // Nothing before start, nothing beyond the byte after the last whole one.
    const size_t lastTouched = size_t(start) + size_t(length) * 6 / 8;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (i < start || i > lastTouched)
            FUZZ_CHECK(bytes[i] == 0xA5);

    if (n == 0)
        return; // nothing packed, and start may lie beyond the array
    QString back;
    const int16_t chars = clsPacket::PackAscii(1, uint8_t(n), back, start, bytes);
    FUZZ_CHECK(chars == n * 8 / 6 && back.size() == chars);
    for (int i = 0; i < chars; ++i)
        FUZZ_CHECK(back[i] == unpackedChar(charCode(source[i]) & 0x3F));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t flags = in.byte();
    const uint8_t length = in.byte();
    const uint8_t start = in.byte();
    const size_t arraySize = in.byte();
    if (flags & 1) {
        const QByteArray b = in.bytes(arraySize);
        std::vector<uint8_t> bytes(b.begin(), b.end());
        unpackThenPack(length, start, bytes);
    } else {
        const QString text = (flags & 2) ? in.restUtf16() : QString::fromLatin1(in.rest());
        packThenUnpack(length, start, arraySize, text);
    }
    fuzz::endInput();
    return 0;
}
