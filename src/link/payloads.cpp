#include "link/payloads.h"

#include "common/cp1252.h"
#include "common/vb.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "platform/nm_conv.h"

#include <array>

namespace {

QString commaToDot(QString s) { return s.replace(QLatin1Char(','), QLatin1Char('.')); }

// The leading number of a text, "," or "." as decimal point; 0 when none.
double valPunto(const QString &text) { return Val(commaToDot(text)); }
float valPuntoSingle(const QString &text) { return float(valPunto(text)); }

// A whole text converted to a number; type mismatch when it is not one.
double textToNumber(const QString &text)
{
    if (!IsNumeric(text, true))
        throw VbError(vb::ErrTypeMismatch);
    return Val(commaToDot(text));
}

QString hook(const std::function<QString()> &f) { return f ? f() : QString(); }

// text padded with blanks (or cut) to n characters, in capitals.
QString padUpper(const QString &text, int n) { return text.leftJustified(n, QLatin1Char(' '), true).toUpper(); }

// Packs n characters of text; appends the bytes when the conversion gave
// all of them. Returns whether it did.
bool appendPacked(const QString &text, int n, const std::function<void(uint8_t)> &addByte)
{
    std::array<uint8_t, 32> buf{};
    QString t = text;
    const int16_t made = clsPacket::PackAscii(0, uint8_t(n), t, 0, buf);
    if (made != n * 6 / 8)
        return false;
    for (int i = 0; i < made; ++i)
        addByte(buf[size_t(i)]);
    return true;
}

void appendCode(int32_t param, const std::function<void(uint8_t)> &addByte)
{
    std::array<uint8_t, 2> b{};
    getBytesUShortIeeeINV(param, b);
    addByte(b[0]);
    addByte(b[1]);
}

} // namespace

uint8_t charCode(QChar c)
{
    // Texts built from byte values hold them as the characters 0 to 255;
    // any other character is taken in the Windows-1252 set.
    if (c.unicode() < 256)
        return uint8_t(c.unicode());
    const QByteArray b = toCp1252(QString(c));
    return b.isEmpty() ? uint8_t('?') : uint8_t(b[0]);
}

uint8_t TextToByte(const QString &text) { return CByte(textToNumber(text)); }

void BuildRequestData(int16_t cmd, int32_t param, const QString &data, const std::function<void(uint8_t)> &addByte)
{
    switch (cmd) {
    case 6: // write polling address
        addByte(TextToByte(data));
        addByte(0);
        break;
    case 17: // write message
        appendPacked(padUpper(data, 32), 32, addByte);
        break;
    case 18: { // write tag, descriptor, date
        const QString tag = param == 1 ? data : hook(linkHooks().hartTag);
        if (!appendPacked(padUpper(tag, 8), 8, addByte))
            break;
        const QString desc = param == 2 ? data : hook(linkHooks().hartDesc);
        if (!appendPacked(padUpper(desc, 16), 16, addByte))
            break;
        const QString date = param == 3 ? data : hook(linkHooks().hartDate);
        if (date.size() < 10)
            break;
        const uint8_t day = TextToByte(Mid(date, 4, 2));
        const uint8_t month = TextToByte(Mid(date, 1, 2));
        const uint8_t year = CByte(textToNumber(Mid(date, 7, 4)) - 1900);
        addByte(day);
        addByte(month);
        addByte(year);
        break;
    }
    case 19: { // write final assembly number: 24 bits
        std::array<uint8_t, 4> b{};
        getBytesLongDIeeeINV(valPunto(data), b);
        addByte(b[1]);
        addByte(b[2]);
        addByte(b[3]);
        break;
    }
    case 33: // read device variables
        if (param == 0) {
            addByte(0), addByte(1), addByte(2);
        } else if (param == 3) {
            addByte(3), addByte(4), addByte(5);
        } else if (param == 6) {
            addByte(6), addByte(7);
        }
        break;
    case 51: // write dynamic-variable assignment
        for (int i = 1; i <= 4; ++i)
            addByte(TextToByte(Mid(data, i, 1)));
        break;
    case 89: { // set real-time clock: the character codes of 10 characters
        if (data.size() < 10)
            throw VbError(vb::ErrInvalidCall);
        for (int i = 0; i < 10; ++i)
            addByte(charCode(data[i]));
        break;
    }
    case 129:
    case 131:
    case 133:
    case 135: // read a parameter
        appendCode(param, addByte);
        break;
    case 128: { // write a single-precision parameter
        appendCode(param, addByte);
        std::array<uint8_t, 4> b{};
        getBytesSingleIeeeINV(valPuntoSingle(data), b);
        for (uint8_t x : b)
            addByte(x);
        break;
    }
    case 130: { // write a 32-bit parameter
        appendCode(param, addByte);
        std::array<uint8_t, 4> b{};
        getBytesLongDIeeeINV(valPunto(data), b);
        for (uint8_t x : b)
            addByte(x);
        break;
    }
    case 132: // write a byte parameter
        appendCode(param, addByte);
        addByte(CByte(valPuntoSingle(data)));
        break;
    case 150: { // fast-capture control
        addByte(CByte(param));
        const int32_t v = CLng(valPuntoSingle(data));
        std::array<uint8_t, 2> b{};
        getBytesUShortIeeeINV(v, b);
        addByte(b[0]);
        addByte(b[1]);
        break;
    }
    default:
        break;
    }
}
