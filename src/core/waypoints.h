// The waypoint table, the reference point and the small operations on waypoint keys.
//
// A waypoint's key is its 6-character name, followed by the first 4 characters of its comment
// when the comment begins with "@". Routes refer to waypoints by key. The table keeps an index
// of the keys and of the 1024-semicircle position cells, so that the searches below return the
// lowest matching index without walking the table. The index follows every change because the
// key fields (name, comment) and the position are written only through their setters or by
// assigning whole records; all other fields are plain members.
#pragma once

#include "core/slot_index.h"
#include "core/types.h"
#include "platform/vb.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// The fields of a waypoint that nothing indexes.
struct wayp_fields {
    int32_t time = 0;        // receiver time, 0 = none
    int16_t prox = 0;        // proximity distance; 0 or negative = no alarm
    int16_t symb = 0;        // index into the symbol table
    int16_t disp_mode = 0;   // display: 0 symbol and name, 1 symbol only, 2 symbol and comment
    int16_t alt = 0;         // metres, -32768 = none
    float dist = 0;          // distance from the reference point, user's distance unit
    int16_t bear = 0;        // bearing from the reference point, whole degrees
    float draw_x = 0;        // map drawing cache; 0 = stale
    float draw_y = 0;
    int16_t draw_state = 0;   // scratch of the map drawing
};

// A waypoint: name, comment and position (read through their accessors) and the plain fields.
class wayp_rec : public wayp_fields {
public:
    wayp_rec() = default;
    // Copies only (a moved-from record would leave a table slot without its key); assigning a
    // whole record into the table keeps the index.
    wayp_rec(const wayp_rec&) = default;
    wayp_rec& operator=(const wayp_rec& o);

    const std::string& name() const { return name_; }   // always 6 characters
    const std::string& comment() const { return comment_; }
    const pos_rec& pos() const { return pos_; }
    void set_name(std::string_view n);   // padded or cut to 6
    void set_comment(std::string c);
    void set_pos(const pos_rec& p);   // also makes draw_x stale (0)

private:
    void touched() const;
    std::string name_ = std::string(6, '\0');
    std::string comment_;
    pos_rec pos_;
};

// A waypoint as the readers, the receiver and the copy buffer hand it to insertion.
struct wp_in_rec {
    fixed_str<6> name;
    std::string comment;
    pos_rec pos;
    int32_t time = 0;
    int16_t prox = 0;
    int16_t symb_disp = 0;   // display mode * 256 + symbol index
    int16_t alt = 0;
};

// A named point.
struct refp_rec {
    fixed_str<6> name;
    pos_rec pos;
};

// The table: indexes from 0; may hold more entries than wayp_anz + 1.
class WaypTable {
public:
    WaypTable() = default;
    WaypTable(const WaypTable& o);
    WaypTable& operator=(const WaypTable& o);

    int size() const { return int(v_.size()); }
    // Grows or shrinks to n entries, keeping the contents; new entries are blank records.
    void resize(int n);
    // Appends one record, indexed once (as resize(size() + 1) and assigning it, in one step).
    void append(const wayp_rec& r);
    // Room for n entries without moving the records again (a reader that knows its count).
    void reserve(int n);
    // Checked access (a bad index is the run-time error "Subscript out of range").
    wayp_rec& operator[](int i);
    const wayp_rec& operator[](int i) const;
    std::vector<wayp_rec>::const_iterator begin() const { return v_.begin(); }
    std::vector<wayp_rec>::const_iterator end() const { return v_.end(); }

    // Lowest index in 0..hi, other than skip, whose key is exactly `key`; -1 when none.
    int find_key(const std::string& key, int skip, int hi) const;
    // Lowest index in 0..hi whose position lies in the same 1024-semicircle cell as p.
    int find_cell(const pos_rec& p, int hi) const;
    // Calls f(i) for every index i in 0..hi whose position cell lies in the rows lat_lo..lat_hi
    // and the columns lon_lo..lon_hi (cells as pos_cell makes them: semicircles shifted right by
    // 10, columns signed, lon_lo <= lon_hi, no wrap across 180 degrees). The walk jumps over
    // empty rows, so its cost follows the rows that hold waypoints, not the size of the box.
    template <class F>
    void for_each_in_cells(int32_t lat_lo, int32_t lat_hi, int32_t lon_lo, int32_t lon_hi, int hi, F&& f) const;
    // True when the index agrees with the records (tests).
    bool index_ok() const;

    void touched(const wayp_rec* r);   // a record changed its key fields (called by wayp_rec)

private:
    // A key (at most 10 bytes: a 6-character name and 4 of the comment) packed into two words,
    // its length in the highest byte.
    struct PackedKey {
        uint64_t a = 0, b = 0;
        bool operator==(const PackedKey&) const = default;
    };
    struct PackedKeyHash {
        uint64_t operator()(const PackedKey& k) const;
    };
    struct CellHash {
        uint64_t operator()(int64_t c) const;
    };
    static bool pack(std::string_view key, PackedKey& out);   // false: longer than 15 bytes
    static PackedKey slot_key(const wayp_rec& r);
    // The (cell, index) pairs in ascending order, sorted again after the cells changed.
    const std::vector<std::pair<int64_t, int>>& cell_order() const;

    void reindex(int i);
    void index_slot(int i);
    void unindex(int i);
    void rebuild();
    std::vector<wayp_rec> v_;
    std::vector<PackedKey> slot_key_;   // the key each slot is indexed under
    std::vector<int64_t> slot_cell_;    // the cell each slot is indexed under
    SlotIndex<PackedKey, PackedKeyHash> keys_;
    SlotIndex<int64_t, CellHash> cells_;
    mutable std::vector<std::pair<int64_t, int>> cell_order_;
    mutable bool cell_order_stale_ = true;
    bool bulk_ = false;
};

