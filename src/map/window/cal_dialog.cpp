// Opening the calibration frame and a map picture; the frame's OK, preview and cancel buttons and
// its stretch bar.
#include "map/window/cal_state.h"

#include "app/shell.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/vbmath.h"
#include "link/live.h"
#include "map/render/calcodec.h"
#include "map/render/calfile.h"
#include "map/render/drawing.h"
#include "map/render/mapfind.h"
#include "map/render/mapstate.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

namespace map {

namespace {

constexpr int yellow = 0xFFFF;   // BGR

bool best_map_ticked() { return core::map_opts.zeigen_k_best == 1; }

// The stretch bar at `tenths` tenths of a percent, limited to the bar's range (a stretch read
// from a file or the profile may lie outside it).
void dehn_w_set(CalFrame& f, double tenths)
{
    if (!std::isfinite(tenths)) tenths = 0;
    tenths = std::clamp(tenths, double(f.dehn_w->minimum()), double(f.dehn_w->maximum()));
    f.dehn_w->setValue(int(geo::round_even(tenths)));
}

void titles_shown()
{
    if (hook_titles_shown) hook_titles_shown();
}

// Fills a point's waypoint list (item data = waypoint index) without choosing an item.
void wayp_list_fill(QComboBox* c)
{
    const bool blocked = c->blockSignals(true);
    c->clear();
    for (int w = 0; w <= core::wayp_anz && w < core::wayp.size(); ++w)
        c->addItem(platform::to_q(core::wayp[w].name()), w);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    c->blockSignals(blocked);
}

// Selects the stored source waypoint of point i when it still lies at the point's position;
// otherwise shows the stored name in angle brackets.
void wayp_list_select(CalFrame& f, size_t i)
{
    QComboBox* c = f.wayp[i];
    const std::string& name = cal_pkt[i].wp_name;
    int item = -1;
    for (int k = 0; k < c->count(); ++k)
        if (platform::from_q(c->itemText(k)) == name) {
            item = k;
            break;
        }
    const int w = item >= 0 ? c->itemData(item).toInt() : -1;
    if (w >= 0 && core::wayp[w].pos().lat == cal_pkt[i].pos.lat && core::wayp[w].pos().lon == cal_pkt[i].pos.lon) {
        // Selecting shows the waypoint's comment and copies nothing.
        wp_list_busy = true;
        c->setCurrentIndex(item);
        wayp_Click(int(i));
        wp_list_busy = false;
    } else {
        c->setEditText(platform::to_q("<" + vb::trim(name) + ">"));
    }
}

}   // namespace

bool changes_may_go()
{
    return cal_changed <= 0 ||
           platform::msgbox(core::lang_text(7200), platform::vbOKCancel | platform::vbCritical) == platform::vbOK;
}

void cal_drop()
{
    if (cal_changed > 0) {
        cal_state = 0;
        cal_changed = 0;
    }
    cal_leave();
}

bool karte_oeffnen_Click()
{
    try {
        // The last map of the settings is only proposed: the current map stays as it is until
        // the user chooses one, so that a cancelled chooser leaves the next drawing as it was.
        // Only a picture that is opened enters the recent maps.
        core::RecentKeep recent("K");
        core::selfil_name = karte_dir.empty() ? core::recent_entry(core::ini_get("Main", "Last_K0")).path : karte_dir;
        if (core::hooks.selfil_show) core::hooks.selfil_show(6360, "K_O");
        else core::selfil_name.clear();
        if (core::selfil_name.empty()) return false;
        // A file that is not there or holds no picture is told and not taken.
        if (!picture_opens(core::selfil_name)) {
            platform::msgbox(core::lang_text(9680, core::selfil_name), platform::vbCritical);
            return false;
        }
        // A calibration in progress ends only once another picture was chosen, and its unsaved
        // changes only after the question.
        if (cal_mode) {
            if (!changes_may_go()) return false;
            cal_leave();
        }
        karte_dir = core::selfil_name;
        cal_file = core::file_strip_ext(karte_dir) + ".cal";
        cal_told_forget(cal_file);   // a map the user opens tells what is wrong with it again
        karte_titel2 = best_map_ticked() ? core::file_dir(karte_dir) : core::file_name(karte_dir);
        titles_shown();
        cal_state = 0;
        panel_option_set([] { panel.zeigen_k = 1; });
        recent.used = true;
        return true;
    } catch (const std::exception& e) {
        platform::msgbox(e.what(), platform::vbCritical);
        return false;
    }
}

void karte_kalibrieren_Click()
{
    if (cal_mode) {
        platform::beep();
        return;
    }
    zeich_st& P = zeich_st::instance();
    CalFrame* f = CalFrame::get();
    if (!f) return;
    int diag_was = 0;
    panel_option_set([&diag_was] {
        diag_was = core::map_opts.zeigen_diag;
        core::map_opts.zeigen_diag = 0;
    });
    // The "best map" box is no part of the panel's read and write: cleared on the box itself, so
    // that its handler runs and the stored option follows it.
    const int best_was = check_value(P.zeigen_k_best);
    check_set(P.zeigen_k_best, 0);
    core::map_opts.zeigen_k_best = 0;
    f->fest->setChecked(false);
    karte_oeffnen_Click();
    // Without any picture there is nothing to calibrate: the panel's options stay as they were.
    if (cal_file.empty() || karte_dir.empty()) {
        panel_option_set([diag_was] { core::map_opts.zeigen_diag = diag_was; });
        check_set(P.zeigen_k_best, best_was);
        core::map_opts.zeigen_k_best = best_was;
        platform::beep();
        return;
    }

    std::string start = cal_file;
    bool fest_on = false;
    if (file_found(cal_file).empty() && !cal_file_last.empty() && cal_file_last != cal_file &&
        platform::msgbox(core::lang_text(6340, core::file_name(core::file_strip_ext(cal_file_last))),
                         platform::vbYesNo | platform::vbQuestion) == platform::vbYes) {
        start = cal_file_last;
        fest_on = true;
    }

    cal_changed = -1;
    // The Edit Track frame closes first: closing it gives its place back to the selection
    // frame, which the calibration frame then takes.
    if (edit_mode) {
        if (rlink::live_hooks.schliess_pu) rlink::live_hooks.schliess_pu();
        edit_mode = false;
    }
    // A gesture of Edit Track still under way (its selection frame or rubber line) ends here:
    // on the picture only the calibration's marks are drawn.
    drag_line(-1, 0);
    drag_rect(-1, 0, 0);
    drag_mode = 0;
    tp_hit = -1;
    wp_hit = -1;
    maus_x = -1.0f;
    P.zeich_cal->show();
    P.Rahmen1->hide();
    if (rlink::pos_mode) rlink::pos_stop = true;

    // Rows and captions for the position format.
    const int fmt = geo::posform_sel;
    f->rows_lay_out(fmt < 3);
    f->T_lon->setText(platform::to_q(core::lang_text(fmt < 3 ? 930 : 2300)));
    f->T_lat->setText(platform::to_q(core::lang_text(fmt < 3 ? 940 : 2320)));
    const bool zone_shown = fmt == 3 || fmt == 4 || fmt == 7 || fmt == 8 || fmt == 9;
    f->T_zone->setVisible(zone_shown);
    for (QLineEdit* z : f->zone) z->setVisible(zone_shown);

    cal_check_frame();
    panel_option_set([] {
        panel.zeigen_r = 0;
        panel.zeigen_k = 1;
        panel.gesamt_w = panel.gesamt_t = panel.gesamt_r = 0;
        panel.gesamt_k = 1;
        panel.massstab_akt = 0;
    });
    zeich& w = zeich::instance();
    if (w.isMinimized()) w.showNormal();
    else w.show();

    // First drawing: reads the chosen calibration file; a later OK writes the map's own.
    const std::string keep = cal_file;
    app::zeich_state = 2;
    cal_file = start;
    cal_state = 0;
    zeich_zeichnen0();
    cal_file = keep;
    karte_at(0).cal_path = keep;
    f->karte_titel->setText(platform::to_q(karte_titel));

    const karte_rec& K = karte_at(0);
    const std::string W = std::to_string(K.pic_w), H = std::to_string(K.pic_h);
    const bool known = cal_state == 3;
    const std::string zone_kept = known && fmt < 8 ? view_zone() : std::string();
    for (size_t i = 0; i < 2; ++i) {
        if (known) {
            std::string z = zone_kept, e, n;
            geo::pos_to_grid_text(cal_pkt[i].pos, z, e, n, fmt < 8 ? 1 : 0);
            f->zone[i]->setText(platform::to_q(z));
            f->lon[i]->setText(platform::to_q(e));
            f->lat[i]->setText(platform::to_q(n));
            f->x[i]->setText(platform::to_q(num_text_1(float(cal_pkt[i].px)) + "/" + W));
            f->y[i]->setText(platform::to_q(num_text_1(float(cal_pkt[i].py)) + "/" + H));
            platform::set_back_color(f->Tip[1], core::back_col);
            cal_pos_work[i] = cal_pkt[i].pos;
        } else {
            f->lon[i]->clear();
            f->lat[i]->clear();
            f->zone[i]->clear();
            f->x[i]->setText(platform::to_q(i == 0 ? "0 / " + W : W + " / " + W));
            f->y[i]->setText(platform::to_q(i == 0 ? "0 / " + H : H + " / " + H));
            platform::set_back_color(f->Tip[1], yellow);
        }
        wayp_list_fill(f->wayp[i]);
        if (known) wayp_list_select(*f, i);
    }

    f->cal_ok[0]->setEnabled(false);
    dehn_w_set(*f, double(map_stretch) * 10);
    f->Tip[0]->setText(platform::to_q(core::file_name(karte_dir)));
    f->Tip[2]->clear();
    f->Tip[3]->clear();
    if (cal_state < 3) {
        std::string scan = core::ini_get(core::profil_akt, "Scan");
        const std::string stretch = core::str_token(scan, ' ');
        dehn_w_set(*f, core::ini_number(stretch).value_or(0) * 10);
        scan_dpi = dpi_of(scan);
    }

    f->scanres->clear();
    f->scanres->addItem(platform::to_q(core::lang_text(6350)));
    for (const char* s : {"75 dpi", "100 dpi", "150 dpi", "200 dpi", "300 dpi"}) f->scanres->addItem(s);
    f->scanres->setCurrentIndex(0);
    for (int k = 1; k < f->scanres->count(); ++k)
        if (vb::val(platform::from_q(f->scanres->itemText(k))) == scan_dpi) {
            f->scanres->setCurrentIndex(k);
            break;
        }

    {
        const int kept_state = app::zeich_state;
        app::zeich_state = 0;   // the mirrors' handlers draw nothing now
        check_set(P.zeigen_cal_w, check_value(P.zeigen_w));
        check_set(P.zeigen_cal_g, check_value(P.zeigen_g));
        app::zeich_state = kept_state;
    }

    f->fest->setChecked(fest_on);
    cal_check_frame();
    blink_phase = 1;
    f->karte_titel->setFocus();
    cal_mode = true;
    app::cal_mode = true;
    cal_changed = 0;
}

void cal_ok_Click(int index)
{
    CalFrame* f = CalFrame::get();
    if (!f) return;
    try {
        cal_file_last = cal_file;
        if (index == 2) {
            if (cal_changed > 0) {
                if (!changes_may_go()) return;
                cal_state = 0;
                zeich_zeichnen0();
            }
            cal_drop();
            return;
        }
        cal_preview();
        if (index == 1) return;
        karte_titel = cal_title_line(platform::from_q(f->karte_titel->text()));
        cal_write(cal_file);
        const std::string stretch = vb::format(map_stretch, "0.0");
        core::ini_put(core::profil_akt, "Scan", stretch + " " + std::to_string(scan_dpi));
        karte_titel2 = best_map_ticked()     ? core::file_dir(karte_dir)
                       : karte_titel.empty() ? core::file_name(karte_dir)
                                             : core::file_name(karte_dir) + core::crlf + karte_titel;
        titles_shown();
        cal_leave();
    } catch (const std::exception& e) {
        platform::report_error(e, "OK_Click");
    }
}

void dehn_w_Change()
{
    CalFrame* f = CalFrame::get();
    if (!f) return;
    const int v = f->dehn_w->value();
    const std::string t = v == 0 ? core::lang_text(5630)
                                 : (v > 0 ? "+" : "") + platform::decimal_regional(vb::format(v / 10.0, "0.0")) + "%";
    f->dehn_t->setText(platform::to_q(t));
    cal_panel_state();
    // The bar rests briefly at every whole percent (a move during the rest starts no second one).
    static bool resting = false;
    if (v % 10 == 0 && !resting) {
        resting = true;
        f->repaint();
        platform::pause(0.5);
        resting = false;
    }
}

}   // namespace map
