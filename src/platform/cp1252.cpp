#include "platform/cp1252.h"

#include "platform/regional.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace platform {

// 0x80..0x9F; 0 where the code page has no character (the byte maps to the C1 control).
static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

static char16_t dec(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        char16_t c = kHigh[b - 0x80];
        return c ? c : char16_t(b);
    }
    return char16_t(b);
}

static int enc(uint u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return int(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == u) return 0x80 + i;
    if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) return int(u);
    return -1;
}

QString to_q(std::string_view s)
{
    QString r;
    r.reserve(qsizetype(s.size()));
    for (unsigned char b : s) r.append(QChar(dec(b)));
    return r;
}

// A character the code page has no byte for that still has a program text: a decimal digit of
// any script is its ASCII digit, the Arabic decimal separator the decimal sign the program shows
// under the user's locale ("." where the locale's own sign cannot be held). 0 for none.
static char typed_form(uint u)
{
    if (QChar::category(char32_t(u)) == QChar::Number_DecimalDigit) {
        const int v = QChar::digitValue(char32_t(u));
        if (v >= 0 && v <= 9) return char('0' + v);
    }
    if (u == 0x066B) return decimal_regional(".")[0];
    return 0;
}

std::string from_q(const QString& s)
{
    std::string r;
    const auto ucs = s.toUcs4();
    r.reserve(size_t(ucs.size()));
    for (uint u : ucs) {
        int b = enc(u);
        if (b < 0) b = static_cast<unsigned char>(typed_form(u));
        r += b <= 0 && u != 0 ? '?' : char(b);
    }
    return r;
}

bool in_1252(const QString& s)
{
    const auto ucs = s.toUcs4();
    return std::all_of(ucs.begin(), ucs.end(), [](uint u) { return enc(u) >= 0; });
}

int w1252_byte(uint32_t u) { return enc(u); }

std::string utf8_to_1252(std::string_view s) { return from_q(QString::fromUtf8(s.data(), qsizetype(s.size()))); }

std::string w1252_to_utf8(std::string_view s) { return to_q(s).toStdString(); }

}   // namespace platform
