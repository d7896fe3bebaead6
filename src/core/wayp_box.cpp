/*
 * Keeps the waypoint list's lines in parallel arrays ordered by their collation keys, along with
 * each line's item data, its mark, the marked count and the current line, and reports changes to
 * an observer and the click callback. Inside a batch, added and replaced lines are parked at the
 * end with a sequence number, and settle puts them in order when the outermost batch ends or the
 * next add outside a batch comes. An index from item data to line positions is built only when
 * find_data needs it, and small changes keep it up until a reordering drops it. The second half
 * builds each waypoint's line text and the column heading for the chosen sort key, and rebuilds
 * the heading only when a value it shows has changed.
 */
#include "core/wayp_box.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/tokenizer.h"
#include "core/timezones.h"
#include "core/waypoints.h"
#include "platform/collate.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "platform/vb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace core {

// ---- the list ----------------------------------------------------------------------------------

void WaypListBox::check(int i) const
{
    // Every accessor that takes a line number checks it here and raises a subscript error for a
    // number outside 0 to count() - 1.
    if (i < 0 || i >= count()) vb::raise(vb::errSubscript);
}

void WaypListBox::click()
{
    if (on_click) on_click();
}

const std::string& WaypListBox::line(int i) const
{
    check(i);
    return lines_[size_t(i)];
}

int WaypListBox::item_data(int i) const
{
    check(i);
    return data_[size_t(i)];
}

// The index moves the line to its new data only when the value differs, but the observer hears of
// the line even when it does not.
void WaypListBox::set_item_data(int i, int data)
{
    check(i);
    if (data_[size_t(i)] != data) {
        index_drop(data_[size_t(i)], i);
        index_add(data, i);
    }
    data_[size_t(i)] = data;
    if (observer) observer->line_changed(i);
}

bool WaypListBox::selected(int i) const
{
    check(i);
    return marks_[size_t(i)] != 0;
}

// Setting a mark the line already has does nothing: the count stays, and there is no observer call
// and no click.
void WaypListBox::set_selected(int i, bool on)
{
    check(i);
    if ((marks_[size_t(i)] != 0) == on) return;
    marks_[size_t(i)] = on;
    sel_count_ += on ? 1 : -1;
    if (observer) observer->marks_changed(i, i);
    click();
}

// The ends are clipped to the list, and the observer hears once of the whole span, with one click,
// only when at least one mark changed.
void WaypListBox::select_range(int first, int last, bool on)
{
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) return;
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        if ((marks_[size_t(i)] != 0) == on) continue;
        marks_[size_t(i)] = on;
        sel_count_ += on ? 1 : -1;
        changed = true;
    }
    if (!changed) return;
    if (observer) observer->marks_changed(first, last);
    click();
}

std::vector<bool> WaypListBox::marks() const { return std::vector<bool>(marks_.begin(), marks_.end()); }

// -1 is a valid value meaning no current line; anything else outside the list raises an
// illegal-call error.
void WaypListBox::set_list_index(int i)
{
    if (i < -1 || i >= count()) vb::raise(vb::errIllegalCall);
    if (i == current_) return;
    current_ = i;
    if (observer) observer->current_changed(i);
    click();
}

int WaypListBox::add_item(std::string text, int data, bool marked)
{
    std::string key = platform::list_sort_key(text);
    // In a batch the line goes last with a new sequence number and is not sorted; pending_ counts
    // such lines for settle. Its position is the highest so far, so index_add keeps the index
    // valid.
    if (batch_depth_ > 0) {
        const int pos = count();
        keys_.push_back(std::move(key));
        lines_.push_back(std::move(text));
        data_.push_back(data);
        marks_.push_back(marked);
        seq_.push_back(++next_seq_);
        index_add(data, pos);
        ++pending_;
        if (marked) ++sel_count_;
        if (observer) observer->line_inserted(pos);
        return pos;
    }
    // Lines left by a batch are settled first, because upper_bound needs keys_ fully sorted.
    settle();
    // upper_bound places the line after every line with an equal key, so equal keys stay in the
    // order they were added.
    auto kit = std::upper_bound(keys_.begin(), keys_.end(), key);
    int pos = int(kit - keys_.begin());
    keys_.insert(kit, std::move(key));
    lines_.insert(lines_.begin() + pos, std::move(text));
    data_.insert(data_.begin() + pos, data);
    marks_.insert(marks_.begin() + pos, marked);
    seq_.insert(seq_.begin() + pos, 0);
    // Inserting shifts every later line's position, so the index is dropped and rebuilt on the
    // next find_data.
    index_ok_ = false;
    if (marked) ++sel_count_;
    if (current_ >= pos) ++current_;
    if (observer) observer->line_inserted(pos);
    return pos;
}