// The cell of a position: both coordinates with their lowest 10 bits cleared.
int64_t pos_cell(const pos_rec& p);

template <class F>
void WaypTable::for_each_in_cells(int32_t lat_lo, int32_t lat_hi, int32_t lon_lo, int32_t lon_hi, int hi, F&& f) const
{
    // Within a row the cells are ordered by the column's unsigned value: east (0 up) before
    // west (the negative columns). A signed range that spans 0 is two runs in that order.
    const std::vector<std::pair<int64_t, int>>& cells = cell_order();
    auto run = [&](uint32_t ulo, uint32_t uhi) {
        int64_t row = lat_lo;
        while (row <= lat_hi) {
            auto it = std::lower_bound(cells.begin(), cells.end(),
                                       std::pair<int64_t, int>{int64_t(uint64_t(row) << 32) | ulo, INT32_MIN});
            if (it == cells.end()) return;
            const int64_t r = it->first >> 32;
            if (r > lat_hi) return;
            if (r > row) {
                row = r;
                continue;
            }
            for (; it != cells.end() && (it->first >> 32) == row && uint32_t(it->first) <= uhi; ++it)
                if (it->second <= hi) f(it->second);
            ++row;
        }
    };
    if (lon_lo >= 0 || lon_hi < 0) {
        run(uint32_t(lon_lo), uint32_t(lon_hi));
    } else {
        run(0u, uint32_t(lon_hi));
        run(uint32_t(lon_lo), 0xFFFFFFFFu);
    }
}

// ---- the table and its globals -----------------------------------------------------------------
inline WaypTable wayp;
inline int wayp_anz = -1;             // highest index in use, -1 = empty
inline int wayp_akt = -1;             // current waypoint, -1 = none, wayp_anz + 1 = new in the dialog
inline bool wayp_changed = false;     // waypoints or routes changed since the last load or save
inline int wp_sel_anz = 0;            // marked lines of the main list
inline refp_rec refp{"??????", {}};   // the reference point
inline pos_rec& refp_pos = refp.pos;
inline std::string mid_name;    // the name proposed for the next generated waypoint
inline std::string wayp_file;   // file of the current list, empty for a new list

// ---- adding waypoints ----------------------------------------------------------------------------
// The table holds the indexes 0 to 32767: the own files, the receiver link and the 16-bit
// counts of the list number waypoints that way.
inline constexpr int wayp_max = 32767;

// A waypoint past the table's limit: nothing was changed. It is the run-time error Overflow, so
// a caller without handling of its own reports it as any other.
class WaypTableFull : public vb::Error {
public:
    WaypTableFull();
};

// The one way a waypoint enters the table (the insertion of files, downloads and the paste, the
// waypoint dialog, the route from a track): r becomes entry wayp_anz + 1 (a slot beyond wayp_anz
// is taken over, else the table grows by one) and wayp_anz counts it; the index is returned.
// The table's limit is held here: a full table throws WaypTableFull before anything changes, and
// the callers tell the user from that refusal; the waypoint dialog, which tells it before any
// other question, asks wayp_room first.
int wayp_add(const wayp_rec& r);
// Several waypoints that belong together, all or none: each in turn as above, the index of the
// first returned; when they do not all fit, WaypTableFull before anything changes.
int wayp_add(const std::vector<wayp_rec>& rs);
// Whether n more waypoints fit into the table (the question wayp_add answers).
bool wayp_room(int n);
// The messages of a full table, critical: for a command that took `taken` waypoints before it
// stopped (text 9457), and for one that stored none (text 9458). The file readers say it in
// their own words (text 9303: waypoints of the file).
void wayp_full_report(int taken);
void wayp_full_report_none();

// Key of entry i: the name, plus the comment's first 4 characters when it begins with "@".
std::string wayp_name(int i);
// The key that a name (6 characters) and a comment make.
std::string wayp_key(std::string_view name6, std::string_view comment);
// Lowest index in 0..hi, other than skip, whose key equals the search key; -1 when none.
// The search key is cut to 10 characters when its 7th is "@", else to 6.
int wayp_find(std::string_view key, int skip, int hi);
// Lowest index in 0..hi whose position lies in the same 1024-semicircle cell as p; -1 when none.
int wayp_find_cell(const pos_rec& p, int hi);
// Makes `name` (at most 6 characters, trimmed) a name whose key with `suffix` no entry other
// than skip has, counting a trailing number up.
void wayp_name_unique(std::string& name, std::string_view suffix, int skip);
// The same counting with the question "is this key taken?" asked of `taken`.
void wayp_name_unique_if(std::string& name, std::string_view suffix,
                         const std::function<bool(const std::string& key)>& taken);
// False when wayp_akt is a valid index; otherwise reports text 2050 and returns true.
bool wayp_akt_check();

// Every entry's distance and bearing from the reference point; then the main list is re-sorted.
void refp_dist_update();
// A waypoint named `name` now lies at p: when it is the reference point, the reference point moves
// with it and every distance follows (refp_dist_update).
void refp_follow(const std::string& name, const pos_rec& p);
// Clears the list for a new one after offering to save unsaved changes.
void data_new();

// Back to the state at program start (tables empty, flags clear, no batch of the insertion
// open, no files of the save commands, hooks empty).
void model_reset();

}   // namespace core
