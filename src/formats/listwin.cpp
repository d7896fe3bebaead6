#include "formats/listwin.h"

#include "app/form1.h"
#include "app/vbcombo.h"
#include "core/wayp_box.h"
#include "platform/cp1252.h"

#include <QLineEdit>
#include <QMenu>

namespace formats {

namespace {

std::string item(const std::vector<std::string>& v, int i)
{
    return i >= 0 && i < int(v.size()) ? v[size_t(i)] : std::string();
}

// The main window's controls; while the window is not loaded there is nothing to show or
// choose.
class Form1List : public ListWindow {
public:
    static app::Form1* f() { return app::Form1::loaded() ? &app::Form1::instance() : nullptr; }
    static int count(app::VbCombo* c) { return c ? c->ListCount() : 0; }
    static std::string at(app::VbCombo* c, int i) { return c ? c->List(i) : std::string(); }
    static int index(app::VbCombo* c) { return c ? c->ListIndex() : -1; }
    static void choose(app::VbCombo* c, int i)
    {
        if (c) c->set_ListIndex(i);
    }
    static app::VbCombo* posform() { return f() ? f()->posform : nullptr; }
    static app::VbCombo* datum() { return f() ? f()->Datum : nullptr; }
    static app::VbCombo* sort() { return f() ? f()->sort : nullptr; }

    int posform_count() const override { return count(posform()); }
    std::string posform_item(int i) const override { return at(posform(), i); }
    int posform_index() const override { return index(posform()); }
    void posform_select(int i) override { choose(posform(), i); }
    int datum_count() const override { return count(datum()); }
    std::string datum_item(int i) const override { return at(datum(), i); }
    int datum_index() const override { return index(datum()); }
    void datum_select(int i) override { choose(datum(), i); }
    int sort_count() const override { return count(sort()); }
    std::string sort_item(int i) const override { return at(sort(), i); }
    int sort_index() const override { return index(sort()); }
    void sort_select(int i) override { choose(sort(), i); }
    std::string title() const override { return f() ? platform::from_q(f()->wayp_titel->text()) : std::string(); }
    void set_title(const std::string& t) override
    {
        if (f()) f()->wayp_titel->setText(platform::to_q(t));
    }
    void zone_caption_set(const std::string& c) override
    {
        if (f()) f()->Zeit_LS->setTitle(platform::to_q(c));
    }
    void line_current_set(int line) override
    {
        if (line >= 0 && line < core::wayp_box.count()) core::wayp_box.set_list_index(line);
    }
};

Form1List g_form1;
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

ListWindow& list_window() { return g_window ? *g_window : g_form1; }

void set_list_window(ListWindow* w) { g_window = w; }

}  // namespace formats