void WaypListBox::remove_item(int i)
{
    check(i);
    // A removed batch line no longer waits for settle; the current line is cleared if it is the
    // one removed, else moved up when it lies below.
    if (seq_[size_t(i)]) --pending_;
    if (marks_[size_t(i)]) --sel_count_;
    lines_.erase(lines_.begin() + i);
    keys_.erase(keys_.begin() + i);
    data_.erase(data_.begin() + i);
    marks_.erase(marks_.begin() + i);
    seq_.erase(seq_.begin() + i);
    index_ok_ = false;
    if (current_ == i) current_ = -1;
    else if (current_ > i) --current_;
    if (observer) observer->line_removed(i);
}

void WaypListBox::replace_item(int i, std::string text, int data, bool marked)
{
    check(i);
    // Outside a batch, remove and add sort the new text into its place.
    if (batch_depth_ == 0) {
        remove_item(i);
        add_item(std::move(text), data, marked);
        return;
    }
    // The line is taken out and a new one added last: in a batch it keeps the place until the
    // batch's lines are put in order, where its number says it came after every line before it.
    const size_t k = size_t(i);
    if (!seq_[k]) ++pending_;
    seq_[k] = ++next_seq_;
    // The marked count changes by the new mark minus the old one, e.g. +1 when an unmarked line
    // becomes marked.
    sel_count_ += (marked ? 1 : 0) - (marks_[k] ? 1 : 0);
    marks_[k] = marked;
    keys_[k] = platform::list_sort_key(text);
    lines_[k] = std::move(text);
    if (data_[k] != data) {
        index_drop(data_[k], i);
        index_add(data, i);
        data_[k] = data;
    }
    if (observer) observer->line_changed(i);
    if (current_ == i) {
        current_ = -1;
        if (observer) observer->current_changed(-1);
    }
}

void WaypListBox::remove_items(std::vector<int> places)
{
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    if (places.empty()) return;
    // Every place is checked before any line is taken out, so a bad place raises with the list
    // unchanged; duplicates were dropped above.
    for (int p : places) check(p);
    size_t out = 0, gone = 0;
    int cur = current_;
    // One compacting pass moves each kept line down to slot out, while gone walks the sorted
    // places alongside.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (gone < places.size() && places[gone] == int(i)) {
            ++gone;
            if (seq_[i]) --pending_;
            if (marks_[i]) --sel_count_;
            if (current_ == int(i)) cur = -1;
            else if (current_ > int(i)) --cur;
            continue;
        }
        if (out != i) {
            lines_[out] = std::move(lines_[i]);
            keys_[out] = std::move(keys_[i]);
            data_[out] = data_[i];
            marks_[out] = marks_[i];
            seq_[out] = seq_[i];
        }
        ++out;
    }
    lines_.resize(out);
    keys_.resize(out);
    data_.resize(out);
    marks_.resize(out);
    seq_.resize(out);
    current_ = cur;
    index_ok_ = false;
    // Many lines may be gone, so the observer is told of a whole new list and not of each line.
    if (observer) observer->list_reset();
}

void WaypListBox::clear()
{
    lines_.clear();
    keys_.clear();
    data_.clear();
    marks_.clear();
    seq_.clear();
    index_.clear();
    index_ok_ = false;
    pending_ = 0;
    sel_count_ = 0;
    current_ = -1;
    if (this == &wayp_box) list_index_batch_end();
    if (observer) observer->list_reset();
}

