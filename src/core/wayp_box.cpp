#include "core/wayp_box.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/spatial.h"
#include "core/symbols.h"
#include "core/timezones.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "platform/collate.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "core/track.h"
#include "platform/vb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace core {

namespace {
void live_reset();
}

// ---- the list ----------------------------------------------------------------------------------

void WaypListBox::check(int i) const
{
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

void WaypListBox::set_selected(int i, bool on)
{
    check(i);
    if ((marks_[size_t(i)] != 0) == on) return;
    marks_[size_t(i)] = on;
    sel_count_ += on ? 1 : -1;
    if (observer) observer->marks_changed(i, i);
    click();
}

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
    settle();
    auto kit = std::upper_bound(keys_.begin(), keys_.end(), key);
    int pos = int(kit - keys_.begin());
    keys_.insert(kit, std::move(key));
    lines_.insert(lines_.begin() + pos, std::move(text));
    data_.insert(data_.begin() + pos, data);
    marks_.insert(marks_.begin() + pos, marked);
    seq_.insert(seq_.begin() + pos, 0);
    index_ok_ = false;
    if (marked) ++sel_count_;
    if (current_ >= pos) ++current_;
    if (observer) observer->line_inserted(pos);
    return pos;
}

void WaypListBox::remove_item(int i)
{
    check(i);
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
    for (int p : places) check(p);
    size_t out = 0, gone = 0;
    int cur = current_;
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
    if (this == &wayp_box) live_reset();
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
    for (size_t i = 0; i < n; ++i) (seq_[i] ? added : order).push_back(int(i));
    const size_t head = order.size();
    std::sort(added.begin(), added.end(), [this](int a, int b) { return seq_[size_t(a)] < seq_[size_t(b)]; });
    order.insert(order.end(), added.begin(), added.end());
    auto less = [this](int a, int b) { return keys_[size_t(a)] < keys_[size_t(b)]; };
    std::stable_sort(order.begin() + long(head), order.end(), less);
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
    std::fill(seq_.begin(), seq_.end(), 0);
    index_ok_ = false;
    if (current_ >= 0) current_ = int(std::find(order.begin(), order.end(), current_) - order.begin());
    if (observer) observer->list_reset();
}

void WaypListBox::Batch::end()
{
    if (!box_) return;
    WaypListBox& box = *box_;
    box_ = nullptr;
    if (--box.batch_depth_ == 0) {
        box.settle();
        if (&box == &wayp_box) live_reset();
    }
}

void WaypListBox::assign(std::vector<Line> lines)
{
    // One sort of the whole list: the order the list control gives when every line is added.
    std::vector<std::string> keys(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) keys[k] = platform::list_sort_key(lines[k].text);
    std::vector<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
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

void WaypListBox::index_build() const
{
    index_.clear();
    for (size_t i = 0; i < data_.size(); ++i) index_[data_[i]].push_back(int(i));
    index_ok_ = true;
}

void WaypListBox::index_add(int data, int line) const
{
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
    if (v.empty()) index_.erase(it);
}

int WaypListBox::find_data(int data, int from) const
{
    from = std::max(from, 0);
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
    bool short_shown = false;
    Key key = Key::name;
};
HeadCache g_head;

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
        if (f < 0.4999 || f > 0.5001) {
            const unsigned kept = unsigned(fl) + (f > 0.5 ? 1 : 0);
            char buf[16];
            char* w = std::to_chars(buf, buf + 8, kept / 10).ptr;
            *w++ = '.';
            *w++ = char('0' + kept % 10);
            const int n = int(w - buf);
            return n >= 6 ? std::string(buf, w) : std::string(size_t(6 - n), ' ').append(buf, w);
        }
    }
    return pad_left(vb::format(d, "###0.0"), 6);
}

