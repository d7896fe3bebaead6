// Hand layout of waypoint-file bytes for the tests: each call appends one field as the file's
// tables describe it (little-endian integers, counted strings with an i16 length, fixed texts
// blank-padded), so expected files are spelled out field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace test {

class Bytes {
public:
    Bytes& raw(std::string_view s)
    {
        b_ += s;
        return *this;
    }
    Bytes& ch(char c)
    {
        b_ += c;
        return *this;
    }
    Bytes& i16(int v)
    {
        uint16_t u = uint16_t(int16_t(v));
        b_ += char(u & 0xFF);
        b_ += char(u >> 8);
        return *this;
    }
    Bytes& i32(long long v)
    {
        uint32_t u = uint32_t(int32_t(v));
        for (int k = 0; k < 4; ++k) b_ += char((u >> (8 * k)) & 0xFF);
        return *this;
    }
    Bytes& fixed(std::string_view s, size_t n)
    {
        std::string t(s.substr(0, n));
        t.resize(n, ' ');
        b_ += t;
        return *this;
    }
    Bytes& counted(std::string_view s)
    {
        i16(int(s.size()));
        b_ += s;
        return *this;
    }
    const std::string& str() const { return b_; }
    operator const std::string&() const { return b_; }
    operator std::string_view() const { return b_; }
    size_t size() const { return b_.size(); }

private:
    std::string b_;
};

// Header of version 203.
inline Bytes wp_head203(std::string_view datum, std::string_view form, std::string_view zone, int sort,
                        std::string_view refp, long lat, long lon, long scale, std::string_view title)
{
    Bytes b;
    b.raw("Roamkit waypoints").i16(203).counted(datum).counted(form).counted(zone).i16(sort);
    b.fixed(refp, 6).i32(lat).i32(lon).i32(scale).counted(title);
    return b;
}

// A waypoint block of version 203.
inline Bytes& wp_w203(Bytes& b, std::string_view name, std::string_view comment, long lat, long lon, long time,
                      int prox, int symb, int alt)
{
    b.ch('W').fixed(name, 6).counted(comment).i32(lat).i32(lon).i32(time).i16(prox).i16(symb).i16(alt);
    return b;
}

// A route block of versions 200 and later.
inline Bytes& wp_r200(Bytes& b, std::string_view name, std::string_view keys, int colour, std::string_view speeds = "",
                      std::string_view corr = "", std::string_view instr = "")
{
    b.ch('R').fixed(name, 16).counted(keys).i16(colour).counted(speeds).counted(corr).counted(instr);
    return b;
}

}   // namespace test
