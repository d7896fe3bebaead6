// Windows-1252 text <-> QString, at the edge between program text and widgets.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

QString to_q(std::string_view s);       // Windows-1252 bytes -> QString
std::string from_q(const QString& s);   // QString -> Windows-1252 bytes ("?" for what has no byte)
bool in_1252(const QString& s);         // every character of s has a Windows-1252 byte
// UTF-8 (source literals, file-system paths) <-> Windows-1252 bytes.
std::string utf8_to_1252(std::string_view s);
// The Windows-1252 byte of a Unicode character; -1 when the code page has none.
int w1252_byte(uint32_t u);
std::string w1252_to_utf8(std::string_view s);

}   // namespace platform
