#include "formats/listwin.h"

#include <memory>

namespace formats {

namespace {

std::string item(const std::vector<std::string>& v, int i)
{
    return i >= 0 && i < int(v.size()) ? v[size_t(i)] : std::string();
}

std::unique_ptr<ListState>& builtin()
{
    static std::unique_ptr<ListState> s = std::make_unique<ListState>();
    return s;
}

ListWindow* g_window = nullptr;

}  // namespace

std::string ListWindow::posform_text() const { return posform_index() >= 0 ? posform_item(posform_index()) : ""; }
std::string ListWindow::datum_text() const { return datum_index() >= 0 ? datum_item(datum_index()) : ""; }
std::string ListWindow::sort_text() const { return sort_index() >= 0 ? sort_item(sort_index()) : ""; }

std::string ListState::posform_item(int i) const { return item(posform, i); }
std::string ListState::datum_item(int i) const { return item(datum, i); }
std::string ListState::sort_item(int i) const { return item(sort, i); }

void ListState::posform_select(int i)
{
    posform_i = i;
    if (i >= 0 && i < int(posform_datum.size()) && posform_datum[size_t(i)] >= 0) datum_i = posform_datum[size_t(i)];
}

ListWindow& list_window() { return g_window ? *g_window : *builtin(); }

void set_list_window(ListWindow* w)
{
    g_window = w;
    if (!w) builtin() = std::make_unique<ListState>();
}

}  // namespace formats
