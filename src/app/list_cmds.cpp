// The main window's commands on the waypoint list: the copy buffer (copy, paste, delete the
// marked waypoints), marking a group and inverting the marking, a new waypoint at the mean
// position of the marked ones, the list's double click and keys, the reference point, and the
// new, edit, search and insert-into-route buttons.
#include "app/entries.h"
#include "core/count_text.h"
#include "app/form1.h"
#include "app/vbcombo.h"
#include "app/wayplist.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// What the commands keep for the rest of the run.
struct Kept {
    int group = 0;          // group size of the group marking (100 when 0)
    int route_answer = 0;   // answer to the route question of the double click, 0 = not asked
};
Kept kept;

// Clears the busy flag of the list's click handler on every way out.
struct SelectBusy {
    SelectBusy() { core::wp_select_busy = true; }
    ~SelectBusy() { core::wp_select_busy = false; }
    SelectBusy(const SelectBusy&) = delete;
    SelectBusy& operator=(const SelectBusy&) = delete;
};

// The last list line that stands for a waypoint (the list holds one line per waypoint).
int last_line() { return std::min(core::wayp_anz, core::wayp_box.count() - 1); }

core::wp_in_rec in_rec_of(const core::wayp_rec& w)
{
    core::wp_in_rec r;
    r.name = w.name();
    r.comment = vb::trim(w.comment());
    r.pos = w.pos();
    r.time = w.time;
    r.prox = w.prox;
    r.symb_disp = int16_t(w.disp_mode * 256 + w.symb);
    r.alt = w.alt;
    return r;
}

// Shows the waypoint dialog; without one a new waypoint is dropped as by its Cancel.
void wp_dialog(WpDialogFields& d)
{
    if (hooks.wp_dialog_show) hooks.wp_dialog_show(d);
    else if (core::wayp_akt > core::wayp_anz) core::wayp_akt = -1;
}

// Enter on the list presses the window's default button (edit or new waypoint).
class ListEnter : public QObject {
public:
    ListEnter(Form1& f) : QObject(f.wayp), f_(f) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return QObject::eventFilter(o, e);
        for (QPushButton* b : f_.Edit_w)
            if (b->isDefault() && b->isEnabled()) {
                b->click();
                return true;
            }
        return QObject::eventFilter(o, e);
    }

private:
    Form1& f_;
};

void default_button(Form1& f, int index)
{
    for (int i = 0; i < int(f.Edit_w.size()); ++i) f.Edit_w[size_t(i)]->setDefault(i == index);
}

}   // namespace

// ---- copy buffer -----------------------------------------------------------------------------------

void Form1::B_kop_Click()
{
    copy_buf.clear();
    for (int line = 0; line <= last_line(); ++line) {
        if (!core::wayp_box.selected(line)) continue;
        copy_buf.push_back(in_rec_of(core::wayp[core::wayp_box.item_data(line)]));
    }
    copy_max = int(copy_buf.size()) - 1;
    platform::msgbox(core::lang_text(core::count_text(core::wp_copied_texts, copy_max + 1), copy_max + 1), platform::vbInformation);
    B_einfueg->setEnabled(copy_max >= 0);
}

void Form1::B_einfueg_Click()
{
    if (copy_max < 0 || copy_buf.empty()) return;   // nothing copied yet
    {
        SelectBusy busy;
        core::WaypListBox::Batch list_order{core::wayp_box};
        int taken = 0;
        bool full = false;
        try {
            for (; taken <= copy_max; ++taken) {
                // Marked as it goes: an error reported mid-way leaves the list counted as changed
                // with the waypoints that went in.
                core::wayp_changed = true;
                core::wayp_einfueg(copy_buf[size_t(taken)], -2);
            }
        } catch (const core::WaypTableFull&) {
            full = true;
        } catch (...) {
            list_order.end();
            core::wayp_insert_reset();
            core::wp_count_show();
            throw;
        }
        list_order.end();
        if (full) core::wayp_full_report(taken);
        // The end of the batch hands its summary back in the record's comment.
        core::wp_in_rec& first = copy_buf[0];
        const std::string comment = first.comment;
        core::wayp_einfueg(first, 3);
        platform::msgbox(first.comment, platform::vbInformation, core::lang_text(260));
        first.comment = comment;
    }
    core::wp_count_show();
    core::wayp_changed = true;
}