namespace {

// Writes `text` over the heading from column `col` (1-based); never lengthens it.
void head_put(std::string& h, long col, const std::string& text)
{
    for (size_t k = 0; k < text.size(); ++k) {
        long pos = col - 1 + long(k);
        if (pos >= 0 && pos < long(h.size())) h[size_t(pos)] = text[k];
    }
}

// ---- the distance keys -------------------------------------------------------------------------

struct Leg {
    pos_rec a, b;
    float len = 0, bear = 0;   // dist_dir_flat from a to b, once per leg
    Vec3 ua, ub;               // the ends on the unit sphere
    double sag = 0;            // how far the arc bulges beyond the chord a-b
    int ia = 0, ib = 0;        // the ends' places among the legs' distinct ends
};

// Chord distance from q to the straight segment a-b in space. Every point of a leg's arc lies
// within the sagitta of that segment, so the arc lies no nearer than this less the sagitta.
double segment_chord(const Vec3& q, const Vec3& a, const Vec3& b)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double wx = q.x - a.x, wy = q.y - a.y, wz = q.z - a.z;
    const double uu = ux * ux + uy * uy + uz * uz;
    double t = uu > 0 ? (wx * ux + wy * uy + wz * uz) / uu : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * ux, dy = wy - t * uy, dz = wz - t * uz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The legs of the routes chosen for the route-distance key (rou_sel "1" at the route's place):
// every further point found closes a leg from the point found before it.
std::vector<Leg> chosen_legs()
{
    std::vector<Leg> legs;
    for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
        if (vb::mid(rou_sel, r + 1, 1) != "1") continue;
        bool have = false;
        pos_rec prev;
        for (Tokens t(std::as_const(rou)[r].keys, '$'); !t.empty();) {
            int k = route_key_find(t.next());
            if (k < 0) continue;
            const pos_rec& p = wayp[k].pos();
            if (have) legs.push_back({prev, p});
            prev = p;
            have = true;
        }
    }
    return legs;
}

float near_scan(int i)
{
    float best = 1000000000.0f;
    const pos_rec& p = wayp[i].pos();
    for (int j = 0; j <= wayp_anz; ++j) {
        if (j == i) continue;
        float d;
        int16_t b;
        geo::dist_dir_int(wayp[j].pos(), p, d, b);
        if (d < best) best = d;
    }
    return best;
}

float track_scan(const pos_rec& p)
{
    float best = 10000.0f;
    for (int k = 0; k <= core::track_anz && k < int(core::track_pts.size()); ++k) {
        float d;
        int16_t b;
        geo::dist_dir_int(core::track_pts[size_t(k)].pos, p, d, b);
        if (d < best) best = d;
    }
    return best;
}

float legs_scan(const std::vector<Leg>& legs, const pos_rec& p)
{
    float best = 10000.0f;
    for (const Leg& l : legs) {
        float d = geo::dist_to_segment(l.a, l.b, p);
        if (d < best) best = d;
    }
    return best;
}

// The route-membership column of a key: "n  ", "03 " or "03+".
std::string rte_text(int first, bool more)
{
    if (first < 0) return "n  ";
    std::string t = vb::format(first + 1, "00") + " ";
    if (more) t[2] = '+';
    return t;
}

std::string rte_scan(const std::string& key)
{
    int first = -1;
    for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
        if (!route_has_key(std::as_const(rou)[r].keys, key)) continue;
        if (first >= 0) return rte_text(first, true);
        first = r;
    }
    return rte_text(first, false);
}

// Chord limits of the spatial searches, in unit-sphere chord length; 3 means no limit.
//
// Points: the distance that dist_dir computes from 32-bit floats lies within a few metres of the
// true great-circle distance (up to about 140 degrees apart), so every item whose true distance
// exceeds the best found by more than the margin computes larger than the best as well.
double point_limit(float best)
{
    const double m = double(best) * einh_fak;
    const double margin = 50.0 + 1e-5 * m;
    const double angle = (m + margin) / geo::earth_r;
    if (!std::isfinite(angle) || angle >= 2.4) return 3.0;
    return 2.0 * std::sin(angle / 2.0);
}

// Legs: dist_to_segment works with flat approximations. On a leg of at most 100 km, both ends
// within 75 degrees of the equator, seen from a point within 80 degrees, its result for a true
// distance D up to a few thousand kilometres stays above 0.9 D less 5 % of the leg's length and
// less 1 km (the flat distances err by a few per cent, the bearings by the meridians'
// convergence over the leg). A leg is left out only when its box lies beyond that, and only
// while the best distance is below 1000 km; long and polar legs are always measured.
//
// Closer in, the same legs and points: the result stays above leg_floor(D, L) = D - (D + L)^2 / R
// less 50 m for a true distance D up to 1500 km. The flat distances and bearings err by about
// tan(latitude) / 8 times (D + L)^2 / R (0.46 at 75 degrees, the most found over 80 million
// sampled legs and points in both distance units); the bound allows twice that, and 50 m for
// the rounding of the 32-bit results, where at most a metre and a half was seen. leg_floor grows
// with D up to far beyond 1500 km, so a lower bound of D gives a lower bound of the result.
constexpr double leg_floor_reach = 1.4e6;   // with the chord's shortfall, D stays below 1500 km
double leg_floor(double d, double len) { return d - (d + len) * (d + len) / geo::earth_r - 50.0; }

double leg_limit(float best)
{
    const double m = double(best) * einh_fak;
    if (!std::isfinite(m) || m > 1.0e6) return 3.0;
    double angle = (m + 0.05 * 1.0e5 + 1000.0) / 0.9 / geo::earth_r;
    // the distance beyond which leg_floor of the longest leg exceeds m: the smaller root of
    // (D + L)^2 / R - (D + L) + L + 50 + m = 0, in its stable form
    const double c = 1.0e5 + 50.0 + m, disc = 1.0 - 4.0 * c / geo::earth_r;
    if (disc > 0) {
        const double reach = 2.0 * c / (1.0 + std::sqrt(disc)) - 1.0e5;
        if (reach <= leg_floor_reach) angle = std::min(angle, reach * (1.0 + 1e-9) / geo::earth_r);
    }
    if (angle >= 2.4) return 3.0;
    return 2.0 * std::sin(angle / 2.0);
}
constexpr double leg_safe_angle = 1.0e5 / 6378137.0;
constexpr int32_t leg_safe_lat = 894784853;     // 75 degrees in semicircles
constexpr int32_t query_safe_lat = 954437177;   // 80 degrees in semicircles

