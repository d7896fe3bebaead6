#include "core/routes.h"

#include "core/hooks.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>

namespace core {

void RouTable::resize(int n)
{
    ++generation_;
    if (n > max_index + 1) vb::raise(vb::errOverflow);
    v_.resize(size_t(std::max(n, 0)));
}

void RouTable::push_back(const rou_rec& r)
{
    ++generation_;
    if (size() > max_index) vb::raise(vb::errOverflow);
    v_.push_back(r);
}

rou_rec& RouTable::operator[](int i)
{
    ++generation_;
    if (i < 0 || i >= size()) vb::raise(vb::errSubscript);
    return v_[size_t(i)];
}

const rou_rec& RouTable::operator[](int i) const
{
    if (i < 0 || i >= size()) vb::raise(vb::errSubscript);
    return v_[size_t(i)];
}

int rou_append()
{
    if (rou_anz >= RouTable::max_index) vb::raise(vb::errOverflow);
    if (rou.size() < rou_anz + 2) rou.resize(rou_anz + 2);
    return ++rou_anz;
}

int route_key_find(std::string_view key) { return wayp.find_key(std::string(key), -1, wayp_anz); }

bool route_has_key(std::string_view keys, std::string_view key)
{
    for (Tokens t(keys, '$'); !t.empty();)
        if (t.next() == key) return true;
    return false;
}

int rou_default_col(int i) { return ((i + 1) & 3) + 1; }

int col_code_rgb(int code)
{
    switch (code) {
    case 0: return 0xC0C0C0;    // light grey
    case 1: return 0x000000;    // black
    case 2: return 0x00FF00;    // green
    case 3: return 0xFF0000;    // blue
    case 4: return 0x0000FF;    // red
    case 5: return 0xFFFF00;    // cyan
    case 6: return 0xFF00FF;    // magenta
    default: return 0xFFFFFF;   // white
    }
}

std::string list_reverse(std::string_view list)
{
    std::vector<std::string_view> fields;
    size_t len = 0;
    for (Tokens t(list, '$'); !t.empty();) {
        fields.push_back(t.next());
        len += fields.back().size() + 1;
    }
    std::string out;
    out.reserve(len);
    for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
        out += *f;
        out += '$';
    }
    return out;
}

void rou_add(rou_rec& r)
{
    if (r.keys.empty()) return;
    const int slot = rou_append();

    std::string list;
    list.swap(r.keys);
    std::string missing;
    for (Tokens tokens(list, '$'); !tokens.empty();) {
        const std::string_view raw = tokens.next();
        std::string t = vb::trim(raw);
        std::string k = t.size() <= 6 ? pad_right(t, 6) : t.size() < 10 ? pad_right(t, 10) : t;
        bool found = route_key_find(k) >= 0;
        // a name that begins with a blank is found as it stands
        if (!found && !raw.empty() && raw[0] == ' ' && raw.size() <= 10 && route_key_find(std::string(raw)) >= 0) {
            k = std::string(raw);
            found = true;
        }
        // A waypoint whose "@" comment is shorter than 4 characters has a key of 7 to 9
        // characters; such a key is taken as it stands when the padded form is unknown.
        if (!found && t.size() > 6 && t.size() < 10 && route_key_find(t) >= 0) {
            k = t;
            found = true;
        }
        if (found) r.keys += k + "$";
        else missing += k + " ";
    }
    if (r.colour == 0) r.colour = int16_t(rou_default_col(slot));
    // route points the list cannot take: a file being read is then read in part
    if (!missing.empty()) read_loss_box(lang_text(1640, vb::trim(r.name.str()), missing), platform::vbCritical);
    rou[slot] = r;
    r.keys.clear();
}

bool route_has_room(int i)
{
    return i >= 0 && i <= rou_anz && i < int(rou.size()) && token_count(rou[size_t(i)].keys, '$') < max_wp_rou;
}

void route_wp_add()
{
    if (wayp_akt_check()) return;
    if (rou_akt < 0 || rou_akt >= int(rou.size())) vb::raise(vb::errSubscript);
    rou_rec& r = rou[rou_akt];

    const std::string keys = r.keys, sp = r.speeds, co = r.corrections, in = r.instructions;
    int count = token_count(keys, '$');
    if (count >= max_wp_rou) {
        platform::msgbox(lang_text(1730), platform::vbCritical);
        return;
    }
    bool was_empty = keys.empty();
    r.keys.clear();
    r.speeds.clear();
    r.corrections.clear();
    r.instructions.clear();
    const auto add = [](std::string& list, std::string_view field) {
        list += field;
        list += '$';
    };
    const auto peek = [](Tokens t) { return t.next(); };   // the next field, left in place

    // The new point goes before the selected line; a line past the end means the end.
    int p = hooks.route_sel_point ? hooks.route_sel_point() : -1;
    if (p > count) p = count;
    Tokens kt(keys, '$'), st(sp, '$'), ct(co, '$'), it(in, '$');
    std::string prev_key;
    for (int k = 0; k < p; ++k) {
        prev_key = kt.next();
        add(r.keys, prev_key);
        add(r.speeds, st.next());
        add(r.corrections, ct.next());
        add(r.instructions, it.next());
    }
    // The new point; its leg values copy those of the leg it splits.
    add(r.keys, wayp_name(wayp_akt));
    add(r.speeds, peek(st));
    add(r.corrections, peek(ct));
    add(r.instructions, peek(it));
    const std::string next_key(peek(kt));
    const bool has_next = !kt.empty();
    while (!kt.empty()) {
        add(r.keys, kt.next());
        add(r.speeds, st.next());
        add(r.corrections, ct.next());
        add(r.instructions, it.next());
    }
    r.speeds += st.rest();
    r.corrections += ct.rest();
    r.instructions += it.rest();
    RouTable::changed();   // r was kept from the start: its new keys count from here

    if (hooks.route_set_w_liste) hooks.route_set_w_liste(2);

    if (vb::trim(r.name.str()) == lang_text(1700)) {
        r.name = vb::left("<" + lang_text(1650) + vb::format(rou_akt + 1, "00") + "?>", 16);
        if (hooks.route_combo_refill) hooks.route_combo_refill(rou_akt);
    }
    if (was_empty && r.colour < 1) {
        r.colour = int16_t(rou_default_col(rou_akt));
        if (hooks.route_opt_set) hooks.route_opt_set();
    }
    wayp_changed = true;

    if (hooks.route_map_insert) {
        int prev = p > 0 ? route_key_find(prev_key) : -1;
        int next = has_next ? route_key_find(next_key) : -1;
        hooks.route_map_insert(rou_akt, prev, wayp_akt, next);
    }
}