void Form1::B_loesch_Click() { core::wayp_loesch(-1); }

// ---- marking -------------------------------------------------------------------------------------

void Form1::mark_g_Click()
{
    if (kept.group == 0) kept.group = 100;
    const std::string answer = platform::inputbox(core::lang_text(1170), "Roamkit", std::to_string(kept.group));
    // A size beyond the 16-bit range marks as far as the list goes (or nothing when negative).
    kept.group = vb::cint(std::clamp(vb::val(answer), -32768.0, 32767.0));
    if (kept.group == 0) return;

    platform::WaitCursor wait;
    {
        SelectBusy busy;
        const int start = core::wayp_akt >= 0 ? core::wayp_box.find_data(core::wayp_akt) : -1;
        if (start < 0 || start > core::wayp_anz) {
            platform::beep();
            return;
        }
        const int last = last_line();
        const long end = long(start) + kept.group - 1;   // last line of the group
        core::wayp_box.select_range(0, start - 1, false);
        core::wayp_box.select_range(int(std::max<long>(end + 1, start)), last, false);
        if (end >= start) core::wayp_box.select_range(start, int(std::min<long>(end, last)), true);
    }
    core::wp_count_show();
}

void Form1::mark_inv_Click()
{
    platform::WaitCursor wait;
    {
        SelectBusy busy;
        // One change per run of equally marked lines.
        const int last = last_line();
        std::vector<bool> marks = core::wayp_box.marks();
        for (int run = 0; run <= last;) {
            const bool m = marks[size_t(run)];
            int end = run;
            while (end + 1 <= last && marks[size_t(end + 1)] == m) ++end;
            core::wayp_box.select_range(run, end, !m);
            run = end + 1;
        }
    }
    core::wp_count_show();
}

// ---- mean waypoint -------------------------------------------------------------------------------

void Form1::neu_mitt_Click()
{
    try {
        core::wayp_akt = core::wayp_anz + 1;
        if (core::mid_name.empty()) core::mid_name = "MID-01";
        core::wayp_name_unique(core::mid_name, "", -1);
        WpDialogFields d;
        d.nam = core::mid_name;
        d.kom.clear();

        // Weighted sums; longitudes are summed as offsets from the first waypoint's longitude, so
        // that waypoints on both sides of 180 degrees average to their middle, not the far side.
        double sum_lat = 0, sum_lon = 0;
        int32_t weight = 0;
        int64_t day = 0;
        bool spread = false, first = true;
        core::pos_rec ref{};
        for (int line = 0; line <= last_line(); ++line) {
            if (!core::wayp_box.selected(line)) continue;
            const core::wayp_rec& w = core::wayp[core::wayp_box.item_data(line)];
            const int32_t t = w.time;
            const int32_t wt = t >= 0 ? 1 : int32_t((-int64_t(t)) % 86400);
            if (first) {
                ref = w.pos();
                first = false;
            } else {
                float dist = 0;
                int16_t bear = 0;
                geo::dist_dir_int(w.pos(), ref, dist, bear);
                if (dist > 1.0f) spread = true;
            }
            sum_lat += double(w.pos().lat) * wt;
            sum_lon += geo::lon_around(w.pos().lon, ref.lon) * wt;
            weight = vb::to_i32(int64_t(weight) + wt);
            day = std::max<int64_t>(day, std::llabs(int64_t(t) / 86400) * 86400);
        }

        if (weight < 2) {
            platform::msgbox(core::lang_text(1190), platform::vbCritical);
            core::wayp_akt = -1;
            return;
        }
        const core::pos_rec mean{vb::clng(sum_lat / weight), geo::lon_wrap(double(ref.lon) + sum_lon / weight)};
        const int32_t time = vb::to_i32(-(std::min<int64_t>(weight, 86000) + day));
        if (spread) platform::msgbox(core::lang_text(1200), platform::vbExclamation);

        geo::pos_to_grid_text(mean, d.zone, d.lon, d.lat, 0);
        d.prox_on = false;
        d.prox.clear();
        d.dat = core::time_text(time);
        d.dat_type = core::time_kind_text(time);
        d.symb_from = -1;
        d.ok_enabled = true;
        d.relativ_keep = false;
        d.alt.clear();
        const std::string lat = d.lat, lon = d.lon;
        wp_dialog(d);

        if (core::wayp_akt >= 0) {
            core::mid_name = d.nam;
            // A mean whose position was kept carries its weight and day.
            if (d.lat == lat && d.lon == lon && core::wayp_akt <= core::wayp_anz)
                core::wayp[core::wayp_akt].time = time;
        }
    } catch (const std::exception& e) {
        platform::report_error(e, "neu_mitt_click");
    }
}