// A position's unit vector as the distance routine rounds it (32-bit floats), held in doubles
// for the trees: the squared chord of two of these, summed as below, is the routine's own.
Vec3 dist_vec(const pos_rec& p)
{
    const geo::unit_vec u = geo::pos_unit_vec(p);
    return {u.x, u.y, u.z};
}
double chord2(const Vec3& a, const Vec3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The smallest distance from a point to the items a search offers, exactly as the scan with
// dist_dir finds it from `start` down: the routine's distance never falls as the squared chord
// of the rounded vectors grows, so the nearest item is the one of the smallest squared chord,
// only that one is converted, and a box farther than it cannot hold a nearer item. Until an item
// is found, the limit is that of the start value with the routine's error margin.
class Nearest {
public:
    explicit Nearest(float start) : start_(start), start_limit_(point_limit(start)), limit_(start_limit_) {}
    double limit() const { return limit_; }
    void take(const Vec3& q, const Vec3& v)
    {
        const double s = chord2(q, v);
        if (s < s_min_) accept(s);
    }
    // For a caller that checks an item only once it would be the nearest.
    bool nearer(double s) const { return s < s_min_; }
    void accept(double s)
    {
        s_min_ = s;
        // a hair above the chord: the tree's box test sums the same terms, but may round apart
        limit_ = std::min(start_limit_, std::sqrt(s) * (1.0 + 1e-12) + 1e-15);
    }
    float result() const
    {
        if (!(s_min_ < std::numeric_limits<double>::infinity())) return start_;
        const float d = geo::chord2_dist(s_min_);
        return d < start_ ? d : start_;
    }
private:
    float start_;
    double start_limit_, limit_;
    double s_min_ = std::numeric_limits<double>::infinity();
};

// Distances by position: open addressing in one table, at most half full.
class PosMemo {
public:
    // The value kept for key; fresh (and the value 0) when the key is new.
    float& at(uint64_t key, bool& fresh)
    {
        if (2 * (count_ + 1) > slots_.size()) grow();
        size_t i = place(key);
        while (slots_[i].used && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
        fresh = !slots_[i].used;
        if (fresh) {
            slots_[i] = {key, 0.0f, true};
            ++count_;
        }
        return slots_[i].value;
    }

private:
    struct Slot {
        uint64_t key = 0;
        float value = 0;
        bool used = false;
    };
    std::vector<Slot> slots_;
    size_t count_ = 0;
    size_t place(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1); }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& o : old) {
            if (!o.used) continue;
            size_t i = place(o.key);
            while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = o;
        }
    }
};

// The indexes of one rebuild of the list.
struct BuildCtx {
    int depth = 0;
    // The table changed while the rebuild lives: its indexes are made again when next asked.
    void stale()
    {
        BuildCtx fresh;
        fresh.depth = depth;
        *this = std::move(fresh);
    }
    bool near_ready = false, track_ready = false, route_ready = false, rte_ready = false;
    // The distances found so far to the track and to the legs, by position: a position measured
    // again (also by the rebuild after a batch that measured it on the same track or legs) costs
    // one look-up.
    PosMemo track_memo, route_memo;
    static uint64_t pos_key(const pos_rec& p) { return uint64_t(uint32_t(p.lat)) << 32 | uint32_t(p.lon); }
    BoxTree near_tree, track_tree, leg_tree;
    std::vector<Leg> legs;
    std::vector<int> unsafe_legs;
    // the flat distance and bearing of the point being measured from each distinct leg end,
    // valid where end_seen holds the current round
    std::vector<std::pair<float, float>> end_db;
    std::vector<uint64_t> end_seen;
    uint64_t end_round = 0;
    std::unordered_map<std::string, std::pair<int, bool>> rte;

    BoxTree::Item point_item(const pos_rec& p, int id)
    {
        Vec3 v = dist_vec(p);
        return {v, v, id};
    }

    std::vector<float> near_all;
    void near_prepare()
    {
        near_ready = true;
        std::vector<BoxTree::Item> items;
        items.reserve(size_t(wayp_anz + 1));
        for (int j = 0; j <= wayp_anz; ++j) items.push_back(point_item(wayp[j].pos(), j));
        near_tree.build(std::move(items));
    }

