// Request data of the device commands: the bytes that follow the byte count
// of a HART request, built from the caller's command, 32-bit parameter and
// data text. Numbers travel most significant byte first.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// Appends the request data of cmd through addByte. A command without
// request data appends nothing. Raises VbError for a data text that cannot
// give the bytes (13 not a number, 6 out of range, 5 too short for
// command 89, ...).
void BuildRequestData(int16_t cmd, int32_t param, const QString &data, const std::function<void(uint8_t)> &addByte);

// A text converted to a byte as the conversion of a text to a byte does:
// a decimal number ("," or "." as decimal point, blanks around allowed)
// rounded halves to even; VbError 13 when the text is not a number, 6 when
// the value lies outside 0 to 255.
uint8_t TextToByte(const QString &text);

// The byte code of a character of a data text: characters 0 to 255 as they
// are, any other in the Windows-1252 set ("?" when it has none).
uint8_t charCode(QChar c);