// ---- list events -----------------------------------------------------------------------------------

void Form1::wayp_DblClick()
{
    if (kept.route_answer == 0 && core::rou_win_open)
        kept.route_answer = platform::msgbox(core::lang_text(1320), platform::vbYesNo | platform::vbQuestion);
    if (kept.route_answer == platform::vbYes && core::rou_win_open) R_W_einfueg_Click();
    else Edit_w_Click(0);
}

void Form1::wayp_KeyUp(int key, int)
{
    if (key == 8 || key == 46) B_loesch_Click();
}

// ---- reference point -------------------------------------------------------------------------------

void Form1::refp_GotFocus()
{
    if (core::wayp_akt_check()) return;
    const core::wayp_rec& w = core::wayp[core::wayp_akt];
    if (core::refp.name.str() != w.name() || !(core::refp.pos == w.pos())) {
        if (refp->ListCount() == 0) refp->AddItem(w.name());
        else refp->set_List(0, w.name());
        core::refp.name = w.name();
        core::refp.pos = w.pos();
        core::refp_dist_update();
        core::wayp_changed = true;
    }
    wayp->setFocus();
}

// ---- new and edit ------------------------------------------------------------------------------------

void Form1::Edit_w_Click(int index)
{
    try {
        WpDialogFields d;
        if (index == 0) {
            if (core::wayp_akt_check()) return;
            const core::wayp_rec& w = core::wayp[core::wayp_akt];
            d.nam = vb::trim(w.name());
            d.kom = vb::trim(w.comment());
            geo::pos_to_grid_text(w.pos(), d.zone, d.lon, d.lat, 0);
            d.prox_on = w.prox > 0;
            d.prox = vb::format(std::fabs(w.prox / 10.0), "#0.0");
            d.alt = w.alt == -32768 ? std::string() : vb::format(w.alt / core::alt_fak, "0");
            d.dat = core::time_text(w.time);
            d.dat_type = core::time_kind_text(w.time);
            d.symb_from = core::wayp_akt;
            d.ok_enabled = false;
            default_button(*this, 0);
        } else {
            const int cur = core::wayp_box.list_index();
            if (cur >= 0 && cur < core::wayp_box.count()) core::wayp_box.set_selected(cur, false);
            d.zone = geo::wp_default_zone;
            d.lat = geo::wp_default_lat;
            d.lon = geo::wp_default_lon;
            d.caret_at_end = true;
            d.dat_type = core::lang_text(980);
            d.prox_on = false;
            core::wayp_akt = core::wayp_anz + 1;
            d.ok_enabled = !geo::wp_default_lat.empty() && !geo::wp_default_lon.empty();
            default_button(*this, 1);
            d.zone_hint = false;
            d.symb_from = -1;
        }
        wp_dialog(d);
        wayp->setFocus();
    } catch (const std::exception& e) {
        platform::report_error(e, "Edit_w_Click");
    }
}

// ---- other commands -------------------------------------------------------------------------------

void Form1::wayp_neu_Click() { core::data_new(); }

void Form1::suchen_Click()
{
    if (hooks.such_show) hooks.such_show();
}

void Form1::R_W_einfueg_Click()
{
    try {
        core::route_wp_add();
    } catch (const std::exception& e) {
        platform::report_error(e, "route_wp_add");
    }
}

// ---- wiring and reset ---------------------------------------------------------------------------

void cmds_wire(Form1& f)
{
    f.wayp->installEventFilter(new ListEnter(f));
    default_button(f, 0);
    f.wayp_big_timer->start();
}

void cmds_reset()
{
    kept = Kept{};
    hooks_reset();
    clock_checked = false;
}

}   // namespace app