    // Every waypoint's nearest other at once (a rebuild asks for all of them), in the tree's
    // order: one search after another runs through the same part of the tree.
    float near(int i)
    {
        if (!near_ready) {
            near_prepare();
            near_all.assign(size_t(wayp_anz + 1), 1000000000.0f);
            for (const BoxTree::Item& self : near_tree.items()) {
                const Vec3& q = self.lo;
                Nearest best(1000000000.0f);
                near_tree.search(
                    q, [&] { return best.limit(); },
                    [&](const BoxTree::Item& it) {
                        if (it.id != self.id) best.take(q, it.lo);
                    });
                near_all[size_t(self.id)] = best.result();
            }
        }
        return near_all[size_t(i)];
    }

    float track(const pos_rec& p)
    {
        if (!track_ready) {
            track_ready = true;
            std::vector<BoxTree::Item> items;
            const int n = std::min(core::track_anz + 1, int(core::track_pts.size()));
            items.reserve(size_t(std::max(n, 0)));
            for (int k = 0; k < n; ++k) items.push_back(point_item(core::track_pts[size_t(k)].pos, k));
            track_tree.build(std::move(items));
        }
        bool fresh = false;
        float& memo = track_memo.at(pos_key(p), fresh);
        if (!fresh) return memo;
        const Vec3 q = dist_vec(p);
        Nearest best(10000.0f);
        track_tree.search(
            q, [&] { return best.limit(); }, [&](const BoxTree::Item& it) { best.take(q, it.lo); });
        memo = best.result();
        return memo;
    }

    float route(const pos_rec& p)
    {
        bool fresh = false;
        float& memo = route_memo.at(pos_key(p), fresh);   // route_measure leaves the memo alone
        if (!fresh) return memo;
        memo = route_measure(p);
        return memo;
    }

    float route_measure(const pos_rec& p)
    {
        if (!route_ready) {
            route_ready = true;
            legs = chosen_legs();
            std::unordered_map<uint64_t, int> ends;
            for (Leg& l : legs) {
                geo::dist_dir_flat(l.a, l.b, l.len, l.bear);
                l.ia = ends.try_emplace(pos_key(l.a), int(ends.size())).first->second;
                l.ib = ends.try_emplace(pos_key(l.b), int(ends.size())).first->second;
            }
            end_seen.assign(ends.size(), 0);
            end_db.resize(ends.size());
            std::vector<BoxTree::Item> items;
            for (int k = 0; k < int(legs.size()); ++k) {
                Leg& l = legs[size_t(k)];
                Vec3 a = unit_vec(l.a), b = unit_vec(l.b);
                l.ua = a;
                l.ub = b;
                double c = chord(a, b);
                double theta = 2.0 * std::asin(std::min(c / 2.0, 1.0));
                bool safe = theta <= leg_safe_angle && std::abs(l.a.lat) <= leg_safe_lat &&
                            std::abs(l.b.lat) <= leg_safe_lat;
                if (!safe) {
                    unsafe_legs.push_back(k);
                    continue;
                }
                // the arc bulges beyond the chord by at most the sagitta
                double s = 1.0 - std::cos(theta / 2.0) + 1e-9;
                l.sag = s;
                items.push_back({{std::min(a.x, b.x) - s, std::min(a.y, b.y) - s, std::min(a.z, b.z) - s},
                                 {std::max(a.x, b.x) + s, std::max(a.y, b.y) + s, std::max(a.z, b.z) + s},
                                 k});
            }
            leg_tree.build(std::move(items));
        }
        float best = 10000.0f;
        // dist_to_segment, with the flat distance and bearing from each leg end worked out once
        // per point: consecutive legs of a route share an end.
        ++end_round;
        auto from_end = [&](int id, const pos_rec& e) -> const std::pair<float, float>& {
            if (end_seen[size_t(id)] != end_round) {
                end_seen[size_t(id)] = end_round;
                std::pair<float, float>& db = end_db[size_t(id)];
                geo::dist_dir_flat(e, p, db.first, db.second);
            }
            return end_db[size_t(id)];
        };
        auto take = [&](int k) {
            const Leg& l = legs[size_t(k)];
            const auto [d1, b1] = from_end(l.ia, l.a);
            int side = 0;
            float d = geo::segment_foot(d1, b1, l.len, l.bear, side);
            if (side < 0) d = d1;
            else if (side > 0) d = from_end(l.ib, l.b).first;
            if (d < best) best = d;
        };
        for (int k : unsafe_legs) take(k);
        const bool polar = std::abs(p.lat) > query_safe_lat;
        // The limit changes only with the best distance: its sine is worked out once per change.
        float limit_of = -1.0f;
        double limit = 3.0, limit_m = std::numeric_limits<double>::infinity();
        auto current_limit = [&] {
            if (polar) return 3.0;
            if (best != limit_of) {
                limit_of = best;
                limit = leg_limit(best);
                limit_m = double(best) * einh_fak;
                if (!(limit_m <= 1.0e6)) limit_m = std::numeric_limits<double>::infinity();
            }
            return limit;
        };
        const Vec3 q = unit_vec(p);
        // A leg whose box is near enough is measured only when its arc can be as near too.
        leg_tree.search(q, current_limit, [&](int k) {
            const Leg& l = legs[size_t(k)];
            const double c = segment_chord(q, l.ua, l.ub) - l.sag;
            if (c > current_limit()) return;
            // both bounds with this leg's own length (the flat one, 1 % added) in place of the
            // longest leg's
            if (c > 0 && std::isfinite(limit_m)) {
                const double d = 2.0 * std::asin(std::min(c / 2.0, 1.0)) * geo::earth_r;
                const double len = double(l.len) * einh_fak * 1.01;
                if (d * 0.9 > limit_m + 0.05 * len + 1000.0) return;
                if (d <= leg_floor_reach && leg_floor(d, len) > limit_m) return;
            }
            take(k);
        });
        return best;
    }