void WaypListBox::settle()
{
    if (pending_ == 0) return;
    // The lines in order first, then the batch's lines in the order they were added, sorted
    // stably and merged after the equal lines in order: the places add_item's upper bound gives
    // them one by one.
    const size_t n = lines_.size();
    pending_ = 0;
    std::vector<int> order;
    order.reserve(n);
    std::vector<int> added;
    // Parked lines (seq_ not 0) go to added; the rest keep their sorted order in the first head
    // entries of order.
    for (size_t i = 0; i < n; ++i) (seq_[i] ? added : order).push_back(int(i));
    const size_t head = order.size();
    std::sort(added.begin(), added.end(), [this](int a, int b) { return seq_[size_t(a)] < seq_[size_t(b)]; });
    order.insert(order.end(), added.begin(), added.end());
    auto less = [this](int a, int b) { return keys_[size_t(a)] < keys_[size_t(b)]; };
    std::stable_sort(order.begin() + long(head), order.end(), less);
    // inplace_merge is stable: with keys a and c in order, and b then a added, the result is a,
    // the added a, b, c, as single upper_bound adds would give.
    std::inplace_merge(order.begin(), order.begin() + long(head), order.end(), less);
    auto permuted = [&order](auto& v) {
        std::remove_reference_t<decltype(v)> out;
        out.reserve(v.size());
        for (int k : order) out.push_back(std::move(v[size_t(k)]));
        v = std::move(out);
    };
    permuted(lines_);
    permuted(keys_);
    permuted(data_);
    permuted(marks_);
    // Every line is now in order, so every sequence number goes back to 0.
    std::fill(seq_.begin(), seq_.end(), 0);
    index_ok_ = false;
    // order maps each new place to an old one, so the current line's new place is where its old
    // number appears in order.
    if (current_ >= 0) current_ = int(std::find(order.begin(), order.end(), current_) - order.begin());
    if (observer) observer->list_reset();
}

void WaypListBox::Batch::end()
{
    if (!box_) return;
    WaypListBox& box = *box_;
    // Clearing box_ first makes a second end() on the same Batch do nothing; only the outermost
    // batch settles the lines.
    box_ = nullptr;
    if (--box.batch_depth_ == 0) {
        box.settle();
        if (&box == &wayp_box) list_index_batch_end();
    }
}

void WaypListBox::assign(std::vector<Line> lines)
{
    // One sort of the whole list: the order the list control gives when every line is added.
    std::vector<std::string> keys(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) keys[k] = platform::list_sort_key(lines[k].text);
    std::vector<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort rather than sort, so lines with equal keys keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    pending_ = 0;
    lines_.clear();
    keys_.clear();
    keys_.reserve(lines.size());
    data_.clear();
    marks_.clear();
    lines_.reserve(lines.size());
    data_.reserve(lines.size());
    marks_.reserve(lines.size());
    sel_count_ = 0;
    for (int k : order) {
        Line& l = lines[size_t(k)];
        lines_.push_back(std::move(l.text));
        keys_.push_back(std::move(keys[size_t(k)]));
        data_.push_back(l.data);
        marks_.push_back(l.marked);
        sel_count_ += l.marked ? 1 : 0;
    }
    seq_.assign(lines_.size(), 0);
    index_ok_ = false;
    current_ = -1;
    if (observer) observer->list_reset();
}

// Lines are visited in ascending order, so each data value's position list comes out sorted, as
// index_add and find_data's lower_bound require.
void WaypListBox::index_build() const
{
    index_.clear();
    for (size_t i = 0; i < data_.size(); ++i) index_[data_[i]].push_back(int(i));
    index_ok_ = true;
}

void WaypListBox::index_add(int data, int line) const
{
    // Without a built index nothing is kept up; index_build later reads data_ in full.
    if (!index_ok_) return;
    std::vector<int>& v = index_[data];
    v.insert(std::upper_bound(v.begin(), v.end(), line), line);
}

