#include "platform/profile.h"

#include "platform/fileio.h"
#include "platform/vb.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {

struct Lines {
    std::vector<std::string> v;
};

Lines load(const std::filesystem::path& file)
{
    Lines l;
    std::ifstream in(file, std::ios::binary);
    if (!in) return l;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    size_t i = 0;
    while (i < all.size()) {
        size_t e = all.find('\n', i);
        std::string line = all.substr(i, e == std::string::npos ? std::string::npos : e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        l.v.push_back(line);
        if (e == std::string::npos) break;
        i = e + 1;
    }
    return l;
}

bool save(const std::filesystem::path& file, const Lines& l)
{
    std::string out;
    for (const auto& s : l.v) {
        out += s;
        out += "\r\n";
    }
    return write_file_atomic(file, out);
}

std::string trimws(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

bool same(const std::string& a, const std::string& b) { return vb::ucase(trimws(a)) == vb::ucase(trimws(b)); }

// Section name of a header line, or nullopt.
std::optional<std::string> section_of(const std::string& line)
{
    std::string t = trimws(line);
    if (t.size() < 2 || t[0] != '[') return std::nullopt;
    // The name ends at the last "]", so a name holding "]" (written by older versions) is found.
    auto e = t.rfind(']');
    if (e == std::string::npos) return std::nullopt;
    return t.substr(1, e - 1);
}

// Key name of a key line (text before '=') or nullopt for comments and lines without '='.
std::optional<std::string> key_of(const std::string& line)
{
    std::string t = trimws(line);
    if (t.empty() || t[0] == ';') return std::nullopt;
    auto e = line.find('=');
    if (e == std::string::npos) return std::nullopt;
    return trimws(line.substr(0, e));
}

// [begin, end) line range of the first section with that name; begin is the header line.
bool find_section(const Lines& l, const std::string& section, size_t& begin, size_t& end)
{
    for (size_t i = 0; i < l.v.size(); ++i) {
        auto s = section_of(l.v[i]);
        if (s && same(*s, section)) {
            begin = i;
            end = i + 1;
            while (end < l.v.size() && !section_of(l.v[end])) ++end;
            return true;
        }
    }
    return false;
}

std::optional<size_t> find_key(const Lines& l, size_t begin, size_t end, const std::string& key)
{
    for (size_t i = begin + 1; i < end; ++i) {
        auto k = key_of(l.v[i]);
        if (k && same(*k, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> raw_value(const std::filesystem::path& file, const std::string& section,
                                     const std::string& key)
{
    Lines l = load(file);
    size_t b, e;
    if (!find_section(l, section, b, e)) return std::nullopt;
    auto k = find_key(l, b, e, key);
    if (!k) return std::nullopt;
    const std::string& line = l.v[*k];
    return trimws(line.substr(line.find('=') + 1));
}

}   // namespace

std::string profile_get(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& def)
{
    auto v = raw_value(file, section, key);
    std::string r = v ? *v : trimws(def);
    if (r.size() >= 2 && (r.front() == '"' || r.front() == '\'') && r.back() == r.front())
        r = r.substr(1, r.size() - 2);
    if (r.size() > 1023) r.resize(1023);
    return r;
}

long profile_get_int(const std::filesystem::path& file, const std::string& section, const std::string& key, long def)
{
    auto v = raw_value(file, section, key);
    if (!v) return def;
    const std::string& s = *v;
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    long long r = 0;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        for (i += 2; i < s.size(); ++i) {
            char c = s[i];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) break;
            r = (r * 16 + d) & 0xFFFFFFFFLL;
        }
    } else {
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            r = r * 10 + (s[i] - '0');
            if (r > 0xFFFFFFFFLL) r &= 0xFFFFFFFFLL;
        }
    }
    if (neg) r = -r;
    // the value is a 32-bit number
    return long(int32_t(uint32_t(r & 0xFFFFFFFFLL)));
}

bool profile_has(const std::filesystem::path& file, const std::string& section, const std::string& key)
{
    return raw_value(file, section, key).has_value();
}

bool profile_write(const std::filesystem::path& file, const std::string& section, const std::string& key,
                   const std::optional<std::string>& value)
{
    Lines l = load(file);
    size_t b, e;
    if (!find_section(l, section, b, e)) {
        if (!value) return true;
        if (!l.v.empty() && !trimws(l.v.back()).empty()) l.v.push_back("");
        l.v.push_back("[" + section + "]");
        l.v.push_back(key + "=" + *value);
        return save(file, l);
    }
    auto k = find_key(l, b, e, key);
    if (k) {
        if (value) l.v[*k] = key + "=" + *value;
        else l.v.erase(l.v.begin() + long(*k));
    } else {
        if (!value) return true;
        size_t at = e;   // after the last non-empty line of the section
        while (at > b + 1 && trimws(l.v[at - 1]).empty()) --at;
        l.v.insert(l.v.begin() + long(at), key + "=" + *value);
    }
    return save(file, l);
}

bool profile_delete_key(const std::filesystem::path& file, const std::string& section, const std::string& key)
{
    return profile_write(file, section, key, std::nullopt);
}

bool profile_delete_section(const std::filesystem::path& file, const std::string& section)
{
    Lines l = load(file);
    size_t b, e;
    if (!find_section(l, section, b, e)) return true;
    l.v.erase(l.v.begin() + long(b), l.v.begin() + long(e));
    return save(file, l);
}

std::vector<std::string> profile_keys(const std::filesystem::path& file, const std::string& section)
{
    std::vector<std::string> r;
    Lines l = load(file);
    size_t b, e;
    if (!find_section(l, section, b, e)) return r;
    for (size_t i = b + 1; i < e; ++i)
        if (auto k = key_of(l.v[i])) r.push_back(*k);
    return r;
}

std::string profile_keys_raw(const std::filesystem::path& file, const std::string& section)
{
    std::string r;
    for (const auto& k : profile_keys(file, section)) {
        r += k;
        r += '\0';
    }
    return r;
}

}   // namespace platform