    std::string route_member(const std::string& key)
    {
        if (!rte_ready) {
            rte_ready = true;
            for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
                for (Tokens t(std::as_const(rou)[r].keys, '$'); !t.empty();) {
                    auto [it, fresh] = rte.try_emplace(std::string(t.next()), r, false);
                    if (!fresh && it->second.first != r) it->second.second = true;
                }
            }
        }
        auto it = rte.find(key);
        return it == rte.end() ? rte_text(-1, false) : rte_text(it->second.first, it->second.second);
    }
};

BuildCtx* g_ctx = nullptr;


// The routes as the route keys last saw them: every route's key list and the chosen routes.
struct RouteSnap {
    int anz = -2;
    std::string sel;
    std::vector<std::string> keys;
    uint64_t generation = ~uint64_t(0);   // the table's count of changes when last compared

    bool same()
    {
        if (anz != rou_anz || sel != rou_sel) return false;
        if (generation == RouTable::generation()) return true;
        const int last = std::min(rou_anz, int(rou.size()) - 1);
        if (int(keys.size()) != last + 1) return false;
        for (int r = 0; r <= last; ++r)
            if (std::as_const(rou)[r].keys != keys[size_t(r)]) return false;
        generation = RouTable::generation();
        return true;
    }
    void take()
    {
        generation = RouTable::generation();
        anz = rou_anz;
        sel = rou_sel;
        const int last = std::min(rou_anz, int(rou.size()) - 1);
        keys.resize(size_t(std::max(last + 1, 0)));
        for (int r = 0; r <= last; ++r) keys[size_t(r)].assign(std::as_const(rou)[r].keys);
    }
};

// The measures of the distance keys while a batch adds lines to the list (a file read, a
// download): each line gets the value the plain scan gives at that moment, over the table as it
// stands then, but through indexes kept up to date as waypoints come, instead of a scan per line.
struct LiveCtx {
    // ---- nearest other waypoint: an octree over the cube around the unit sphere, filled as
    // waypoints come. A cell holds up to cell_max entries and splits into eight when one more
    // comes (a cell of the finest level, a few metres wide, holds any number). Each entry keeps
    // the position it was indexed at: a waypoint that moved is indexed again and its older entry
    // leaves the tree.
    struct Entry {
        int j;
        pos_rec pos;
        Vec3 v;
    };
    struct Leaf {
        Vec3 v;
        int id;
    };
    struct Cell {
        int kids = -1;      // the first of its eight children, -1 for a leaf
        uint8_t used = 0;   // of an inner cell: the children that hold entries, a bit each
        std::vector<Leaf> ids;
    };
    // the root spans -2 .. 2 on each axis: every corner and edge is a sum of powers of two,
    // exact in doubles, so each cell's box holds exactly the entries put there
    static constexpr size_t cell_max = 12;
    static constexpr int depth_max = 23;   // cells of 4 / 2^23, about three metres
    static constexpr double root_lo = -2.0, root_size = 4.0;
    std::vector<Entry> entries;
    std::vector<int> latest;   // waypoint -> its entry, -1 none
    std::vector<Cell> cells;   // cells[0] is the root
    int near_upto = -1;        // waypoints 0..near_upto are indexed