void WaypListBox::index_drop(int data, int line) const
{
    if (!index_ok_) return;
    auto it = index_.find(data);
    if (it == index_.end()) return;
    std::vector<int>& v = it->second;
    auto at = std::lower_bound(v.begin(), v.end(), line);
    if (at != v.end() && *at == line) v.erase(at);
    // An entry left empty is erased, so a data value with no lines is simply absent from the map.
    if (v.empty()) index_.erase(it);
}

int WaypListBox::find_data(int data, int from) const
{
    from = std::max(from, 0);
    // With at most 32 lines from from to the end, a plain scan is used and no index is built: in
    // 40 lines, from 10 scans 30 lines and from 0 uses the index.
    if (count() - from <= 32) {
        for (int i = from; i < count(); ++i)
            if (data_[size_t(i)] == data) return i;
        return -1;
    }
    if (!index_ok_) index_build();
    auto it = index_.find(data);
    if (it == index_.end()) return -1;
    auto at = std::lower_bound(it->second.begin(), it->second.end(), from);
    return at == it->second.end() ? -1 : *at;
}

// The observer hears only of a heading that differs from the current one; set_count_text does the
// same for the count text.
void WaypListBox::set_head(const std::string& h)
{
    if (h == head_) return;
    head_ = h;
    if (observer) observer->head_changed();
}

void WaypListBox::set_count_text(const std::string& t)
{
    if (t == count_text_) return;
    count_text_ = t;
    if (observer) observer->count_changed();
}

// Changes marks without telling the observer or firing click; the marked count is still kept.
void WaypListBox::view_set_marks(int first, int last, bool on)
{
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    for (int i = first; i <= last; ++i) {
        if ((marks_[size_t(i)] != 0) == on) continue;
        marks_[size_t(i)] = on;
        sel_count_ += on ? 1 : -1;
    }
}

// A place outside the list is taken as -1 here instead of raising.
void WaypListBox::view_set_current(int i) { current_ = (i >= -1 && i < count()) ? i : -1; }

void WaypListBox::reset()
{
    clear();
    set_head("");
    set_count_text("");
}

// ---- counts --------------------------------------------------------------------------------------

void wp_count_show()
{
    // Lines 0 to wayp_anz (the list holds one line per waypoint).
    int n = 0;
    const int last = std::min(wayp_box.count() - 1, wayp_anz);
    if (last == wayp_box.count() - 1) n = wayp_box.sel_count();
    else
        for (int i = 0; i <= last; ++i) n += wayp_box.selected(i) ? 1 : 0;
    wp_sel_anz = n;
    std::string t = vb::str(wayp_anz + 1);
    // With wayp_anz 9 and three marked lines the text is "3 /10"; with one or none it is just
    // "10".
    if (n > 1) t = vb::str(n) + " /" + t;
    wayp_box.set_count_text(t);
}

// ---- lines ---------------------------------------------------------------------------------------

namespace {

enum class Key { name, comment, dist, bear, near, age, first, second, symbol, route, route_dist, track_dist, prox };

// The heading cache of the line builder: the values from which the heading was last built.
struct HeadCache {
    std::string sort_text;
    int posform = 0;
    int zone = 0;
    bool sort_oben = false;
    int gar_symb = 0;
    int dist_unit_i = 0;
    int lang = 0;
    bool built = false;
    // Set while the short list's heading shows, so that the next full line rebuilds its heading.
    bool short_shown = false;
    // The sort key parsed from sort_text, kept so that key_of runs only on a rebuild.
    Key key = Key::name;
};
HeadCache g_head;

// Compares the sort text with each key's text in the current language; a text that matches no
// other key falls to Key::prox.
Key key_of(const std::string& t)
{
    auto is = [&t](int n) { return t == lang_text(n); };
    if (is(key_name)) return Key::name;
    if (is(key_comment)) return Key::comment;
    if (is(key_dist)) return Key::dist;
    if (is(key_bear)) return Key::bear;
    if (is(key_near)) return Key::near;
    if (is(key_age)) return Key::age;
    if (is(key_first_deg) || is(key_first_grid)) return Key::first;
    if (is(key_second_deg) || is(key_second_grid)) return Key::second;
    if (is(key_symbol)) return Key::symbol;
    if (is(key_route)) return Key::route;
    if (is(key_route_dist)) return Key::route_dist;
    if (is(key_track_dist)) return Key::track_dist;
    return Key::prox;
}

// "###0.0" below 10000, else "9999??"; right-aligned to 6 (never cut).
}   // namespace

