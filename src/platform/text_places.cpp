#include "platform/text_places.h"

#include <cctype>

namespace platform {

namespace {

// Leaves the place at p out with one blank beside it; where the text after it now starts.
size_t place_drop(std::string& r, size_t p)
{
    const bool blank_before = p > 0 && r[p - 1] == ' ';
    const bool blank_after = p + 1 < r.size() && r[p + 1] == ' ';
    const bool word_after = p + 1 < r.size() && std::isalnum(static_cast<unsigned char>(r[p + 1]));
    if (blank_after && (blank_before || p == 0)) r.erase(p, 2);
    else if (blank_before && !blank_after && !word_after) {   // before a stop or the end
        r.erase(p - 1, 2);
        return p - 1;
    } else
        r.erase(p, 1);
    return p;
}

}   // namespace

bool fill_places(std::string& text, const std::vector<std::string>& args)
{
    size_t from = 0;
    for (const std::string& a : args) {
        const size_t p = text.find('#', from);
        if (p == std::string::npos) return false;
        if (a.empty()) {
            from = place_drop(text, p);
            continue;
        }
        text.replace(p, 1, a);
        from = p + a.size();
    }
    return text.find('#', from) != std::string::npos;
}

}   // namespace platform
