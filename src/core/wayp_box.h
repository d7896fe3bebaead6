// The main window's list box `wayp` as data: one text line per waypoint, kept in the list box's
// ascending text order (platform::list_sort_key: case-free, accents with their base letters);
// each line carries its waypoint index (item data) and its marking. The list is sorted by
// building every line with the sort key's column first (wayp_line) and letting the list order
// them. The main window shows this list through a view that follows every change
// (WaypBoxObserver); code that works on the list box (insertion, deletion, the file writers)
// works on core::wayp_box.
#pragma once

#include "core/list_index.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

// What the main window's boxes choose for the list (the window keeps these up to date):
inline std::string list_sort_text;    // text of the sort-key box `sort`
inline bool list_sort_oben = false;   // check box `sort_oben`: marked lines to the top
// Short-list mode after a cancelled sort: lines are bare names until a sort key is chosen again.
inline bool list_fast = false;
// True while the program itself changes the list's marking; the list's click handler then
// does nothing.
inline bool wp_select_busy = false;

// The view of the list (the main window); every notification says what changed.
class WaypBoxObserver {
public:
    virtual ~WaypBoxObserver() = default;
    virtual void list_reset() = 0;   // lines, marks and current line all new
    virtual void line_inserted(int pos) = 0;
    virtual void line_removed(int pos) = 0;
    virtual void line_changed(int pos) = 0;   // its text or item data
    virtual void marks_changed(int first, int last) = 0;
    virtual void current_changed(int pos) = 0;
    virtual void head_changed() = 0;
    virtual void count_changed() = 0;
};

class WaypListBox {
public:
    struct Line {
        std::string text;
        int data = 0;
        bool marked = false;
    };

    int count() const { return int(lines_.size()); }   // ListCount
    // Checked access: a line outside the list is the run-time error "Subscript out of range".
    const std::string& line(int i) const;   // List(i)
    int item_data(int i) const;             // ItemData(i)
    void set_item_data(int i, int data);
    bool selected(int i) const;   // Selected(i)
    void set_selected(int i, bool on);
    int list_index() const { return current_; }   // ListIndex, -1 none
    void set_list_index(int i);                   // -1 .. count-1
    int sel_count() const { return sel_count_; }

    // Adds a line at its place in the list's order (after equal lines); returns that place
    // (NewIndex). The current line stays on the same line. While a Batch lives the line is
    // appended at the end instead (its place is returned) and put in order when the batch ends.
    int add_item(std::string text, int data = 0, bool marked = false);
    void remove_item(int i);
    // Line i gives way to a new line: the list ends as after remove_item(i) and add_item(text,
    // data, marked). While a Batch lives the new line stands in line i's place until the batch's
    // lines are put in order, where it counts as added last (nothing in the list moves).
    void replace_item(int i, std::string text, int data, bool marked);
    // Removes the lines at the places given (list places before the removal, each once) in one
    // pass; the view sees one reset.
    void remove_items(std::vector<int> places);
    void clear();
    // Replaces every line: sorted once in the list's order (equal lines keep their order).
    void assign(std::vector<Line> lines);

    // First line at or after `from` whose item data is `data`; -1 when none. The lines of each
    // item are kept in an index, so a search costs no walk over the list.
    int find_data(int data, int from = 0) const;
    // Marks lines first..last (clipped to the list) on or off in one step.
    void select_range(int first, int last, bool on);
    // The marking of every line in list order.
    std::vector<bool> marks() const;

    // The column heading shown above the list (label `head`) and the count label (`anz`).
    const std::string& head() const { return head_; }
    void set_head(const std::string& h);
    const std::string& count_text() const { return count_text_; }
    void set_count_text(const std::string& t);

    // ---- the view's side: changes the user made in the window, not echoed back ----
    void view_set_marks(int first, int last, bool on);
    void view_set_current(int i);

    WaypBoxObserver* observer = nullptr;
    // The list's click handler: runs after the marking or the current line changed (by the user
    // or by code): a change made by code runs the same handler as the user's click.
    std::function<void()> on_click;

    // Empties the list, heading and counts (the observer and the click handler stay).
    void reset();

    // The lines added while a Batch lives (a file read, a download, a paste) are appended; when
    // the last batch ends they are sorted once and merged into the lines that were there: the
    // same lines in the same order as added one by one, each after the equal lines before it, in
    // n log n instead of a move of the list per line. Lines may be removed or replaced meanwhile;
    // the current line follows its line. The view sees each appended line (its marking comes
    // with the reset) and one reset at the end. While the main list's batch lives, the distance
    // and route keys measure each line through indexes kept for the batch (core/list_index.h).
    class Batch {
    public:
        explicit Batch(WaypListBox& box) : box_(&box) { ++box.batch_depth_; }
        ~Batch() { end(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now (once; the destructor then does nothing).
        void end();
    private:
        WaypListBox* box_;
    };
    // Puts the lines appended so far in order (a batch goes on appending).
    void settle();
    // True while a Batch lives.
    bool batching() const { return batch_depth_ > 0; }

private:
    void check(int i) const;
    void click();
    void index_build() const;
    void index_add(int data, int line) const;
    void index_drop(int data, int line) const;
    std::vector<std::string> lines_;
    std::vector<std::string> keys_;   // each line's platform::list_sort_key
    std::vector<int> data_;
    std::vector<char> marks_;
    // 0 for a line in order; for a line added in a batch and not yet in order, the number of its
    // addition (later additions higher): the order in which the batch's lines count as added.
    std::vector<int> seq_;
    int next_seq_ = 0;
    int sel_count_ = 0;
    int current_ = -1;
    int batch_depth_ = 0;
    size_t pending_ = 0;   // lines added in a batch and not yet in order
    // Item data -> its lines in ascending order; built when first asked for, kept up to date while
    // lines are appended or change their data, built again after lines moved.
    mutable std::unordered_map<int, std::vector<int>> index_;
    mutable bool index_ok_ = false;
    std::string head_;
    std::string count_text_;
};

inline WaypListBox wayp_box;

// The line of waypoint `index` for the current sort key (see mainlist.cpp); `marked` matters only
// while marked lines stand at the top. May rewrite the heading.
std::string wayp_line(int index, bool marked);
// The distance column: "###0.0" right-aligned in six places, "9999??" from 10000 on.
std::string dist_text(double d);
// Counts the marked lines into wp_sel_anz and sets the count label: "  3 / 17", or " 17".
void wp_count_show();

// Sort-key texts: the language text numbers of the keys, for the sort-key box.
enum SortKeyText : int {
    key_name = 1650,
    key_comment = 180,
    key_dist = 2220,
    key_bear = 2230,
    key_near = 1080,
    key_age = 2260,
    key_first_deg = 930,
    key_second_deg = 940,
    key_first_grid = 960,
    key_second_grid = 950,
    key_symbol = 2330,
    key_route = 1450,
    key_route_dist = 1090,
    key_track_dist = 1100,
    key_prox = 2340,
};
// True when the sort-key box's text names one of the coordinate keys (930, 940, 950, 960).
bool sort_by_coordinate();

// Forgets the heading cache (program start, tests).
void wayp_line_reset();
// Empties the list and the list state above.
void wayp_box_reset();

}   // namespace core
