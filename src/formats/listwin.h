// What the waypoint file jobs need of the main window beyond the list lines (core::main_list)
// and the reference-point box (core hooks): its position-format, datum and sort-key boxes, the
// list title, the list's time-zone menu and the current line. By default the jobs work on the
// main window's controls (app::Form1); tests install a ListState, which keeps the same things as
// plain values.
#pragma once

#include <string>
#include <vector>

namespace formats {

class ListWindow {
public:
    virtual ~ListWindow() = default;

    // Position-format box (`posform`): selecting an item also selects that format's datum in
    // the datum box, as the box's click handler does.
    virtual int posform_count() const = 0;
    virtual std::string posform_item(int i) const = 0;
    virtual int posform_index() const = 0;
    virtual void posform_select(int i) = 0;
    // Datum box (`Datum`).
    virtual int datum_count() const = 0;
    virtual std::string datum_item(int i) const = 0;
    virtual int datum_index() const = 0;
    virtual void datum_select(int i) = 0;
    // Sort-key box (`sort`).
    virtual int sort_count() const = 0;
    virtual std::string sort_item(int i) const = 0;
    virtual int sort_index() const = 0;
    virtual void sort_select(int i) = 0;
    // List title box (`wayp_titel`).
    virtual std::string title() const = 0;
    virtual void set_title(const std::string& t) = 0;
    // Zone box (`zone`) of a grid format; a list without one has none (-1).
    virtual int zone_index() const { return -1; }
    virtual void zone_select(int) {}
    // Caption of the menu entry that shows the list's time zone.
    virtual void zone_caption_set(const std::string& caption) = 0;

    // Makes a line of the main list the current one (ListIndex).
    virtual void line_current_set(int line) = 0;

    // Convenience: the texts of the current items ("" when none is selected).
    std::string posform_text() const;
    std::string datum_text() const;
    std::string sort_text() const;
};

// The same things as plain values, for a program without its main window (and for tests).
class ListState : public ListWindow {
public:
    std::vector<std::string> posform;
    int posform_i = -1;
    std::vector<int> posform_datum;   // datum index that selecting a format selects (-1: none)
    std::vector<std::string> datum;
    int datum_i = -1;
    std::vector<std::string> sort;
    int sort_i = -1;
    std::string titel;
    std::string zone_caption;
    int current = -1;

    int posform_count() const override { return int(posform.size()); }
    std::string posform_item(int i) const override;
    int posform_index() const override { return posform_i; }
    void posform_select(int i) override;
    int datum_count() const override { return int(datum.size()); }
    std::string datum_item(int i) const override;
    int datum_index() const override { return datum_i; }
    void datum_select(int i) override { datum_i = i; }
    int sort_count() const override { return int(sort.size()); }
    std::string sort_item(int i) const override;
    int sort_index() const override { return sort_i; }
    void sort_select(int i) override { sort_i = i; }
    std::string title() const override { return titel; }
    void set_title(const std::string& t) override { titel = t; }
    void zone_caption_set(const std::string& c) override { zone_caption = c; }
    void line_current_set(int line) override { current = line; }
};

// The installed list window: the main window's controls unless another one is installed.
ListWindow& list_window();
void set_list_window(ListWindow* w);   // nullptr: back to the main window
// The main window's controls as a ListWindow, installed by the main window's code (app/form1.cpp)
// during the program's static start-up; without it the boxes are empty.
void set_main_list_window(ListWindow* w);

// The title of a list or track that a file was added to: the old title, " & " and the file's
// title; a part that is blank or the new-list placeholder (text 1330) is left out, and both
// blank give the placeholder.
std::string title_join(const std::string& old_title, const std::string& file_title);

}   // namespace formats
