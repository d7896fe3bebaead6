#include "core/wayp_insert.h"

#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <set>
#include <vector>

namespace core {

namespace {

// Drops from a route every point whose key is in `keys`, with its tokens of the three leg lists;
// what the leg lists hold beyond the points stays as it was.
void route_drop_keys(rou_rec& r, const std::set<std::string>& keys)
{
    const std::string k = r.keys, sp = r.speeds, co = r.corrections, in = r.instructions;
    r.keys.clear();
    r.speeds.clear();
    r.corrections.clear();
    r.instructions.clear();
    const auto add = [](std::string& list, std::string_view field) {
        list += field;
        list += '$';
    };
    Tokens kt(k, '$'), st(sp, '$'), ct(co, '$'), it(in, '$');
    while (!kt.empty()) {
        const std::string key(kt.next());
        const std::string_view s = st.next(), c = ct.next(), i = it.next();
        if (keys.count(key)) continue;
        add(r.keys, key);
        add(r.speeds, s);
        add(r.corrections, c);
        add(r.instructions, i);
    }
    r.speeds += st.rest();
    r.corrections += ct.rest();
    r.instructions += it.rest();
}

}   // namespace

void wayp_loesch(int i)
{
    // The entries to go, in list order for the marked lines, and the names for the question.
    std::vector<int> order;   // in list order
    std::string names;
    if (i >= 0) {
        if (i <= wayp_anz) {
            order.push_back(i);
            names = wayp[i].name();
        }
    } else {
        bool full = false;
        for (int line = 0, n = main_list_count(); line < n; ++line) {
            if (!main_list_marked(line)) continue;
            int e = main_list_item(line);
            if (e < 0 || e > wayp_anz) continue;
            order.push_back(e);
            if (full) continue;
            if (names.size() >= 140) {
                names += " ...";
                full = true;
            } else {
                names += " " + wayp[e].name();
            }
        }
    }
    std::vector<int> gone = order;   // in table order, each once
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    bool silent = i == -2;
    bool blank_names = vb::trim(names).empty();

    auto finish = [&] {
        if (!silent && !blank_names && hooks.map_redraw) hooks.map_redraw();
    };

    if (names.empty()) {
        if (!silent) platform::msgbox(lang_text(2050), platform::vbCritical);
        return;
    }
    if (!silent && !blank_names &&
        platform::msgbox(lang_text(2060, names), platform::vbOKCancel | platform::vbQuestion) != platform::vbOK) {
        finish();
        return;
    }

    // Route warning: every route number once per waypoint to go that it holds, in list order.
    std::vector<std::set<std::string>> route_keys;
    for (int r = 0; r <= rou_anz; ++r) {
        auto& set = route_keys.emplace_back();
        for (Tokens t(rou[r].keys, '$'); !t.empty();) set.insert(std::string(t.next()));
    }
    std::set<std::string> keys;
    std::string routes;
    for (int e : order) {
        std::string k = wayp_name(e);
        keys.insert(k);
        for (int r = 0; r <= rou_anz; ++r)
            if (route_keys[size_t(r)].count(k)) routes += vb::str(r + 1);
    }
    if (!routes.empty() && !silent &&
        platform::msgbox(lang_text(2070, routes), platform::vbOKCancel | platform::vbInformation) != platform::vbOK) {
        finish();
        return;
    }

    {
        platform::WaitCursor wait;

        for (int r = 0; r <= rou_anz; ++r) {
            const auto& used = route_keys[size_t(r)];
            if (std::none_of(used.begin(), used.end(), [&](const std::string& k) { return keys.count(k) > 0; }))
                continue;
            route_drop_keys(rou[r], keys);
            if (hooks.route_set_w_liste) hooks.route_set_w_liste(1);
        }

        // Lines go; the entries are marked as holes by their index, not by their name (a kept
        // waypoint may well be named with six blanks).
        std::vector<char> hole(size_t(wayp_anz + 1), 0);
        std::vector<int> lines;
        for (int e : gone) {
            if (wayp_akt == e) wayp_akt = -1;
            int line = main_list_find(e);
            if (line >= 0) {
                if (main_list.remove_lines) lines.push_back(line);
                else if (main_list.remove) main_list.remove(line);
            }
            wayp[e].set_name("      ");
            hole[size_t(e)] = 1;
        }
        if (!lines.empty()) main_list.remove_lines(lines);
        int old_anz = wayp_anz;
        wayp_anz -= int(gone.size());

        // Compaction: the survivors above the new end move into the holes in the list's display
        // order (files and uploads come out in table order); a survivor without a line follows in
        // table order.
        int h = 0;
        auto move_down = [&](int e, int line) {
            while (!hole[size_t(h)]) ++h;
            wayp[h] = wayp[e];
            hole[size_t(h)] = 0;
            hole[size_t(e)] = 1;   // moved away: not moved twice
            if (line >= 0 && main_list.set_item) main_list.set_item(line, h);
            if (wayp_akt == e) wayp_akt = h;
        };
        for (int line = 0, n = main_list_count(); line < n; ++line) {
            const int e = main_list_item(line);
            if (e > wayp_anz && e <= old_anz && !hole[size_t(e)]) move_down(e, line);
        }
        for (int e = wayp_anz + 1; e <= old_anz; ++e)
            if (!hole[size_t(e)]) move_down(e, main_list_find(e));

        wayp_changed = true;
        if (wayp_anz >= 0) wayp.resize(wayp_anz + 1);
        if (hooks.wp_count_show) hooks.wp_count_show();
    }
    finish();
}

}   // namespace core
