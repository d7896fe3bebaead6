// The route table: routes as "$"-lists of waypoint keys, with a name, a colour and three leg
// lists in step with the points (token k describes the leg that arrives at point k).
#pragma once

#include "core/types.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct rou_rec {
    fixed_str<16> name;
    std::string keys;           // waypoint keys, each followed by "$"
    int16_t colour = 0;         // colour number, 0 = not yet set
    std::string speeds;         // leg speeds (km/h)
    std::string corrections;    // course corrections
    std::string instructions;   // instruction texts
};

// The table: indexes from 0; may hold more entries than rou_anz + 1. Every access is checked
// (a bad index is the run-time error "Subscript out of range"), so an index that came from a
// file, a packet or the settings can never reach past the table.
class RouTable {
public:
    // Route indexes are 16-bit: 32767 is the highest.
    static constexpr int max_index = 32767;

    RouTable() = default;
    RouTable(const RouTable& o) : v_(o.v_) {}
    RouTable(RouTable&& o) noexcept : v_(std::move(o.v_)) { ++generation_; }
    RouTable& operator=(const RouTable& o)
    {
        v_ = o.v_;
        ++generation_;
        return *this;
    }
    RouTable& operator=(RouTable&& o) noexcept
    {
        v_ = std::move(o.v_);
        ++generation_;
        return *this;
    }
    // Counts every access that can change a table: each non-const access to a route, resize,
    // clear, push_back, assignment and changed(). The list's indexes trust an unchanged count
    // for unchanged tables (see core/list_index.h): a route reached by a non-const access is
    // changed at once, or, when the reference is kept while other work runs (a question, a
    // waypoint stored, a list line built), the holder tells the table with changed() when its
    // change is done.
    static uint64_t generation() { return generation_; }
    // The end of a change made through a route reference kept for a while.
    static void changed() { ++generation_; }

    int size() const { return int(v_.size()); }
    // Grows or shrinks to n entries, keeping the contents; new entries are blank records.
    // More than max_index + 1 entries is the run-time error "Overflow".
    void resize(int n);
    void clear()
    {
        v_.clear();
        ++generation_;
    }
    void push_back(const rou_rec& r);
    RouTable& operator=(std::initializer_list<rou_rec> l)
    {
        clear();
        for (const rou_rec& r : l) push_back(r);
        return *this;
    }
    rou_rec& operator[](int i);
    const rou_rec& operator[](int i) const;
    rou_rec& at(int i) { return (*this)[i]; }
    const rou_rec& at(int i) const { return (*this)[i]; }
    std::vector<rou_rec>::const_iterator begin() const { return v_.begin(); }
    std::vector<rou_rec>::const_iterator end() const { return v_.end(); }

private:
    std::vector<rou_rec> v_;
    inline static uint64_t generation_ = 0;
};

inline RouTable rou;                // indexes 0 .. rou_anz (may hold more)
inline int rou_anz = -1;            // highest valid index, -1 = no route
inline int rou_akt = -1;            // the route shown in the route editor
inline int max_wp_rou = 30;         // most points a route may have (receiver's limit)
inline std::string rou_sel;         // routes chosen for the distance-to-route sort key ("1" = chosen)
inline bool rou_win_open = false;   // the route editor is open

// Makes room for one more route: rou_anz grows by one and the table holds that entry (as it
// was; a fresh slot is blank). Past the highest index 32767 this is the run-time error
// "Overflow" and nothing changes. Returns the new rou_anz.
int rou_append();
// Appends a route read from a file or the receiver; keys not in the waypoint table are dropped
// and reported (text 1640). The record's key list is empty on return.
void rou_add(rou_rec& r);
// The tokens of a "$"-list in reverse order, each followed by "$".
std::string list_reverse(std::string_view list);
// The colour value (blue-green-red number) of a route or track colour number.
int col_code_rgb(int code);
// The default colour of a new route with table index i: green, blue, red, black in turn.
int rou_default_col(int i);
// Inserts the current waypoint into the current route at the route editor's selected point.
void route_wp_add();
// True when route i exists and holds fewer points than the receiver's limit: route_wp_add can
// add one more (the main window shows its insert button only then).
bool route_has_room(int i);
// Tidies the whole table: names, leg lists, duplicates, routes without points.
void route_table_check();
// Refills the map panel's route list (only while the panel is open) and its colour marks.
void route_list_map_fill();
// Recolours the map panel's five colour marks from the panel list's top line on.
void route_col_show();

// True when the "$"-list of keys holds `key` as a whole token (not merely as part of a longer
// key: "WP1   " is not in "WP1   @ABC$").
bool route_has_key(std::string_view keys, std::string_view key);
// The table index of the waypoint a route key stands for (lowest index), -1 when none.
int route_key_find(std::string_view key);

void routes_reset();

}   // namespace core
