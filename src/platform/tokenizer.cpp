#include "platform/tokenizer.h"

#include "platform/vb.h"

#include <filesystem>

namespace platform {

std::string str_token(std::string& src, char sep)
{
    if (sep == ' ') src = vb::trim(src);
    if (src.empty()) return {};
    size_t p = src.find(sep);
    size_t c = src.find('\r');
    // A CR ends the field only when a separator follows somewhere after it.
    if (c != std::string::npos && p != std::string::npos && c < p) p = c;
    std::string field;
    if (p != std::string::npos) {
        field = src.substr(0, p);
        src.erase(0, p + 1);
    } else {
        field.swap(src);
        src.clear();
    }
    if (!src.empty() && src[0] == '\n') src.erase(0, 1);
    return field;
}

int token_count(std::string_view text, char sep)
{
    std::string copy(text);
    int n = 0;
    while (!copy.empty()) {
        str_token(copy, sep);
        ++n;
    }
    return n;
}

std::string token_n(std::string_view text, char sep, int n)
{
    if (n < 1) return {};
    std::string copy(text), r;
    for (int i = 0; i < n; ++i) r = str_token(copy, sep);
    return r;
}

std::string file_ext(std::string_view name)
{
    auto p = name.rfind('.');
    return p == std::string_view::npos ? std::string() : std::string(name.substr(p));
}

std::string file_strip_ext(std::string_view name)
{
    auto p = name.rfind('.');
    return std::string(p == std::string_view::npos ? name : name.substr(0, p));
}

std::string file_name(std::string_view path)
{
    auto p = path.rfind('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

static std::string current_dir()
{
    std::error_code ec;
    std::string d = std::filesystem::current_path(ec).string();
    return d.empty() ? "/" : d;
}

std::string file_dir(std::string_view path)
{
    auto p = path.rfind('/');
    std::string folder;
    if (p == 0) folder = "/";
    else if (p != std::string_view::npos) folder = std::string(path.substr(0, p));
    if (folder.empty() || folder[0] != '/') {
        std::string cur = current_dir();
        if (cur.back() == '/' || folder.empty()) folder = cur + folder;
        else folder = cur + "/" + folder;
    }
    return folder;
}

std::string file_join(std::string_view folder, std::string_view name)
{
    if (!name.empty() && name[0] == '/') return std::string(name);
    std::string r(folder);
    if (!r.empty() && r.back() != '/') r += '/';
    return r + std::string(name);
}

std::string pad_left(std::string_view value, int width)
{
    if (int(value.size()) >= width) return std::string(value);
    return std::string(size_t(width) - value.size(), ' ') + std::string(value);
}

std::string pad_left(double value, int width) { return pad_left(vb::cstr(value), width); }

std::string str_cut_nul(std::string_view s)
{
    auto p = s.find('\0');
    return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

}  // namespace platform
