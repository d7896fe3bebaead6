#include "formats/listwin.h"

#include "core/lang.h"
#include "core/wayp_box.h"
#include "platform/vb.h"

namespace formats {

namespace {

// An index outside the vector, such as -1 for "none selected", gives an empty text instead of
// reading out of range.
std::string item(const std::vector<std::string>& v, int i)
{
    return i >= 0 && i < int(v.size()) ? v[size_t(i)] : std::string();
}

// Without the main window's controls there is nothing to show or choose; the current line is
// the list box's own (core::wayp_box), which exists without the window.
class NoWindow : public ListWindow {
public:
    int posform_count() const override { return 0; }
    std::string posform_item(int) const override { return {}; }
    int posform_index() const override { return -1; }
    void posform_select(int) override {}
    int datum_count() const override { return 0; }
    std::string datum_item(int) const override { return {}; }
    int datum_index() const override { return -1; }
    void datum_select(int) override {}
    int sort_count() const override { return 0; }
    std::string sort_item(int) const override { return {}; }
    int sort_index() const override { return -1; }
    void sort_select(int) override {}
    std::string title() const override { return {}; }
    void set_title(const std::string&) override {}
    void zone_caption_set(const std::string&) override {}
    void line_current_set(int line) override
    {
        // A line outside 0..count-1 is ignored, so the list box's index never points past its
        // lines.
        if (line >= 0 && line < core::wayp_box.count()) core::wayp_box.set_list_index(line);
    }
};

NoWindow g_none;
ListWindow* g_main = nullptr;   // constant-initialised: installable during static start-up
ListWindow* g_window = nullptr;

}   // namespace

std::string ListWindow::posform_text() const { return posform_index() >= 0 ? posform_item(posform_index()) : ""; }
std::string ListWindow::datum_text() const { return datum_index() >= 0 ? datum_item(datum_index()) : ""; }
std::string ListWindow::sort_text() const { return sort_index() >= 0 ? sort_item(sort_index()) : ""; }

std::string ListState::posform_item(int i) const { return item(posform, i); }
std::string ListState::datum_item(int i) const { return item(datum, i); }
std::string ListState::sort_item(int i) const { return item(sort, i); }

void ListState::posform_select(int i)
{
    // The format index is stored even when it is out of range. The datum follows only for a format
    // whose table entry is 0 or more: with posform_datum {2, -1}, selecting 0 sets datum_i to 2,
    // and selecting 1 leaves it as it was.
    posform_i = i;
    if (i >= 0 && i < int(posform_datum.size()) && posform_datum[size_t(i)] >= 0) datum_i = posform_datum[size_t(i)];
}

ListWindow& list_window() { return g_window ? *g_window : g_main ? *g_main : g_none; }

void set_main_list_window(ListWindow* w) { g_main = w; }

void set_list_window(ListWindow* w) { g_window = w; }

std::string title_join(const std::string& old_title, const std::string& file_title)
{
    const std::string none = core::lang_text(1330);
    // Each part is trimmed before both checks, so "  " counts as blank. For example "Alps" and ""
    // give "Alps", while "Alps" and "Tour" give "Alps & Tour".
    auto blank = [&](const std::string& t) { return vb::trim(t).empty() || vb::trim(t) == none; };
    if (blank(old_title)) return blank(file_title) ? none : file_title;
    if (blank(file_title)) return old_title;
    return old_title + " & " + file_title;
}

}   // namespace formats
