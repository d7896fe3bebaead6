/*
 * Holds the waypoint table with its two hash indexes, one for exact keys and one for position
 * cells, plus a cell list that is sorted only when needed, and the operations built on them. A
 * record reports every change of name, comment or position to the global table through touched().
 * The table then files that slot under its new key and cell, unless a bulk vector operation is
 * running (bulk_); in that case resize, append and rebuild index the slots themselves. Additions
 * go through wayp_add, which checks the 32767 limit before anything changes. The free functions
 * for keys, unique names, the reference point and clearing the list work on the globals wayp,
 * wayp_anz and wayp_akt.
 */
#include "core/waypoints.h"

#include <algorithm>

#include "core/count_text.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/list_index.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/wayp_insert.h"
#include "geo/sphere.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <climits>
#include <cstring>
#include <functional>

namespace core {

// ---- records -----------------------------------------------------------------------------------

wayp_rec& wayp_rec::operator=(const wayp_rec& o)
{
    if (this == &o) return *this;
    wayp_fields::operator=(o);
    name_ = o.name_;
    comment_ = o.comment_;
    pos_ = o.pos_;
    // A single touched() after all three key fields are copied moves the slot once, straight to
    // its final key and cell; touched ignores records that do not live in wayp.
    touched();
    return *this;
}

void wayp_rec::set_name(std::string_view n)
{
    // pad_right keeps the name at exactly 6 characters, which the key layout and wayp_find's
    // 6-character cut depend on.
    name_ = pad_right(n, 6);
    touched();
}

void wayp_rec::set_comment(std::string c)
{
    comment_ = std::move(c);
    touched();
}

void wayp_rec::set_pos(const pos_rec& p)
{
    pos_ = p;
    draw_x = 0;
    touched();
}

// Always reports to the global table; there the record's address is checked, so standalone records
// and records of other tables cause no index work.
void wayp_rec::touched() const { wayp.touched(this); }

std::string wayp_key(std::string_view name6, std::string_view comment)
{
    std::string k(name6);
    // Example: name "HOME  " with comment "@ABCDE" gives "HOME  @ABC"; with comment "@A" it gives
    // "HOME  @A"; with comment "x" it gives just "HOME  ".
    if (!comment.empty() && comment[0] == '@') k.append(comment.substr(0, 4));
    return k;
}

// The row goes in the high word and the column's unsigned 32-bit pattern in the low word, so a
// negative column cannot spill into the row. Example: lat 2048 and lon -1 give row 2 and column
// 0xFFFFFFFF.
int64_t pos_cell(const pos_rec& p)
{
    // Clearing the lowest 10 bits is an arithmetic shift; the pair packs into one number.
    return (int64_t(p.lat >> 10) << 32) | uint32_t(p.lon >> 10);
}

// ---- the table and its index -------------------------------------------------------------------

WaypTable::WaypTable(const WaypTable& o) : v_(o.v_) { rebuild(); }

WaypTable& WaypTable::operator=(const WaypTable& o)
{
    if (this == &o) return *this;
    // bulk_ keeps the record assignments inside the vector copy from re-indexing slots whose index
    // entries are thrown away; rebuild then indexes every slot afresh.
    bulk_ = true;
    v_ = o.v_;
    bulk_ = false;
    rebuild();
    // Only the global table tells the main list that its whole content was replaced.
    if (this == &wayp) list_index_reloaded();
    return *this;
}

wayp_rec& WaypTable::operator[](int i)
{
    if (i < 0 || i >= size()) vb::raise(vb::errSubscript);
    return v_[i];
}

const wayp_rec& WaypTable::operator[](int i) const
{
    if (i < 0 || i >= size()) vb::raise(vb::errSubscript);
    return v_[i];
}

void WaypTable::resize(int n)
{
    if (n < 0) n = 0;
    int old = size();
    // Slots that are cut off leave the index while their records still exist. Slots added at the
    // end are indexed only after all vectors have grown, as blank records that share the blank
    // key.
    for (int i = n; i < old; ++i) unindex(i);
    bulk_ = true;
    v_.resize(n);
    bulk_ = false;
    slot_key_.resize(n);
    slot_cell_.resize(n);
    for (int i = old; i < n; ++i) index_slot(i);
    if (this == &wayp) list_index_resized(n);
}

void WaypTable::append(const wayp_rec& r)
{
    bulk_ = true;
    v_.push_back(r);
    bulk_ = false;
    slot_key_.emplace_back();
    slot_cell_.push_back(0);
    index_slot(size() - 1);
    if (this == &wayp) list_index_changed(size() - 1);
}

void WaypTable::reserve(int n)
{
    // Never shrinks. The hash indexes are reserved too, so a reader of known count does not rehash
    // while it appends.
    if (n <= size()) return;
    v_.reserve(size_t(n));
    slot_key_.reserve(size_t(n));
    slot_cell_.reserve(size_t(n));
    keys_.reserve(size_t(n));
    cells_.reserve(size_t(n));
}

namespace {

// A 64-bit bit-mixing finaliser: its xor-shifts and multiplications spread every input bit over
// the output, so keys or cells that differ in a few bits fall into different buckets.
uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

}   // namespace

// b is mixed before it meets a, so a key whose two words are equal does not collapse to mix(0).
uint64_t WaypTable::PackedKeyHash::operator()(const PackedKey& k) const { return mix(k.a ^ mix(k.b)); }

uint64_t WaypTable::CellHash::operator()(int64_t c) const { return mix(uint64_t(c)); }

bool WaypTable::pack(std::string_view key, PackedKey& out)
{
    // Byte 15 holds the length, so at most 15 bytes fit. Example: "HOME  @ABC" fills bytes 0..9,
    // the rest stays zero, and byte 15 is 10. The length byte keeps apart keys that differ only by
    // trailing NUL bytes, such as a blank name.
    if (key.size() > 15) return false;
    char b[16] = {};
    std::copy(key.begin(), key.end(), b);
    b[15] = char(key.size());
    std::memcpy(&out.a, b, 8);
    std::memcpy(&out.b, b + 8, 8);
    return true;
}

WaypTable::PackedKey WaypTable::slot_key(const wayp_rec& r)
{
    PackedKey k;
    pack(wayp_key(r.name(), r.comment()), k);   // a name and 4 characters: never longer than 15
    return k;
}

const std::vector<std::pair<int64_t, int>>& WaypTable::cell_order() const
{
    // Rebuilt only after a cell changed. The pairs sort by cell and then by index, so within one
    // cell the lowest index comes first.
    if (cell_order_stale_) {
        cell_order_.clear();
        cell_order_.reserve(v_.size());
        for (int i = 0; i < size(); ++i) cell_order_.emplace_back(slot_cell_[size_t(i)], i);
        std::sort(cell_order_.begin(), cell_order_.end());
        cell_order_stale_ = false;
    }
    return cell_order_;
}

void WaypTable::index_slot(int i)
{
    // Precondition: slot i is not filed yet; otherwise it would be listed twice.
    slot_key_[i] = slot_key(v_[i]);
    slot_cell_[i] = pos_cell(v_[i].pos());
    keys_.add(slot_key_[i], i);
    cells_.add(slot_cell_[i], i);
    cell_order_stale_ = true;
}

void WaypTable::unindex(int i)
{
    keys_.remove(slot_key_[i], i);
    cells_.remove(slot_cell_[i], i);
    cell_order_stale_ = true;
}

void WaypTable::reindex(int i)
{
    if (i >= int(slot_key_.size())) return;
    const PackedKey k = slot_key(v_[i]);
    // Only a changed key or cell is moved. A comment change that leaves the key equal (no leading
    // "@", or the same first four characters) costs no index work, and only a moved cell makes the
    // sorted order stale.
    if (!(k == slot_key_[i])) {
        keys_.remove(slot_key_[i], i);
        keys_.add(k, i);
        slot_key_[i] = k;
    }
    int64_t c = pos_cell(v_[i].pos());
    if (c != slot_cell_[i]) {
        cells_.remove(slot_cell_[i], i);
        cells_.add(c, i);
        slot_cell_[i] = c;
        cell_order_stale_ = true;
    }
}

void WaypTable::rebuild()
{
    keys_.clear();
    cells_.clear();
    keys_.reserve(v_.size());
    cells_.reserve(v_.size());
    slot_key_.assign(v_.size(), {});
    slot_cell_.assign(v_.size(), 0);
    for (int i = 0; i < size(); ++i) index_slot(i);
    cell_order_stale_ = true;
}

void WaypTable::touched(const wayp_rec* r)
{
    // Ignored during bulk operations and for addresses outside this table's storage; std::less
    // gives a total order even for pointers into unrelated objects.
    if (bulk_ || v_.empty()) return;
    const wayp_rec* b = v_.data();
    if (std::less<const wayp_rec*>()(r, b) || !std::less<const wayp_rec*>()(r, b + v_.size())) return;
    reindex(int(r - b));
    if (this == &wayp) list_index_changed(int(r - b));
}

int WaypTable::find_key(const std::string& key, int skip, int hi) const
{
    PackedKey k;
    if (!pack(key, k)) return -1;   // no key is that long
    int found = -1;
    // The first visited slot other than skip decides the result: when it lies above hi the answer
    // is -1 and the walk stops.
    keys_.each(k, [&](int i) {
        if (i == skip) return true;
        found = i <= hi ? i : -1;
        return false;
    });
    return found;
}

int WaypTable::find_cell(const pos_rec& p, int hi) const
{
    // lowest gives the smallest index filed under the cell; if even that one lies above hi,
    // nothing in 0..hi matches.
    const int i = cells_.lowest(pos_cell(p));
    return i >= 0 && i <= hi ? i : -1;
}

bool WaypTable::index_ok() const
{
    if (slot_key_.size() != v_.size() || slot_cell_.size() != v_.size()) return false;
    if (keys_.size() != v_.size() || cells_.size() != v_.size()) return false;
    for (int i = 0; i < size(); ++i) {
        const PackedKey k = slot_key(v_[i]);
        if (!(slot_key_[i] == k) || !keys_.contains(k, i)) return false;
        int64_t c = pos_cell(v_[i].pos());
        if (slot_cell_[i] != c || !cells_.contains(c, i)) return false;
    }
    const auto& order = cell_order();
    if (order.size() != v_.size()) return false;
    // The strict < between neighbours also proves that no (cell, index) pair is listed twice.
    for (size_t j = 0; j < order.size(); ++j)
        if (order[j].first != slot_cell_[size_t(order[j].second)] || (j > 0 && !(order[j - 1] < order[j])))
            return false;
    return true;
}

// ---- keys and names ----------------------------------------------------------------------------

std::string wayp_name(int i)
{
    const wayp_rec& w = std::as_const(wayp)[i];
    return wayp_key(w.name(), w.comment());
}

int wayp_find(std::string_view key, int skip, int hi)
{
    // Example: "HOME  @ABCxyz" is cut to "HOME  @ABC", "HOMEBASE" to "HOMEBA"; a key of 6
    // characters or fewer is kept whole.
    std::string k(key.substr(0, key.size() > 6 && key[6] == '@' ? 10 : 6));
    return wayp.find_key(k, skip, hi);
}

int wayp_find_cell(const pos_rec& p, int hi) { return wayp.find_cell(p, hi); }

void wayp_name_unique(std::string& name, std::string_view suffix, int skip)
{
    // The bound wayp_anz limits the search to the entries in use.
    wayp_name_unique_if(name, suffix, [skip](const std::string& key) { return wayp_find(key, skip, wayp_anz) >= 0; });
}

void wayp_name_unique_if(std::string& name, std::string_view suffix,
                         const std::function<bool(const std::string& key)>& taken)
{
    name = vb::trim(vb::left(name, 6));
    std::string sfx(suffix);
    while (taken(pad_right(name, 6) + sfx)) {
        // The trailing number: its first digit at p (1-based), or just past the end.
        size_t p = name.size() + 1;
        while (p > 1 && name[p - 2] >= '0' && name[p - 2] <= '9') --p;
        size_t w = name.size() + 1 - p;
        // A trailing number grows and keeps its width through the zero pattern: "WP09" becomes
        // "WP10". With no number, 2 is appended: "HOME" becomes "HOME2". Example of the cut:
        // "ABCDE9" gives "ABCDE10", which is 7 long, so the "E" goes and the result is "ABCD10".
        long n = w ? std::stol(name.substr(p - 1)) + 1 : 2;
        std::string num = w ? vb::format(double(n), std::string(w, '0')) : std::to_string(n);
        // The number is written over the name from p on, one blank added, never longer.
        std::string s = name + " ";
        size_t cnt = std::min(num.size(), s.size() - (p - 1));
        s.replace(p - 1, cnt, num, 0, cnt);
        s = vb::trim(s);
        if (s.size() == 7) {
            // Too long: the character before the number goes. A name of six digits has none;
            // its count wraps round within six digits (999999 -> 000000).
            if (p >= 2) s = s.substr(0, p - 2) + s.substr(p - 1);
            else s = s.substr(1);
        }
        name = s;
    }
}

WaypTableFull::WaypTableFull() : vb::Error(vb::errOverflow, vb::error_text(vb::errOverflow)) {}

int wayp_add(const wayp_rec& r)
{
    // Refuses before any change, so a throw leaves wayp_anz and the table as they were.
    if (!wayp_room(1)) throw WaypTableFull();
    const int i = wayp_anz + 1;
    // When the table ends right after the used part, append indexes the record once. Otherwise an
    // existing slot beyond wayp_anz is overwritten, and its assignment re-files it through
    // touched().
    if (wayp.size() == i) {
        wayp.append(r);   // filled and indexed once
    } else {
        if (wayp.size() < i) wayp.resize(i);
        wayp[i] = r;
    }
    wayp_anz = i;
    return i;
}

int wayp_add(const std::vector<wayp_rec>& rs)
{
    // The size test comes first so the int cast cannot go negative; once wayp_room agrees, none of
    // the single adds can throw.
    if (rs.size() > size_t(wayp_max) + 1 || !wayp_room(int(rs.size()))) throw WaypTableFull();
    const int first = wayp_anz + 1;
    for (const wayp_rec& r : rs) wayp_add(r);
    return first;
}

// Example: with wayp_anz 32766 one more fits (32767 <= 32767) but not two. long long keeps the sum
// from overflowing, and a negative n is refused.
bool wayp_room(int n) { return n >= 0 && (long long)wayp_anz + n <= wayp_max; }

void wayp_full_report(int taken) { platform::msgbox(lang_text(count_text(wp_taken_full_texts, taken), wayp_max + 1, taken), platform::vbCritical); }

void wayp_full_report_none() { platform::msgbox(lang_text(9458, wayp_max + 1), platform::vbCritical); }

bool wayp_akt_check()
{
    // Valid means 0..wayp_anz, so both -1 and the dialog's wayp_anz + 1 bring the message.
    if (wayp_akt >= 0 && wayp_akt <= wayp_anz) return false;
    platform::msgbox(lang_text(2050), platform::vbCritical | platform::vbOKOnly);
    return true;
}

// ---- reference point ----------------------------------------------------------------------------

void refp_dist_update()
{
    for (int i = 0; i <= wayp_anz; ++i) {
        wayp_rec& w = wayp[i];
        // Every entry in use gets its distance and bearing; the sort hook runs once afterwards.
        geo::dist_dir_int(w.pos(), refp_pos, w.dist, w.bear);
    }
    if (hooks.wayp_sort) hooks.wayp_sort();
}

void refp_follow(const std::string& name, const pos_rec& p)
{
    if (refp.name.str() != name) return;
    refp_pos = p;
    refp_dist_update();
}

// ---- new list ----------------------------------------------------------------------------------

void data_new()
{
    if (rou_win_open && hooks.route_edit_close) hooks.route_edit_close();
    // Asked only for a non-empty list with unsaved changes. Cancel or a failed save returns with
    // the list untouched; the route editor may already be closed by then.
    if (wayp_anz >= 0 && wayp_changed) {
        int a = platform::msgbox(lang_text(2080, file_name(wayp_file)),
                                 platform::vbYesNoCancel | platform::vbExclamation);
        if (a == platform::vbYes) {
            // A save hook installed by the UI takes precedence over the built-in save.
            bool saved = hooks.wayp_datei_speichern ? hooks.wayp_datei_speichern(0) : Wayp_Datei_Speichern(0);
            if (!saved) {
                platform::msgbox(not_saved_text(1050), platform::vbCritical);
                return;
            }
        } else if (a == platform::vbNo) {
            wayp_changed = false;
        } else {
            return;
        }
    }
    // The records stay in the table and only the counts drop, so later adds overwrite the old
    // slots.
    wayp_anz = -1;
    wayp_akt = -1;
    rou_anz = -1;
    if (hooks.main_list_clear) hooks.main_list_clear();
    if (hooks.wp_count_show) hooks.wp_count_show();
    wayp_file.clear();
    refp.name = "      ";
    refp.pos = {};
    if (hooks.list_new_views) hooks.list_new_views();
}

void model_reset()
{
    // Unlike data_new, this drops the records and their index as well, and also resets the
    // insertion batch, the save state and every hook.
    wayp = WaypTable();
    wayp_anz = -1;
    wayp_akt = -1;
    wayp_changed = false;
    wp_sel_anz = 0;
    refp = refp_rec{"??????", {}};
    mid_name.clear();
    wayp_file.clear();
    routes_reset();
    wayp_insert_reset();
    save_reset();
    hooks_reset();
}

void hooks_reset()
{
    hooks = Hooks{};
    main_list = MainList{};
    route_panel = RoutePanel{};
}

}   // namespace core