std::string dist_text(double d)
{
    if (!(d < 10000)) return "9999??";
    // A distance whose tenths round clearly is laid out directly: Format rounds the 15-digit
    // text of d, which lies within 1e-10 of d here, so the nearest tenth is its result.
    if (d >= 0) {
        const double t = d * 10, fl = std::floor(t), f = t - fl;
        // A fraction within 0.0001 of a half, and any negative distance, goes to vb::format below.
        if (f < 0.4999 || f > 0.5001) {
            // For d = 12.34: t = 123.4, fl = 123 and f = 0.4, so kept = 123 and the text is "
            // 12.3".
            const unsigned kept = unsigned(fl) + (f > 0.5 ? 1 : 0);
            char buf[16];
            char* w = std::to_chars(buf, buf + 8, kept / 10).ptr;
            *w++ = '.';
            *w++ = char('0' + kept % 10);
            const int n = int(w - buf);
            // Only texts shorter than 6 are padded: 9999.96 gives kept 100000 and the 7-character
            // "10000.0", left whole.
            return n >= 6 ? std::string(buf, w) : std::string(size_t(6 - n), ' ').append(buf, w);
        }
    }
    return pad_left(vb::format(d, "###0.0"), 6);
}

namespace {

// Writes `text` over the heading from column `col` (1-based); never lengthens it.
void head_put(std::string& h, long col, const std::string& text)
{
    // Characters falling before column 1 or after the heading's end are dropped, so columns
    // computed from long lines cannot overrun it.
    for (size_t k = 0; k < text.size(); ++k) {
        long pos = col - 1 + long(k);
        if (pos >= 0 && pos < long(h.size())) h[size_t(pos)] = text[k];
    }
}

std::string age_text(int32_t t)
{
    // No time gives "no "; every other result is three characters or a language text.
    if (t == 0) return "no ";
    double d;
    // The negation is done in 64 bits, so even the lowest int32_t value turns positive before the
    // division.
    if (t < 0) {
        // A mean waypoint: its latest day d from -(d * 86400 + n).
        d = time_base + double((-int64_t(t)) / 86400);
    } else {
        d = t / 86400.0 + time_base;
        // Only a real time of day (remainder above 1) is shifted into the list's zone; a date
        // alone or a date of reception keeps its day.
        if (t % 86400 > 1) d += summer_time(d, 0);
    }
    // The age is today's date value minus the waypoint's day, in whole days: a waypoint from 5
    // days ago gives "  5".
    std::string a = vb::format(vb::date_today() - std::floor(d), "##0");
    // A minus sign means a day after today (text 2280 is for four or more digits, 1000 days or
    // more).
    if (a.find('-') != std::string::npos) return lang_text(2270);
    if (a.size() < 3) return pad_left(a, 3);
    if (a.size() > 3) return lang_text(2280);
    return a;
}

}   // namespace

bool sort_by_coordinate()
{
    const std::string& t = list_sort_text;
    return t == lang_text(key_first_deg) || t == lang_text(key_second_deg) || t == lang_text(key_second_grid) ||
           t == lang_text(key_first_grid);
}