// A leg list that holds nothing but "$" separators carries no leg data.
static bool only_separators(const std::string& s) { return s.find_first_not_of('$') == std::string::npos; }

// Blanks only (or nothing).
static bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

void route_table_check()
{
    bool reverse_shown = false;
    bool empty_named = false;
    std::string dups;
    int top = rou_anz;
    if (top >= rou.size()) vb::raise(vb::errSubscript);
    // The reversed key lists of the routes already checked, made when first needed: a route's
    // keys no longer change once the loop has passed it.
    std::vector<std::string> reversed(size_t(std::max(top + 1, 0)));
    std::vector<bool> reversed_made(reversed.size());
    const auto reverse_of = [&](int j) -> const std::string& {
        if (!reversed_made[size_t(j)]) {
            reversed[size_t(j)] = list_reverse(rou[j].keys);
            reversed_made[size_t(j)] = true;
        }
        return reversed[size_t(j)];
    };
    for (int i = 0; i <= top; ++i) {
        rou_rec& r = rou[i];
        if (r.name[0] == '\0') r.name = std::string(16, ' ');
        r.name = vb::replace(r.name.str(), "_", " ");
        if (r.name.str().find_first_of("<>") != std::string::npos) r.name = std::string(16, ' ');
        if (!blank(r.keys) && blank(r.name.str())) r.name = vb::format(i + 1, "00") + std::string(14, '-');

        for (std::string* l : {&r.speeds, &r.corrections, &r.instructions}) {
            auto d = l->find('$');
            if (d != std::string::npos) l->erase(0, d);
            if (only_separators(*l)) l->clear();
        }

        const bool legs = !r.speeds.empty() || !r.corrections.empty() || !r.instructions.empty();
        for (int j = 0; j < i; ++j) {
            rou_rec& o = rou[j];
            if (blank(o.keys)) continue;
            bool differ = r.keys != o.keys || (legs && (r.speeds != o.speeds || r.corrections != o.corrections ||
                                                        r.instructions != o.instructions));
            if (differ) {
                if (!reverse_shown && r.keys == reverse_of(j)) {
                    platform::msgbox(lang_text(1740, o.name.str(), r.name.str()), platform::vbInformation);
                    reverse_shown = true;
                }
                if (r.name.str().compare(0, 13, o.name.str(), 0, 13) == 0) {
                    o.name = vb::format(j + 1, "00") + o.name.str();
                    r.name = vb::format(i + 1, "00") + r.name.str();
                }
            } else {
                if (!dups.empty()) dups += ", ";
                dups += vb::trim(r.name.str());
                r.keys.clear();
            }
        }
        if (!blank(r.name.str()) && r.keys.empty()) empty_named = true;
    }
    RouTable::changed();   // the routes were kept across the questions above

    // Routes without keys go; the later ones move down in their order.
    int kept = 0;
    for (int i = 0; i <= rou_anz; ++i) {
        if (blank(rou[i].keys)) continue;
        if (kept != i) rou[kept] = std::move(rou[i]);
        ++kept;
    }
    rou_anz = kept - 1;

    // routes removed: a file being read is then read in part
    if (empty_named) read_loss_box(lang_text(1750), platform::vbExclamation);
    if (!dups.empty()) read_loss_box(lang_text(1760) + "\r\n" + dups, platform::vbCritical);
}

void route_list_map_fill()
{
    if (!route_panel.is_open || !route_panel.is_open()) return;
    if (route_panel.clear) route_panel.clear();
    if (route_panel.add)
        for (int i = 0; i <= rou_anz; ++i) route_panel.add(vb::trim(rou[i].name.str()), i == rou_akt);
    route_col_show();
}

void route_col_show()
{
    if (!route_panel.is_open || !route_panel.is_open() || !route_panel.set_mark) return;
    int top = route_panel.top_index ? route_panel.top_index() : 0;
    for (int k = 0; k < 5; ++k) {
        int i = top + k;
        int code = (i >= 0 && i <= rou_anz) ? rou[i].colour : 0;
        route_panel.set_mark(k, col_code_rgb(code));
    }
}

void routes_reset()
{
    rou.clear();
    rou_anz = -1;
    rou_akt = -1;
    max_wp_rou = 30;
    rou_sel.clear();
    rou_win_open = false;
}

}   // namespace core
