// The list sort: the rebuild of every line (job "SOR" or directly inside a running job), the
// sort-key box, and the list's own small handlers (key choice, marked lines first, click).
#include "app/form1.h"
#include "core/count_text.h"
#include "app/op.h"
#include "app/shell.h"
#include "app/vbcombo.h"
#include "core/lang.h"
#include "core/wayp_box.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "geo/select.h"
#include "core/track.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCheckBox>
#include <limits>

namespace app {

void wayp_sort()
{
    if (core::wayp_anz < 0) return;
    if ((Op::loaded() && Op::instance().isVisible()) || job_running()) {
        wayp_sort_do();
        return;
    }
    job_run("SOR", false);
}

void wayp_sort_do()
{
    using core::wayp_box;
    try {
        if (core::wayp_anz < 0) return;
        platform::WaitCursor wait;
        Op& op = Op::instance();
        op.set_anz(core::lang_text(2180));
        platform::do_events();

        // The marking of every waypoint, by the index its line carries.
        const int n = core::wayp_anz + 1;
        std::vector<char> mark(size_t(n), 0);
        for (int i = 0; i <= core::wayp_anz && i < wayp_box.count(); ++i) {
            int k = wayp_box.item_data(i);
            if (k >= 0 && k < n) mark[size_t(k)] = wayp_box.selected(i);
        }

        wayp_box.clear();
        core::wp_select_busy = true;
        struct Busy {
            ~Busy() { core::wp_select_busy = false; }
        } busy;

        core::ListBuild build;
        std::vector<core::WaypListBox::Line> lines;
        lines.reserve(size_t(n));
        double last = -std::numeric_limits<double>::infinity();
        for (int i = 0; i <= core::wayp_anz; ++i) {
            if (core::op_abort) core::list_fast = true;
            lines.push_back({core::wayp_line(i, mark[size_t(i)] != 0), i, mark[size_t(i)] != 0});
            const double now = platform::mono_seconds();
            if (now - last >= 1.0 || i == core::wayp_anz) {
                last = now;
                if (core::wayp_anz > 0) op.draw_bar(double(i) * progress_w / core::wayp_anz);
                if (core::op_abort) op.set_anz(core::lang_text(core::count_text(core::sort_cancelled_texts, i + 1), i + 1));
                else if (i >= 1) op.set_anz(core::lang_text(core::count_text(core::wp_sorted_texts, i + 1), i + 1));
                platform::do_events();
            }
        }
        wayp_box.assign(std::move(lines));
        core::wp_select_busy = false;

        int cur = wayp_box.find_data(core::wayp_akt);
        if (cur >= 0) wayp_box.set_list_index(cur);
    } catch (const std::exception& e) {
        core::wp_select_busy = false;
        platform::report_error(e, "wayp_sort_do");
    }
}

void sort_combo_fill()
{
    if (!Form1::loaded()) return;
    VbCombo& s = *Form1::instance().sort;
    // Each entry carries its key as item data (the text number of its name; the coordinate keys
    // that of their degree names), so that the chosen key is found again by what it is, whatever
    // the language of the old texts and wherever the symbol key moved it.
    const int chosen = s.ListIndex() >= 0 ? s.ItemData(s.ListIndex()) : 0;
    std::vector<int> keys = {1650, 180, 2220, 2230, 1080, 2260, 930, 940, 1450, 1090, 1100};
    if (core::gar_symb > 0) keys.insert(keys.begin() + 1, 2330);
    if (core::gar_prox) keys.push_back(2340);
    const bool deg = Form1::instance().posform->ListIndex() < 3;
    std::vector<std::string> items;
    for (const int k : keys) items.push_back(core::lang_text(deg ? k : k == 930 ? 960 : k == 940 ? 950 : k));
    s.set_items(items);
    int again = -1;
    for (int i = 0; i < int(keys.size()); ++i) {
        s.set_ItemData(i, keys[size_t(i)]);
        if (keys[size_t(i)] == chosen) again = i;
    }
    if (again < 0) {
        // No key chosen yet, or the chosen one is gone (symbols or proximity no longer in use):
        // the name key is chosen, as a pick of it does.
        s.set_ListIndex(0);
        return;
    }
    // The same key, in the texts of now: the list is built again by it (its heading and lines
    // follow the language and the options), without the questions of a key picked anew.
    s.choose_again(again);
    wayp_sort();
}

// ---- the list's handlers ----------------------------------------------------------------------

void Form1::sort_Click()
{
    const std::string t = sort->Text();
    if (t == core::lang_text(1100) && core::track_anz < 0)
        platform::msgbox(core::lang_text(1280), platform::vbCritical);
    if (t == core::lang_text(1090)) {
        if (core::rou_anz >= 0) {
            std::string sel;
            if (hooks.hook_selrou_choose) sel = hooks.hook_selrou_choose(core::lang_text(3840));
            else sel = std::string(size_t(core::rou_anz + 1), '1');
            if (sel.empty()) {
                // The chooser was dismissed: the list stays sorted as it was, and the box shows
                // that key again.
                int back = 0;
                for (int i = 0; i < sort->ListCount(); ++i)
                    if (sort->ItemData(i) == sort_key_sorted) back = i;
                sort->choose_again(back);
                return;
            }
            core::rou_sel = sel;
        } else {
            core::rou_sel.clear();
        }
    }
    core::list_fast = false;
    sort_key_sorted = sort->ItemData(sort->ListIndex());
    wayp_sort();
}

void Form1::sort_oben_Click()
{
    core::list_sort_oben = sort_oben->isChecked();
    if (sort_oben->isChecked()) {
        wayp_sort();
        return;
    }
    // Cleared: the lines still carry the marks of the marking they were built with. When the
    // marking changed since, the box is checked again (and the list rebuilt with the marking).
    const int last = std::min(core::wayp_anz, core::wayp_box.count() - 1);
    for (int i = 0; i <= last; ++i) {
        const bool star = !core::wayp_box.line(i).empty() && core::wayp_box.line(i)[0] == '*';
        if (core::wayp_box.selected(i) != star) {
            sort_oben->setChecked(true);
            sort_oben_Click();
            return;
        }
    }
    wayp_sort();
}

void Form1::wayp_Click()
{
    if (core::wp_select_busy) return;
    const int cur = core::wayp_box.list_index();
    if (cur >= 0) core::wayp_akt = core::wayp_box.item_data(cur);
    core::wp_count_show();
}

}   // namespace app