std::string wayp_line(int index, bool marked)
{
    const wayp_rec& w = std::as_const(wayp)[index];

    // Short list: the bare name.
    if (list_fast) {
        // The short heading is set once; short_shown also forces a full heading rebuild when the
        // short list is left.
        if (!g_head.short_shown) {
            wayp_box.set_head(lang_text(2210));
            g_head.short_shown = true;
        }
        return w.name();
    }

    // The heading is built again when anything it shows has changed since.
    bool write_head = false;
    // Every value compared here is stored back, so the heading is rebuilt once per change and not
    // for each line.
    if (!g_head.built || g_head.short_shown || g_head.sort_text != list_sort_text ||
        g_head.sort_oben != list_sort_oben || g_head.posform != geo::posform_sel || g_head.zone != geo::zone_sel ||
        g_head.gar_symb != gar_symb || g_head.dist_unit_i != dist_unit_i || g_head.lang != lang_akt) {
        g_head.sort_text = list_sort_text;
        g_head.sort_oben = list_sort_oben;
        g_head.posform = geo::posform_sel;
        g_head.zone = geo::zone_sel;
        g_head.gar_symb = gar_symb;
        g_head.dist_unit_i = dist_unit_i;
        g_head.lang = lang_akt;
        g_head.built = true;
        g_head.short_shown = false;
        g_head.key = key_of(g_head.sort_text);
        write_head = true;
    }

    // The pieces of the line: distance, bearing, comment cut to 16 characters, name, symbol.
    const std::string dist = dist_text(w.dist);
    const std::string bear = pad_left(std::to_string(w.bear), 3) + "\xB0";
    // The comment takes 18 columns: up to 16 characters, lowercased, then blanks; a 20-character
    // comment shows its first 16 and "..".
    std::string comment = vb::lcase(vb::left(w.comment(), 16));
    comment.resize(18, ' ');
    if (vb::trim(w.comment()).size() > 16) comment.replace(16, 2, "..");
    const std::string name = vb::ucase(w.name());
    const std::string nc = name + " " + comment;
    std::string sym = "    ";
    if (gar_symb != 0) {
        // The two marks after the symbol come from "'   ''" at 2 * disp_mode + 1: disp_mode 0
        // gives "' ", 1 two blanks, 2 "''"; a negative mode adds nothing.
        const long start = 2L * w.disp_mode + 1;
        sym = symb_abbr(w.symb) + (start >= 1 ? vb::mid("'   ''", start, 2) : std::string());
    }
    // Heading columns after the name and comment follow this line's lengths lnc and lsym.
    const long lnc = long(nc.size()), lsym = long(sym.size());
    const bool symbols = gar_symb != 0;
    const std::string& unit = dist_unit;
    auto T = [](int n) { return lang_text(n); };

    // The order of the pieces and the heading depend on the sort key.
    std::string h(44, ' ');
    std::string line;
    bool coord_missing = false;
    switch (g_head.key) {
    case Key::name:
        line = nc + sym + dist;
        if (write_head) {
            head_put(h, 1, T(1650));
            head_put(h, 8, T(180));
            if (symbols) head_put(h, lnc + 1, "Symb");
            head_put(h, lnc + lsym + 5, unit);
        }
        break;
    case Key::comment:
        line = comment + name + " " + sym + dist;
        if (write_head) {
            head_put(h, 1, T(180));
            head_put(h, 19, T(1650));
            if (symbols) head_put(h, lnc + 1, "Symb");
            head_put(h, lnc + lsym + 5, unit);
        }
        break;
    case Key::dist:
        line = dist + "  " + bear + " " + nc;
        if (write_head) {
            head_put(h, 5, unit);
            head_put(h, 14, T(1650));
            head_put(h, 21, T(180));
        }
        break;
    case Key::bear:
        line = bear + dist + "  " + nc;
        if (write_head) {
            head_put(h, 1, T(2240));
            head_put(h, 9, unit);
            head_put(h, 13, T(1650));
            head_put(h, 20, T(180));
        }
        break;
    case Key::near: {
        line = dist_text(list_nearest(index)) + "  " + nc;
        if (write_head) {
            head_put(h, 5, unit);
            head_put(h, 9, T(1650));
            head_put(h, 16, T(180));
        }
        break;
    }
    case Key::age:
        line = age_text(w.time) + "  " + nc + dist;
        if (write_head) {
            head_put(h, 1, T(2290));
            head_put(h, 6, T(1650));
            head_put(h, 13, T(180));
            head_put(h, lnc + 10, unit);
        }
        break;
    case Key::first:
    case Key::second: {
        std::string zone, east, north;
        try {
            geo::pos_to_grid_text(w.pos(), zone, east, north, 0);
        } catch (const vb::Error&) {
            // A position the conversion fails on keeps its line, without the coordinate: one
            // such line must not leave the whole list empty.
            zone.clear();
            east.clear();
            north.clear();
        }
        const bool first = g_head.key == Key::first;
        const std::string& c = first ? east : north;
        const std::string coord = vb::trim(zone + " " + c);
        line = coord + " " + nc;
        // Without the coordinate the heading is not written, and text 2310 takes its place below.
        if (c.empty()) {
            coord_missing = true;
        } else if (write_head) {
            const long p = zone.empty() ? 1 : long(zone.size()) + 2;
            const long q = long(coord.size()) + 2;
            // Position forms 0 to 2 take texts 930 and 940, other forms 2300 and 2320, for the
            // first and the second coordinate.
            const bool deg = geo::posform_sel >= 0 && geo::posform_sel <= 2;
            head_put(h, 1, "Z");
            head_put(h, p, T(first ? (deg ? 930 : 2300) : (deg ? 940 : 2320)));
            head_put(h, q, T(1650));
            head_put(h, q + 7, T(180));
        }
        break;
    }
    case Key::symbol:
        line = sym + nc + dist;
        if (write_head) {
            head_put(h, 1, "Symb");
            head_put(h, lsym + 1, T(1650));
            head_put(h, lsym + 8, T(180));
            head_put(h, lnc + lsym + 1, "    " + unit);
        }
        break;
    case Key::route: {
        line = list_route_member(wayp_name(index)) + "  " + nc + dist;
        if (write_head) {
            head_put(h, 1, "Rte");
            head_put(h, 6, T(1650));
            head_put(h, 13, T(180));
            head_put(h, lnc + 10, unit);
        }
        break;
    }
    case Key::route_dist:
    case Key::track_dist: {
        // Route and track distance share one layout; only the function giving the distance
        // differs.
        const float d = g_head.key == Key::route_dist ? list_route_dist(w.pos()) : list_track_dist(w.pos());
        line = dist_text(d) + "  " + nc + sym;
        if (write_head) {
            head_put(h, 5, unit);
            head_put(h, 9, T(1650));
            head_put(h, 16, T(180));
            if (symbols) head_put(h, lnc + 9, "Symb");
        }
        break;
    }
    case Key::prox: {
        const int prox = std::max<int>(w.prox, 0);
        // A prox of 0 or below shows "n    "; 125 shows " 12.5", the value divided by ten.
        const std::string p = prox == 0 ? std::string("n    ") : pad_left(vb::format(prox / 10.0, "##0.0"), 5);
        line = p + "  " + nc + sym;
        if (write_head) {
            head_put(h, 1, "Prox");
            head_put(h, 8, T(1650));
            head_put(h, 15, T(180));
            if (symbols) head_put(h, lnc + 8, "Symb");
        }
        break;
    }
    }

    // With marked lines sorted to the top, each line shows whether it is marked.
    if (g_head.sort_oben) {
        // The two-character mark before each line is matched by two blanks before the heading, so
        // the heading's columns stay above the fields.
        line = (marked ? std::string("* ") : std::string("\xB7 ")) + line;
        h = "  " + h;
    }

    // The heading, or "Position outside the grid" in its place when this position has no grid value.
    if (coord_missing) wayp_box.set_head(lang_text(2310));
    else if (write_head) wayp_box.set_head(h);
    return line;
}

// Clearing the cache makes the next wayp_line write its heading again.
void wayp_line_reset() { g_head = HeadCache{}; }

// Returns the list box, the sort settings, the short-list and selection flags and the heading
// cache to their starting values.
void wayp_box_reset()
{
    wayp_box.reset();
    list_sort_text.clear();
    list_sort_oben = false;
    list_fast = false;
    wp_select_busy = false;
    wayp_line_reset();
}

}   // namespace core
