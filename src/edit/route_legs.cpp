/*
 * Edits the "$"-separated parallel lists of a route record: `keys` holds one token per point, and
 * the speed, correction and instruction lists hold one more token than that. Every operation first
 * reads a list through tokens_n at its exact expected length, so short lists are padded with empty
 * tokens and long ones are cut. Moving, removing or splicing points rewrites `keys` and all three
 * leg lists together, so the lists stay parallel. leg_fields and leg_set read and write one value
 * over the selected lines. The *_token functions turn typed text into stored tokens, and speeds
 * are scaled through core::speed_fak.
 */
#include "edit/route_legs.h"

#include "core/settings.h"
#include "core/tokenizer.h"
#include "platform/vb.h"

#include <algorithm>
#include <utility>

namespace edit {

namespace {

using Tokens = std::vector<std::string>;

// Exactly n tokens of a "$"-list: missing ones are empty, surplus ones are dropped.
Tokens tokens_n(const std::string& list, int n)
{
    Tokens t;
    std::string rest = list;
    while (!rest.empty() && int(t.size()) < n) t.push_back(core::str_token(rest, '$'));
    t.resize(size_t(std::max(n, 0)));
    return t;
}

std::string join(const Tokens& t)
{
    std::string s;
    // Every token is followed by "$", including the last: {"a","b"} gives "a$b$".
    for (const std::string& x : t) s += x + "$";
    return s;
}

bool is_selected(const std::vector<bool>& selected, int i)
{
    return i >= 0 && i < int(selected.size()) && selected[size_t(i)];
}

// A line takes part in a leg command when it is selected and not the first, or when the list
// has only one line.
bool takes_part(const std::vector<bool>& selected, int i, int lines)
{
    return lines <= 1 || (i > 0 && is_selected(selected, i));
}

constexpr Leg kLegs[] = {Leg::speed, Leg::korr, Leg::anw};

// The shared value of the lines taking part, "<var>" when they differ, empty when none takes part.
template <class Key, class Show>
std::string shared(const Tokens& t, const std::vector<bool>& selected, Key key, Show show)
{
    const int lines = int(t.size());
    bool any = false;
    // Values are compared by key, so numbers compare as doubles ("5" equals "5.0") and
    // instructions compare as text.
    decltype(key(std::string())) first{};
    for (int i = 0; i < lines; ++i) {
        if (!takes_part(selected, i, lines)) continue;
        const auto v = key(t[size_t(i)]);
        if (!any) {
            first = v;
            any = true;
        } else if (!(v == first)) {
            return "<var>";
        }
    }
    return any ? show(first) : std::string();
}

}   // namespace

std::string& leg_list(core::rou_rec& r, Leg kind)
{
    switch (kind) {
    case Leg::speed: return r.speeds;
    case Leg::korr: return r.corrections;
    default: return r.instructions;
    }
}

const std::string& leg_list(const core::rou_rec& r, Leg kind) { return leg_list(const_cast<core::rou_rec&>(r), kind); }

int route_lines(const core::rou_rec& r) { return core::token_count(r.keys, '$') + 1; }

LegFields leg_fields(const core::rou_rec& r, const std::vector<bool>& selected)
{
    const int n = route_lines(r);
    const auto number = [](const std::string& s) { return vb::val(s); };
    LegFields f;
    // A stored speed is shown as v*1000/speed_fak with one decimal; speed_token applies the
    // inverse and keeps two decimals.
    f.speed = shared(tokens_n(r.speeds, n), selected, number, [](double v) {
        return v == 0 ? std::string("0") : vb::format(v * 1000.0 / core::speed_fak, "0.0");
    });
    f.korr = shared(tokens_n(r.corrections, n), selected, number, [](double v) {
        // Positive corrections are shown with an explicit plus sign.
        return v == 0 ? std::string("0") : v > 0 ? "+" + vb::cstr(v) : vb::cstr(v);
    });
    f.anw = shared(
        tokens_n(r.instructions, n), selected, [](const std::string& s) { return s; },
        [](const std::string& s) { return s; });
    return f;
}

std::string speed_token(const std::string& typed)
{
    const double v = vb::val_comma(typed);
    // Only speeds above 0 and below 1000 are kept; anything else, including text that does not
    // parse, becomes an empty token.
    if (!(v > 0 && v < 1000)) return {};
    return vb::format(v * core::speed_fak / 1000.0, "0.00");
}

std::string korr_token(const std::string& typed)
{
    const double v = vb::val_comma(typed);
    // A correction of zero is stored as an empty token.
    return v != 0 ? vb::trim(vb::str(v)) : std::string();
}

// A "$" would split the list, so it is replaced by "-".
std::string anw_token(const std::string& typed) { return vb::replace(vb::trim(typed), "$", "-"); }

bool leg_set(core::rou_rec& r, Leg kind, const std::string& token, const std::vector<bool>& selected)
{
    const int n = route_lines(r);
    // All three lists are padded or cut to the line count, even though only one of them changes,
    // so they stay parallel. The return value tells whether any line took part.
    for (Leg other : kLegs) leg_list(r, other) = join(tokens_n(leg_list(r, other), n));
    std::string& list = leg_list(r, kind);
    Tokens t = tokens_n(list, n);
    bool any = false;
    for (int i = 0; i < n; ++i)
        if (takes_part(selected, i, n)) {
            t[size_t(i)] = token;
            any = true;
        }
    list = join(t);
    return any;
}

bool route_point_move(core::rou_rec& r, int line, bool down)
{
    const int points = route_lines(r) - 1;
    const int other = down ? line + 1 : line - 1;
    if (line < 0 || other < 0 || line >= points || other >= points) return false;
    Tokens k = tokens_n(r.keys, points);
    std::swap(k[size_t(line)], k[size_t(other)]);
    r.keys = join(k);
    for (Leg kind : kLegs) {
        Tokens t = tokens_n(leg_list(r, kind), points + 1);
        std::swap(t[size_t(line)], t[size_t(other)]);
        leg_list(r, kind) = join(t);
    }
    return true;
}

void route_points_remove(core::rou_rec& r, const std::vector<bool>& selected)
{
    const int points = route_lines(r) - 1;
    const auto keep = [&](const Tokens& t) {
        Tokens out;
        for (int i = 0; i < points; ++i)
            if (!is_selected(selected, i)) out.push_back(t[size_t(i)]);
        return out;
    };
    r.keys = join(keep(tokens_n(r.keys, points)));
    for (Leg kind : kLegs) {
        const Tokens t = tokens_n(leg_list(r, kind), points + 1);
        Tokens out = keep(t);
        // The leg lists lose the same indices as `keys`, then get back their final token.
        out.push_back(t.back());   // the value offered for the next leg
        leg_list(r, kind) = join(out);
    }
}

void route_splice(core::rou_rec& r, const core::rou_rec& other, int before)
{
    const core::rou_rec o = other;   // `other` may be `r` itself
    const int points = route_lines(r) - 1;
    const int m = route_lines(o) - 1;
    // An out-of-range position is clamped: -1 inserts at the front, and anything past the end
    // appends.
    const int at = std::clamp(before, 0, points);

    Tokens k = tokens_n(r.keys, points);
    const Tokens ok = tokens_n(o.keys, m);
    k.insert(k.begin() + at, ok.begin(), ok.end());
    r.keys = join(k);

    for (Leg kind : kLegs) {
        const Tokens t = tokens_n(leg_list(r, kind), points + 1);
        const Tokens ot = tokens_n(leg_list(o, kind), m + 1);
        // Entry 0 of the result is empty and entry 0 of each source is dropped. For example, with
        // r's legs [t0,t1,t2], other's legs [o0,o1] and at=1, the result is ["",t1,o1,t2], while
        // the keys become [k0,ok0,k1].
        Tokens out{std::string()};
        out.insert(out.end(), t.begin() + 1, t.begin() + 1 + at);
        out.insert(out.end(), ot.begin() + 1, ot.end());
        out.insert(out.end(), t.begin() + 1 + at, t.end());
        leg_list(r, kind) = join(out);
    }
}

}   // namespace edit