    void near_reset()
    {
        entries.clear();
        latest.clear();
        cells.clear();
        near_upto = -1;
    }
    bool live(int id) const
    {
        const Entry& e = entries[size_t(id)];
        return e.j <= wayp_anz && latest[size_t(e.j)] == id;
    }
    int entry_new(int j)
    {
        const int id = int(entries.size());
        const pos_rec& p = std::as_const(wayp)[j].pos();
        entries.push_back({j, p, dist_vec(p)});
        if (int(latest.size()) <= j) latest.resize(size_t(j) + 1, -1);
        latest[size_t(j)] = id;
        return id;
    }
    // The child of a cell with corner lo and edge size that holds v; lo becomes the child's.
    static int child_of(const Vec3& v, Vec3& lo, double half)
    {
        int k = 0;
        if (v.x >= lo.x + half) k |= 4, lo.x += half;
        if (v.y >= lo.y + half) k |= 2, lo.y += half;
        if (v.z >= lo.z + half) k |= 1, lo.z += half;
        return k;
    }
    // The leaf that holds v, with its corner, edge, depth, parent and place among the parent's
    // children; on the way down each cell's mark of the child taken is set when `mark`.
    struct Place {
        int c = 0, parent = -1, k = 0, depth = 0;
        Vec3 lo{root_lo, root_lo, root_lo};
        double size = root_size;
    };
    Place leaf_of(const Vec3& v, bool mark)
    {
        Place at;
        while (cells[size_t(at.c)].kids >= 0) {
            at.size /= 2;
            at.parent = at.c;
            at.k = child_of(v, at.lo, at.size);
            if (mark) cells[size_t(at.c)].used |= uint8_t(1 << at.k);
            at.c = cells[size_t(at.c)].kids + at.k;
            ++at.depth;
        }
        return at;
    }
    void cell_put(int id)
    {
        if (cells.empty()) cells.emplace_back();
        const Vec3& v = entries[size_t(id)].v;
        Place at = leaf_of(v, true);
        cells[size_t(at.c)].ids.push_back({v, id});
        // a full leaf splits, and again where all its entries went to one child
        while (cells[size_t(at.c)].ids.size() > cell_max && at.depth < depth_max) {
            std::vector<Leaf> ids;
            ids.swap(cells[size_t(at.c)].ids);
            const int kids = int(cells.size());
            cells.resize(cells.size() + 8);
            Cell& full = cells[size_t(at.c)];
            full.kids = kids;
            at.size /= 2;
            for (const Leaf& e : ids) {
                Vec3 l = at.lo;
                const int kid = child_of(e.v, l, at.size);
                full.used |= uint8_t(1 << kid);
                cells[size_t(kids + kid)].ids.push_back(e);
            }
            at.c = kids + child_of(v, at.lo, at.size);
            ++at.depth;
        }
    }
    // Takes an entry out of the leaf that holds it.
    void cell_drop(int id)
    {
        if (cells.empty()) return;
        const Place at = leaf_of(entries[size_t(id)].v, false);
        std::vector<Leaf>& ids = cells[size_t(at.c)].ids;
        const auto it = std::find_if(ids.begin(), ids.end(), [id](const Leaf& e) { return e.id == id; });
        if (it == ids.end()) return;
        *it = ids.back();
        ids.pop_back();
        if (ids.empty() && at.parent >= 0) cells[size_t(at.parent)].used &= uint8_t(~(1 << at.k));
    }
    void near_add(int j) { cell_put(entry_new(j)); }
    void near_moved(int j)
    {
        if (j > near_upto) return;
        const int id = j < int(latest.size()) ? latest[size_t(j)] : -1;
        if (id >= 0 && entries[size_t(id)].pos == std::as_const(wayp)[j].pos()) return;
        if (id >= 0) cell_drop(id);   // the entry of its former place goes
        near_add(j);
    }
    // Every entry of cell c (corner lo, edge size) and its children that can be nearer than
    // the best so far, the nearer children first.
    template <class Take>
    void cell_search(int c, const Vec3& lo, double size, const Vec3& q, const Nearest& best, Take& take) const
    {
        const Cell& cell = cells[size_t(c)];
        if (cell.kids < 0) {
            for (const Leaf& e : cell.ids) take(e);
            return;
        }
        const double half = size / 2;
        // per axis the squared distance to the lower and to the upper half
        auto axis = [](double v, double a, double m, double b, double out[2]) {
            const double l = v < a ? a - v : v > m ? v - m : 0.0;
            const double u = v < m ? m - v : v > b ? v - b : 0.0;
            out[0] = l * l;
            out[1] = u * u;
        };
        double dx[2], dy[2], dz[2];
        axis(q.x, lo.x, lo.x + half, lo.x + size, dx);
        axis(q.y, lo.y, lo.y + half, lo.y + size, dy);
        axis(q.z, lo.z, lo.z + half, lo.z + size, dz);
        // the child on q's side of each middle first (the nearest), then the others that can
        // still hold a nearer entry
        const int own = (q.x >= lo.x + half ? 4 : 0) | (q.y >= lo.y + half ? 2 : 0) | (q.z >= lo.z + half ? 1 : 0);
        auto visit = [&](int k) {
            if (!(cell.used >> k & 1)) return;
            const double l = best.limit();
            if (dx[k >> 2 & 1] + dy[k >> 1 & 1] + dz[k & 1] > l * l) return;
            const Vec3 klo{k & 4 ? lo.x + half : lo.x, k & 2 ? lo.y + half : lo.y, k & 1 ? lo.z + half : lo.z};
            cell_search(cell.kids + k, klo, half, q, best, take);
        };
        visit(own);
        for (int k = 0; k < 8; ++k)
            if (k != own) visit(k);
    }

