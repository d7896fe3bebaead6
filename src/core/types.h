// Small value types shared by the tables: the position in semicircles and the fixed-length text.
#pragma once

#include "core/pos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace core {

// A text of exactly N characters, as the fixed-length strings of the records: a shorter value
// is padded with blanks on the right, a longer one cut. A text that was never set holds N NUL
// characters, which is how readers recognise an unset name.
template <int N>
class fixed_str {
public:
    fixed_str() : s_(N, '\0') {}
    fixed_str(std::string_view v) { assign(v); }
    fixed_str(const char* v) { assign(v); }
    fixed_str(const std::string& v) { assign(v); }
    fixed_str& operator=(std::string_view v)
    {
        assign(v);
        return *this;
    }
    fixed_str& operator=(const char* v)
    {
        assign(v);
        return *this;
    }
    fixed_str& operator=(const std::string& v)
    {
        assign(v);
        return *this;
    }

    const std::string& str() const { return s_; }
    operator const std::string&() const { return s_; }
    const char* c_str() const { return s_.c_str(); }
    static constexpr int size() { return N; }
    char operator[](int i) const { return s_[i]; }

    friend bool operator==(const fixed_str& a, const fixed_str& b) { return a.s_ == b.s_; }
    template <class T>
    requires(std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, fixed_str>) friend bool operator==(
        const fixed_str& a, const T& b)
    {
        return a.s_ == std::string_view(b);
    }
    friend std::string operator+(const fixed_str& a, std::string_view b) { return a.s_ + std::string(b); }
    friend std::string operator+(std::string_view a, const fixed_str& b) { return std::string(a) + b.s_; }

private:
    void assign(std::string_view v)
    {
        s_.assign(v.substr(0, N));
        s_.resize(N, ' ');
    }
    std::string s_;
};

// The text padded with blanks (or cut) to n characters.
inline std::string pad_right(std::string_view s, size_t n)
{
    std::string r(s.substr(0, n));
    r.resize(n, ' ');
    return r;
}

}   // namespace core
