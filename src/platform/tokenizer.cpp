/*
 * Fields are cut from a text by Tokens, which moves a start index and an end index over a
 * string_view without copying; str_token, token_count and token_n each run one Tokens over their
 * text. The file-name helpers split at the last "/" or ".", and file_dir makes a relative folder
 * absolute against the current directory.
 */
#include "platform/tokenizer.h"

#include "platform/vb.h"

#include <filesystem>

namespace platform {

std::string_view Tokens::next()
{
    // The end is trimmed again on each call, so end_ can shrink and trailing blanks never become a
    // field.
    if (sep_ == ' ') {
        while (pos_ < end_ && s_[pos_] == ' ') ++pos_;
        while (end_ > pos_ && s_[end_ - 1] == ' ') --end_;
    }
    if (pos_ >= end_) return {};
    const std::string_view rest = s_.substr(pos_, end_ - pos_);
    size_t p = rest.find(sep_);
    std::string_view field;
    if (p != std::string_view::npos) {
        // a CR before the separator ends the field there
        const size_t c = rest.substr(0, p).find('\r');
        // For "a\r\nb c" with the blank separator, the blank is at 4 and the CR at 1, so the field
        // is "a", pos_ becomes 2, and the LF check below moves it to 3.
        if (c != std::string_view::npos) p = c;
        field = rest.substr(0, p);
        pos_ += p + 1;
    } else {
        field = rest;
        pos_ = end_;
    }
    if (pos_ < end_ && s_[pos_] == '\n') ++pos_;
    return field;
}

std::string str_token(std::string& src, char sep)
{
    Tokens t(src, sep);
    std::string field(t.next());
    const std::string_view rest = t.rest();
    // rest views src, so the pointer difference is its offset; resizing first drops blanks trimmed
    // from the end while that offset still holds.
    const size_t from = size_t(rest.data() - src.data());
    src.resize(from + rest.size());
    src.erase(0, from);
    return field;
}

int token_count(std::string_view text, char sep)
{
    Tokens t(text, sep);
    int n = 0;
    // For "a," with separator ",", the first field leaves pos_ at end_, so the count is 1.
    for (; !t.empty(); ++n) t.next();
    return n;
}

std::string token_n(std::string_view text, char sep, int n)
{
    if (n < 1) return {};
    Tokens t(text, sep);
    std::string_view r;
    // Past the last field next returns empty, so r ends as "".
    for (int i = 0; i < n; ++i) r = t.next();
    return std::string(r);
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
    // On error current_path gives an empty path, so the root stands in.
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
        // A bare name such as "x.wp" leaves folder empty and yields the current directory itself.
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

}   // namespace platform