    float near(int i)
    {
        if (wayp_anz < near_upto) near_reset();   // waypoints went: indexed anew
        while (near_upto < wayp_anz) near_add(++near_upto);
        near_moved(i);
        const Vec3 q = dist_vec(std::as_const(wayp)[i].pos());
        Nearest best(1000000000.0f);
        auto take = [&](const Leaf& l) {
            const double s = chord2(q, l.v);
            if (best.nearer(s) && entries[size_t(l.id)].j != i && live(l.id)) best.accept(s);
        };
        if (!cells.empty()) cell_search(0, {root_lo, root_lo, root_lo}, root_size, q, best, take);
        return best.result();
    }

    // ---- track, routes: the rebuild's indexes, made again when what they cover changed.
    std::unique_ptr<BuildCtx> track_ctx, route_ctx, member_ctx;
    int track_anz_seen = -2;
    const void* track_data_seen = nullptr;
    size_t track_size_seen = 0;
    float track_unit_seen = 0, legs_unit_seen = 0;   // the distance unit the measures are in
    RouteSnap leg_snap, member_snap;
    std::unordered_set<std::string> leg_keys;   // every key of the chosen routes
    int legs_upto = -1;                         // waypoints 0..legs_upto were looked at

    float track(const pos_rec& p)
    {
        if (!track_ctx || track_anz_seen != track_anz || track_data_seen != track_pts.data() ||
            track_size_seen != track_pts.size() || track_unit_seen != einh_fak) {
            track_ctx = std::make_unique<BuildCtx>();
            track_unit_seen = einh_fak;
            track_anz_seen = track_anz;
            track_data_seen = track_pts.data();
            track_size_seen = track_pts.size();
        }
        return track_ctx->track(p);
    }

    void legs_drop() { route_ctx.reset(); }
    // A waypoint that came or moved: the legs change when a chosen route names it.
    void legs_touch(int j)
    {
        if (route_ctx && leg_keys.count(wayp_name(j))) legs_drop();
    }
    float route(const pos_rec& p)
    {
        if (route_ctx && wayp_anz < legs_upto) legs_drop();
        for (; legs_upto < wayp_anz; ++legs_upto) legs_touch(legs_upto + 1);
        if (route_ctx && (!leg_snap.same() || legs_unit_seen != einh_fak)) legs_drop();
        if (!route_ctx) {
            route_ctx = std::make_unique<BuildCtx>();
            legs_unit_seen = einh_fak;
            leg_snap.take();
            leg_keys.clear();
            for (int r = 0; r <= rou_anz && r < int(rou.size()); ++r) {
                if (vb::mid(rou_sel, r + 1, 1) != "1") continue;
                for (Tokens t(std::as_const(rou)[r].keys, '$'); !t.empty();) leg_keys.insert(std::string(t.next()));
            }
            legs_upto = wayp_anz;
        }
        return route_ctx->route(p);
    }

    // Route membership: the table of keys once the routes stood still between two lines; while
    // they change from line to line (a route download), the scan.
    std::string member(const std::string& key)
    {
        if (!member_snap.same()) {
            member_snap.take();
            member_ctx.reset();
            return rte_scan(key);
        }
        if (!member_ctx) member_ctx = std::make_unique<BuildCtx>();
        return member_ctx->route_member(key);
    }

    // ---- what the table tells
    // Entry j changed its position, name or comment.
    void changed(int j)
    {
        near_moved(j);
        if (j <= legs_upto) legs_touch(j);
    }
    // The table holds n entries: the entries from n on are gone (a later entry there is new).
    void resized(int n)
    {
        for (int j = std::max(n, 0); j <= near_upto; ++j) {
            const int id = j < int(latest.size()) ? latest[size_t(j)] : -1;
            if (id >= 0) cell_drop(id);
            if (j < int(latest.size())) latest[size_t(j)] = -1;
        }
        near_upto = std::min(near_upto, n - 1);
        if (n <= legs_upto) {
            legs_drop();
            legs_upto = n - 1;
        }
    }
};

LiveCtx* g_live = nullptr;

// What a batch measured on the track and on the legs, for the rebuild that follows it (the
// common end of a file read): taken only when everything the measures depend on is still the
// same: the distance unit, the track, the legs (the chosen routes and their points' positions).
struct Handover {
    std::unique_ptr<BuildCtx> track, route;
    std::vector<pos_rec> track_pts;   // the track it was measured on
    float track_unit = 0, route_unit = 0;
};
Handover g_hand;

std::vector<pos_rec> track_positions()
{
    std::vector<pos_rec> v;
    for (int k = 0; k <= track_anz && k < int(track_pts.size()); ++k) v.push_back(track_pts[size_t(k)].pos);
    return v;
}

void live_reset()
{
    if (!g_live) return;
    if (g_live->track_ctx && g_live->track_ctx->track_ready) {
        g_hand.track = std::move(g_live->track_ctx);
        g_hand.track_pts = track_positions();
        g_hand.track_unit = g_live->track_unit_seen;
    }
    if (g_live->route_ctx && g_live->route_ctx->route_ready) {
        g_hand.route = std::move(g_live->route_ctx);
        g_hand.route_unit = g_live->legs_unit_seen;
    }
    delete g_live;
    g_live = nullptr;
}

