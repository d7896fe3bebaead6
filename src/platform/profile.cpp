#include "platform/profile.h"

#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/paths.h"
#include "platform/vb.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <unordered_map>

namespace platform {

namespace {

std::filesystem::path g_settings_file;
SaveFail g_failure = SaveFail::None;   // why the last write failed

}   // namespace

SaveFail profile_write_failure() { return g_failure; }

std::filesystem::path settings_file()
{
    return g_settings_file.empty() ? program_file("roamkit.ini") : g_settings_file;
}

void set_settings_file(const std::filesystem::path& file) { g_settings_file = file; }

namespace {

// Without the blanks and tabs at both ends (a line of the file may be indented either way).
std::string_view trim_view(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// Key name of a key line (text before '=') or nullopt for comments and lines without '='.
std::optional<std::string> key_of(const std::string& line)
{
    const std::string_view t = trim_view(line);
    if (t.empty() || t[0] == ';') return std::nullopt;
    auto e = line.find('=');
    if (e == std::string::npos) return std::nullopt;
    return std::string(trim_view(std::string_view(line).substr(0, e)));
}

// The lines of one settings file with an index of its sections and keys (the first section of a
// name, and in it the first key of a name, as the look-ups find them).
struct Lines {
    std::vector<std::string> v;
    bool bom = false;   // the file begins with a UTF-8 byte order mark, kept before its first line
    struct Section {
        size_t begin = 0, end = 0;   // [begin, end): begin is the header line
        std::unordered_map<std::string, size_t> keys;
    };
    std::unordered_map<std::string, Section> sections;

    void index()
    {
        sections.clear();
        Section* cur = nullptr;
        for (size_t i = 0; i < v.size(); ++i) {
            // A header line "[name]" (the name ends at the last "]", so a name holding "]", as
            // older versions wrote, is found), or a key line (text before '='; not a comment).
            // The names are folded as profile_name_fold() does, without copies of the line.
            const std::string_view line = v[i];
            const std::string_view t = trim_view(line);
            if (t.size() >= 2 && t[0] == '[') {
                if (const auto e = t.rfind(']'); e != std::string_view::npos) {
                    if (cur) cur->end = i;
                    auto [it, fresh] = sections.try_emplace(vb::ucase(trim_view(t.substr(1, e - 1))));
                    cur = nullptr;
                    if (fresh) {
                        cur = &it->second;
                        cur->begin = i;
                    }
                    continue;
                }
            }
            if (!cur || t.empty() || t[0] == ';') continue;
            if (const auto e = line.find('='); e != std::string_view::npos)
                cur->keys.try_emplace(vb::ucase(trim_view(line.substr(0, e))), i);
        }
        if (cur) cur->end = v.size();
    }
};

// What a file on disk was when it was read: a write by anyone else (another program, an editor,
// a file copied in its place) changes it, and the file is read again.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    bool operator==(const Stamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Stamp stamp_of(const std::filesystem::path& file)
{
    Stamp s;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    return s;
}

Lines parse(const std::string& all)
{
    Lines l;
    size_t i = 0;
    // A byte order mark (an editor's) is no part of the first line, which may be a header.
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        l.bom = true;
        i = 3;
    }
    while (i < all.size()) {
        size_t e = all.find('\n', i);
        std::string line = all.substr(i, e == std::string::npos ? std::string::npos : e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        l.v.push_back(std::move(line));
        if (e == std::string::npos) break;
        i = e + 1;
    }
    l.index();
    return l;
}

// The files read so far, each kept as read (or as last written) until it changes on disk.
struct Cached {
    Stamp stamp;
    Lines lines;
};
std::map<std::filesystem::path, Cached>& cache()
{
    static std::map<std::filesystem::path, Cached> c;
    return c;
}

// The lines of a file: read once, then kept while the file on disk stays the one read (`fresh`:
// read in any case, as a write does under its lock).
// `read_ok`, when given, turns false when the file is there but could not be read whole (a write
// then stops: the lines it would put back are not the file's); `why_not` then tells why (a pipe,
// a device or a folder under the name: NotRegular, Folder).
Lines& load(const std::filesystem::path& file, bool fresh = false, bool* read_ok = nullptr,
            SaveFail* why_not = nullptr)
{
    const Stamp now = stamp_of(file);
    auto it = cache().find(file);
    if (!fresh && it != cache().end() && it->second.stamp == now) return it->second.lines;
    Cached c;
    c.stamp = now;
    if (now.exists) {
        // read as the saves read a file: a pipe or a device under the name is refused at once
        SaveFail why = SaveFail::None;
        const std::optional<std::string> all = read_file(file, &why);
        if (!all) {
            if (read_ok) *read_ok = false;
            if (why_not) *why_not = why == SaveFail::None ? SaveFail::Other : why;
            cache().erase(file);
            static Lines none;
            none = Lines{};
            return none;
        }
        c.lines = parse(*all);
    }
    return (cache()[file] = std::move(c)).lines;
}

// Writes the changed lines; the kept copy follows the file (or is dropped when the write failed,
// so the next read takes the file as it is).
bool save(const std::filesystem::path& file, Lines& l)
{
    l.index();
    std::string out = l.bom ? "\xEF\xBB\xBF" : "";
    for (const auto& s : l.v) {
        out += s;
        out += "\r\n";
    }
    const bool ok = write_file_atomic(file, out, &g_failure);
    auto it = cache().find(file);
    if (it != cache().end()) {
        if (ok) it->second.stamp = stamp_of(file);
        else cache().erase(it);
    }
    return ok;
}

// [begin, end) line range of the first section with that name; begin is the header line.
bool find_section(const Lines& l, const std::string& section, size_t& begin, size_t& end)
{
    auto it = l.sections.find(profile_name_fold(section));
    if (it == l.sections.end()) return false;
    begin = it->second.begin;
    end = it->second.end;
    return true;
}

std::optional<size_t> find_key(const Lines& l, const std::string& section, const std::string& key)
{
    auto it = l.sections.find(profile_name_fold(section));
    if (it == l.sections.end()) return std::nullopt;
    auto k = it->second.keys.find(profile_name_fold(key));
    if (k == it->second.keys.end()) return std::nullopt;
    return k->second;
}

// How long a write waits for another program's write to end before it gives up (and is told as
// any failed write is).
constexpr int kLockWaitMs = 10000;
// One change of a file: under its lock, on the lines as the file holds them now. `change` edits
// the lines and returns whether there is anything to write.
template <class Change>
bool change_locked(const std::filesystem::path& file, Change change)
{
    // The lock lies beside the file the path leads to, so that every spelling of the path (and a
    // symbolic link to the file) takes the same lock.
    std::error_code ec;
    std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    if (ec) target = file;
    g_failure = SaveFail::None;
    FileLock lock;
    if (!lock.take(target.string() + ".lock", kLockWaitMs)) {
        g_failure = save_fail_of(errno);
        return false;
    }
    bool read_ok = true;
    SaveFail why = SaveFail::Other;
    Lines& l = load(file, true, &read_ok, &why);
    if (!read_ok) {
        g_failure = why;
        return false;
    }
    if (!change(l)) return true;
    return save(file, l);
}

// The value as the readers give it: the blanks at both ends taken off, then one pair of enclosing
// quotes; at most 1023 bytes.
std::string value_read(std::string_view raw)
{
    std::string r(trim_view(raw));
    if (r.size() >= 2 && (r.front() == '"' || r.front() == '\'') && r.back() == r.front())
        r = r.substr(1, r.size() - 2);
    if (r.size() > 1023) r.resize(1023);
    return r;
}

// The text written for a value: the value itself when it reads back as itself (the blanks at its
// ends aside), else the value in double quotes, which the reader takes off again.
std::string value_form(const std::string& value)
{
    const std::string_view bare = vb::trim_view(value);
    if (value_read(value) == bare) return value;
    return "\"" + std::string(bare) + "\"";
}

std::optional<std::string> raw_value(const std::filesystem::path& file, const std::string& section,
                                     const std::string& key)
{
    const Lines& l = load(file);
    auto k = find_key(l, section, key);
    if (!k) return std::nullopt;
    const std::string& line = l.v[*k];
    return std::string(trim_view(std::string_view(line).substr(line.find('=') + 1)));
}

}   // namespace

std::string profile_get(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& def)
{
    auto v = raw_value(file, section, key);
    return value_read(v ? *v : def);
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

std::string profile_name_fold(std::string_view name) { return vb::ucase(trim_view(name)); }

bool profile_text_ok(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// (A header "[name]" ends at its last "]": every text a line can hold names a section.)
bool profile_section_ok(std::string_view section) { return profile_text_ok(section); }

bool profile_key_ok(std::string_view key)
{
    const std::string_view k = vb::trim_view(key);
    return profile_text_ok(key) && !k.empty() && key.find('=') == std::string_view::npos && k[0] != '[' && k[0] != ';';
}

bool profile_value_ok(std::string_view value) { return profile_text_ok(value) && vb::trim_view(value).size() <= 1023; }

bool profile_write(const std::filesystem::path& file, const std::string& section, const std::string& key,
                   const std::optional<std::string>& value)
{
    if (!profile_section_ok(section) || !profile_key_ok(key) || (value && !profile_value_ok(*value))) return false;
    const std::optional<std::string> line = value ? std::optional(key + "=" + value_form(*value)) : std::nullopt;
    return change_locked(file, [&](Lines& l) {
        size_t b, e;
        if (!find_section(l, section, b, e)) {
            if (!line) return false;
            if (!l.v.empty() && !trim_view(l.v.back()).empty()) l.v.push_back("");
            l.v.push_back("[" + section + "]");
            l.v.push_back(*line);
            return true;
        }
        auto k = find_key(l, section, key);
        if (k) {
            if (line) l.v[*k] = *line;
            else l.v.erase(l.v.begin() + long(*k));
        } else {
            if (!line) return false;
            size_t at = e;   // after the last non-empty line of the section
            while (at > b + 1 && trim_view(l.v[at - 1]).empty()) --at;
            l.v.insert(l.v.begin() + long(at), *line);
        }
        return true;
    });
}

bool profile_rename_keys(const std::filesystem::path& file, const std::string& section,
                         const std::map<std::string, std::string>& renamed)
{
    if (!profile_section_ok(section)) return false;
    for (const auto& [from, to] : renamed)
        if (!to.empty() && !profile_key_ok(to)) return false;
    return change_locked(file, [&](Lines& l) {
        size_t b, e;
        if (!find_section(l, section, b, e)) return false;
        bool changed = false;
        for (size_t i = e; i-- > b + 1;) {
            const auto k = key_of(l.v[i]);
            if (!k) continue;
            const auto to = renamed.find(profile_name_fold(*k));
            if (to == renamed.end()) continue;
            if (to->second.empty()) l.v.erase(l.v.begin() + long(i));
            else l.v[i] = to->second + l.v[i].substr(l.v[i].find('='));
            changed = true;
        }
        return changed;
    });
}

bool profile_delete_key(const std::filesystem::path& file, const std::string& section, const std::string& key)
{
    return profile_write(file, section, key, std::nullopt);
}

bool profile_delete_section(const std::filesystem::path& file, const std::string& section)
{
    if (!profile_section_ok(section)) return false;
    return change_locked(file, [&](Lines& l) {
        size_t b, e;
        if (!find_section(l, section, b, e)) return false;
        l.v.erase(l.v.begin() + long(b), l.v.begin() + long(e));
        return true;
    });
}

std::vector<std::string> profile_keys(const std::filesystem::path& file, const std::string& section)
{
    std::vector<std::string> r;
    Lines& l = load(file);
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
