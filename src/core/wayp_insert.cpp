#include "core/wayp_insert.h"

#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/wayp_box.h"
#include "geo/sphere.h"
#include "core/name_charset.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QApplication>
#include <QCursor>

namespace core {

// ---- insertion -----------------------------------------------------------------------------------

namespace {

// What a batch keeps between its calls.
struct Batch {
    int n_new = 0, n_repl = 0, n_pos = 0, n_skip = 0;
    int bound = 0;            // highest index searched; 0 = take it again at the next insert
    int answer[2] = {0, 0};   // remembered dialog result: [0] key conflicts, [1] position conflicts
    bool match = false;
    std::string route_msg;   // route references whose key changed
};
Batch batch;

// The normal mouse pointer while the user decides, whatever the running job had set.
class NormalCursor {
public:
    NormalCursor() : on_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (on_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (on_) QApplication::restoreOverrideCursor();
    }
private:
    bool on_;
};

// The old comment's start, as long as the new comment, equals the new comment, both in the
// receiver's character set: a new comment that is the beginning of the old one counts as the same.
bool comment_same(const std::string& old_comment, const std::string& new_comment)
{
    return core::gar_name_conv(vb::left(old_comment, long(new_comment.size())), 1) ==
           core::gar_name_conv(new_comment, 1);
}

int symb_word(const wayp_rec& w) { return w.disp_mode * 256 + w.symb; }

// Record `w` with the fields of `r`.
wayp_rec filled(wayp_rec w, const wp_in_rec& r)
{
    w.set_name(r.name.str());
    w.set_comment(r.comment);
    w.set_pos(r.pos);
    w.time = r.time;
    w.prox = r.prox;
    w.alt = r.alt;
    w.symb = int16_t(r.symb_disp & 255);
    w.disp_mode = int16_t(r.symb_disp / 256);
    geo::dist_dir_int(r.pos, refp_pos, w.dist, w.bear);
    w.draw_x = 0;
    return w;
}

// The record is made outside the table and stored whole: the table indexes it once.
void store(int i, const wp_in_rec& r) { wayp[i] = filled(wayp[i], r); }

void add_line(int item, bool marked)
{
    if (main_list.add) main_list.add(item, marked);
}

// Replaces every whole route token `old_key` by `new_key` and notes each change.
void routes_rename(const std::string& old_key, const std::string& new_key)
{
    for (int r = 0; r <= rou_anz; ++r) {
        rou_rec& route = rou.at(r);
        if (!route_has_key(route.keys, old_key)) continue;
        std::string out;
        for (Tokens tokens(route.keys, '$'); !tokens.empty();) {
            const std::string_view t = tokens.next();
            if (t == old_key) {
                out += new_key + "$";
                batch.route_msg += new_key + "(" + std::to_string(r + 1) + ") ";
            } else {
                out += t;
                out += '$';
            }
        }
        route.keys = out;
    }
}

void insert_one(wp_in_rec& rec, int mode)
{
    if (batch.bound == 0 || mode == -1 || mode == -3) batch.bound = wayp_anz;
    if (batch.n_new == 0 && batch.n_repl == 0 && batch.n_pos == 0 && batch.n_skip == 0 && main_list.unmark_all)
        main_list.unmark_all();

    int target = batch.match ? -2 : -1;   // -1 append, -2 skip, >= 0 overwrite
    int kind = 0;                         // 0 same key, 1 same position cell under another key
    int idx = wayp_find(rec.name.str() + rec.comment, -1, batch.bound);
    if (idx < 0) {
        idx = wayp_find_cell(rec.pos, batch.bound);
        if (idx >= 0) kind = 1;
    }

    if (idx >= 0) {
        wayp_rec& e = wayp[idx];
        float d = 0;
        int16_t bear = 0;
        geo::dist_dir_int(rec.pos, e.pos(), d, bear);
        bool differ = d > 0.005f || !comment_same(e.comment(), rec.comment) ||
                      (gar_prox && rec.prox != e.prox && (rec.prox >= 1 || e.prox >= 1)) ||
                      (alt_zeig && rec.alt != e.alt && rec.alt != -32768) ||
                      (gar_symb > 0 && rec.symb_disp != symb_word(e)) || rec.name.str() != e.name();
        if (!differ) {
            target = -2;
            if (rec.prox >= 1 && e.prox <= 0) e.prox = rec.prox;
        } else {
            int& m = batch.answer[kind];
            bool ask = m < 3 || (m >= 6 && d > 1.0f);
            if (batch.match) {
                ask = ask && (d > 10.0f || (rec.time >= 1 && rec.time < e.time));
                m = (m / 3) * 3 + 1;
            }
            if (ask) {
                NormalCursor cursor;
                // the user sees the list in order while deciding
                if (hooks.einfueg_q) wayp_box.settle();
                m = hooks.einfueg_q ? hooks.einfueg_q(wayp[idx], rec, batch.match ? -2 : -1) : 0;
            }
            wayp_rec& ent = wayp[idx];
            switch (m % 3) {
            case 1:   // the new waypoint only
                target = idx;
                if (gar_symb < 1) rec.symb_disp = int16_t(symb_word(ent));
                if (comment_same(ent.comment(), rec.comment)) rec.comment = ent.comment();
                if (rec.alt == -32768) rec.alt = ent.alt;
                break;
            case 2: {   // both: the new one under a free name
                target = -1;
                std::string n = rec.name.str();
                wayp_name_unique(n, rec.comment, -1);
                rec.name = n;
                batch.bound = wayp_anz;
                break;
            }
            default:   // the old waypoint only; callers that build routes refer to the kept one
                target = -2;
                rec.name = ent.name();
                break;
            }
        }
    }

    if (target == -2) {
        ++batch.n_skip;
        return;
    }

    if (target == -1) {
        // The first waypoint of an empty list becomes the reference point when none is chosen.
        // Should the table refuse it (WaypTableFull) or its line fail, the reference point is put
        // back: it never names a waypoint that is not in the list.
        const bool first = wayp_anz == -1;
        const std::string box = first && hooks.refp_box_text ? hooks.refp_box_text() : std::string();
        const refp_rec refp_before = refp;
        const bool refp_taken = first && vb::trim(box).empty();
        if (refp_taken) {
            if (hooks.refp_box_set) hooks.refp_box_set(rec.name.str());
            refp.name = rec.name.str();
            refp_pos = rec.pos;
            refp_dist_update();
        }
        try {
            target = wayp_add(filled(wayp_rec{}, rec));
            add_line(target, mode < -1);
        } catch (...) {
            if (target >= 0) wayp_anz = target - 1;
            if (refp_taken) {
                if (hooks.refp_box_set) hooks.refp_box_set(box);
                refp = refp_before;
                refp_dist_update();
            }
            throw;
        }
        ++batch.n_new;
        return;
    }

    // Overwrite entry `target`.
    wayp_rec& e = wayp[target];
    if (gar_symb < 1) rec.symb_disp = int16_t(symb_word(e));
    std::string old_key = wayp_name(target);
    refp_follow(rec.name.str(), rec.pos);
    store(target, rec);
    std::string new_key = wayp_name(target);
    if (kind == 1 && new_key != old_key) routes_rename(old_key, new_key);
    int line = main_list_find(target);
    if (line >= 0) {
        if (main_list.replace) {
            main_list.replace(line, target, mode < -1);
        } else {
            if (main_list.remove) main_list.remove(line);
            add_line(target, mode < -1);
        }
    }
    if (kind == 1) ++batch.n_pos;
    else ++batch.n_repl;
}

void end_batch(wp_in_rec& rec, int mode)
{
    batch.bound = 0;
    batch.answer[0] = batch.answer[1] = 0;
    if (mode == 2) batch.n_skip = 0;
    std::string s;
    if (batch.n_new > 0) s = lang_text(2000, vb::str(batch.n_new)) + "  ";
    if (batch.n_repl > 0) s += lang_text(2010, vb::str(batch.n_repl)) + "  ";
    if (batch.n_pos > 0) s += lang_text(2020, vb::str(batch.n_pos)) + "  ";
    if (batch.n_skip > 0) s += lang_text(2030, vb::str(batch.n_skip));
    if (!batch.route_msg.empty()) {
        std::string msg;
        msg.swap(batch.route_msg);
        platform::msgbox(lang_text(2040, msg), platform::vbInformation);
    }
    bool quiet = mode != 3 && batch.n_repl == 0 && batch.n_pos == 0 && batch.n_skip < 1;
    rec.comment = quiet ? std::string() : s;
    batch.n_new = batch.n_repl = batch.n_pos = batch.n_skip = 0;
    batch.match = false;
}

}   // namespace

void wayp_einfueg(wp_in_rec& rec, int mode)
{
    if (mode == -10 || mode == -20) {
        batch.bound = wayp_anz;
        batch.match = mode == -20;
        return;
    }
    if (mode >= 1) end_batch(rec, mode);
    else insert_one(rec, mode);
}

void wayp_line_renew(int i)
{
    const int line = main_list_find(i);
    if (line < 0) return;
    const bool marked = main_list_marked(line);
    if (main_list.replace) {
        main_list.replace(line, i, marked);
    } else {
        if (main_list.remove) main_list.remove(line);
        add_line(i, marked);
    }
}

void wayp_insert_reset() { batch = Batch{}; }

}   // namespace core