// A rebuild takes what the last batch measured when it still holds.
void hand_take(BuildCtx& c)
{
    if (g_hand.track && g_hand.track_unit == einh_fak && g_hand.track_pts == track_positions()) {
        BuildCtx& h = *g_hand.track;
        c.track_ready = true;
        c.track_tree = std::move(h.track_tree);
        c.track_memo = std::move(h.track_memo);
    }
    if (g_hand.route && g_hand.route_unit == einh_fak) {
        BuildCtx& h = *g_hand.route;
        const std::vector<Leg> now = chosen_legs();
        bool same = now.size() == h.legs.size();
        for (size_t k = 0; same && k < now.size(); ++k) same = now[k].a == h.legs[k].a && now[k].b == h.legs[k].b;
        if (same) {
            c.route_ready = true;
            c.legs = std::move(h.legs);
            c.unsafe_legs = std::move(h.unsafe_legs);
            c.end_db = std::move(h.end_db);
            c.end_seen = std::move(h.end_seen);
            c.end_round = h.end_round;
            c.leg_tree = std::move(h.leg_tree);
            c.route_memo = std::move(h.route_memo);
        }
    }
    g_hand = Handover{};
}

// The batch's measures while the main list's batch lives and no rebuild runs.
LiveCtx* live()
{
    if (g_ctx || !wayp_box.batching()) return nullptr;
    if (!g_live) {
        g_hand = Handover{};
        g_live = new LiveCtx;
    }
    return g_live;
}

std::string age_text(int32_t t)
{
    if (t == 0) return "no ";
    double d;
    if (t < 0) {
        // A mean waypoint: its latest day d from -(d * 86400 + n).
        d = time_base + double((-int64_t(t)) / 86400);
    } else {
        d = t / 86400.0 + time_base;
        if (t % 86400 > 1) d += summer_time(d, 0);
    }
    std::string a = vb::format(vb::date_today() - std::floor(d), "##0");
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
        if (!g_head.short_shown) {
            wayp_box.set_head(lang_text(2210));
            g_head.short_shown = true;
        }
        return w.name();
    }

    // The heading is built again when anything it shows has changed since.
    bool write_head = false;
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
    std::string comment = vb::lcase(vb::left(w.comment(), 16));
    comment.resize(18, ' ');
    if (vb::trim(w.comment()).size() > 16) comment.replace(16, 2, "..");
    const std::string name = vb::ucase(w.name());
    const std::string nc = name + " " + comment;
    std::string sym = "    ";
    if (gar_symb != 0) {
        const long start = 2L * w.disp_mode + 1;
        sym = symb_abbr(w.symb) + (start >= 1 ? vb::mid("'   ''", start, 2) : std::string());
    }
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
        LiveCtx* lv = live();
        float d = g_ctx ? g_ctx->near(index) : lv ? lv->near(index) : near_scan(index);
        line = dist_text(d) + "  " + nc;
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
        if (c.empty()) {
            coord_missing = true;
        } else if (write_head) {
            const long p = zone.empty() ? 1 : long(zone.size()) + 2;
            const long q = long(coord.size()) + 2;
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
        LiveCtx* lv = live();
        line = (g_ctx ? g_ctx->route_member(wayp_name(index))
                : lv  ? lv->member(wayp_name(index))
                      : rte_scan(wayp_name(index))) +
               "  " + nc + dist;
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
        float d;
        LiveCtx* lv = live();
        if (g_head.key == Key::route_dist)
            d = g_ctx ? g_ctx->route(w.pos()) : lv ? lv->route(w.pos()) : legs_scan(chosen_legs(), w.pos());
        else d = g_ctx ? g_ctx->track(w.pos()) : lv ? lv->track(w.pos()) : track_scan(w.pos());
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
        line = (marked ? std::string("* ") : std::string("\xB7 ")) + line;
        h = "  " + h;
    }

    // The heading, or "Position outside the grid" in its place when this position has no grid value.
    if (coord_missing) wayp_box.set_head(lang_text(2310));
    else if (write_head) wayp_box.set_head(h);
    return line;
}

// ---- rebuild context -----------------------------------------------------------------------------

ListBuild::ListBuild()
{
    if (!g_ctx) {
        g_ctx = new BuildCtx;
        hand_take(*g_ctx);
    }
    ++g_ctx->depth;
}

ListBuild::~ListBuild()
{
    if (--g_ctx->depth == 0) {
        delete g_ctx;
        g_ctx = nullptr;
    }
}

void list_index_changed(int index)
{
    if (g_live) g_live->changed(index);
    if (g_ctx) g_ctx->stale();
}

void list_index_resized(int n)
{
    if (g_live) g_live->resized(n);
    if (g_ctx) g_ctx->stale();
}

void list_index_reloaded()
{
    if (g_live) g_live->resized(0);
    if (g_ctx) g_ctx->stale();
    g_hand = Handover{};
}

void wayp_line_reset() { g_head = HeadCache{}; }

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
