// The test code's own number texts (fixtures it writes, outside tools' output it reads) keep the
// point whatever the locale the test program runs under: the C library's conversions are called
// with the C locale for this thread for the length of the call only, so that the program's own
// code still runs under the user's locale (./test runs the tests under de_DE.UTF-8).
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace test {

class CNumbers {
public:
    CNumbers() : kept_(uselocale(c_locale())) {}
    ~CNumbers() { uselocale(kept_); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t c_locale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t kept_;
};

inline double c_stod(const std::string& s, size_t* end = nullptr)
{
    CNumbers c;
    return std::stod(s, end);
}
inline float c_stof(const std::string& s, size_t* end = nullptr)
{
    CNumbers c;
    return std::stof(s, end);
}
inline double c_atof(const char* s)
{
    CNumbers c;
    return std::atof(s);
}
inline double c_strtod(const char* s, char** end)
{
    CNumbers c;
    return std::strtod(s, end);
}
inline std::string c_to_string(double v)
{
    CNumbers c;
    return std::to_string(v);
}
template <class... A>
int c_snprintf(char* buf, size_t n, const char* format, A... a)
{
    CNumbers c;
    return std::snprintf(buf, n, format, a...);
}
template <class... A>
int c_printf(const char* format, A... a)
{
    CNumbers c;
    return std::printf(format, a...);
}

}   // namespace test
