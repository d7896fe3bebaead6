// The main list's measures along the user's own paths: random sequences of what a user does
// (file reads, also over moved positions, new waypoints, downloads of waypoints and of routes
// that move waypoints, the reference point's among them, paste, a position edited in the dialog
// and dragged on the map, deletion of the marked lines, the distance unit, also right after a
// download under the track and route keys, the sort key, the reference point, routes made and
// chosen, a new track), under every sort key, through the
// program's own wiring. After every step each line the program wrote meanwhile is compared with
// the plain scan at the moment it was written (for the distance and bearing keys: from the
// reference point), and no waypoint shown in the list has another name, comment or position than
// when its line was written (except after a drag on the map, which leaves the line as it was).
#include "support/c_numbers.h"
#include "wiring_env.h"

#include "app/op.h"
#include "app/vbcombo.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/waypoint.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "link/link.h"
#include "map/render/transform.h"
#include "map/window/mouse.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"
#include "platform/cp1252.h"
#include "platform/vb.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

int32_t semi(double d) { return int32_t(std::lround(d / 180 * 2147483648.0)); }

// ---- the plain scans: each line's measure over the whole table, track or routes ----------------

float near_plain(int i)
{
    float best = 1000000000.0f;
    for (int j = 0; j <= core::wayp_anz; ++j) {
        if (j == i) continue;
        float d;
        int16_t b;
        geo::dist_dir_int(core::wayp[j].pos(), core::wayp[i].pos(), d, b);
        best = std::min(best, d);
    }
    return best;
}

float track_plain(const core::pos_rec& p)
{
    float best = 10000.0f;
    for (int k = 0; k <= core::track_anz && k < int(core::track_pts.size()); ++k) {
        float d;
        int16_t b;
        geo::dist_dir_int(core::track_pts[size_t(k)].pos, p, d, b);
        best = std::min(best, d);
    }
    return best;
}

float legs_plain(const core::pos_rec& p)
{
    float best = 10000.0f;
    for (int r = 0; r <= core::rou_anz; ++r) {
        if (vb::mid(core::rou_sel, r + 1, 1) != "1") continue;
        bool have = false;
        core::pos_rec prev;
        for (core::Tokens t(std::as_const(core::rou)[r].keys, '$'); !t.empty();) {
            const int k = core::route_key_find(t.next());
            if (k < 0) continue;
            const core::pos_rec q = core::wayp[k].pos();
            if (have) best = std::min(best, geo::dist_to_segment(prev, q, p));
            prev = q;
            have = true;
        }
    }
    return best;
}

std::string member_plain(const std::string& key)
{
    int first = -1;
    for (int r = 0; r <= core::rou_anz; ++r) {
        if (!core::route_has_key(std::as_const(core::rou)[r].keys, key)) continue;
        if (first >= 0) return vb::format(first + 1, "00") + "+";
        first = r;
    }
    return first < 0 ? "n  " : vb::format(first + 1, "00") + " ";
}

// The measure column of waypoint i's line under the current key as the plain scan gives it;
// empty for the keys whose lines show only the waypoint's own fields.
std::string plain_measure(int i)
{
    const std::string& key = core::list_sort_text;
    const core::pos_rec p = core::wayp[i].pos();
    if (key == core::lang_text(core::key_near)) return core::dist_text(near_plain(i));
    if (key == core::lang_text(core::key_track_dist)) return core::dist_text(track_plain(p));
    if (key == core::lang_text(core::key_route_dist)) return core::dist_text(legs_plain(p));
    if (key == core::lang_text(core::key_route)) return member_plain(core::wayp_name(i));
    if (key == core::lang_text(core::key_dist) || key == core::lang_text(core::key_bear)) {
        float d;
        int16_t b;
        geo::dist_dir_int(p, core::refp_pos, d, b);
        const std::string bear = core::pad_left(std::to_string(b), 3) + "\xB0";
        return key == core::lang_text(core::key_dist) ? core::dist_text(d) + "  " + bear : bear + core::dist_text(d);
    }
    return {};
}

// What a line shows of its own waypoint's key fields and position.
std::string own_fields(int i)
{
    const core::wayp_rec& w = std::as_const(core::wayp)[i];
    return w.name() + "|" + w.comment() + "|" + std::to_string(w.pos().lat) + "|" + std::to_string(w.pos().lon);
}

// Watches the main list as the view does (and hands every notice on to the view): every line
// written is compared with the plain scan at once; each line's text remembers the waypoint's own
// fields as they were when it was written.
class Watch : public core::WaypBoxObserver {
public:
    explicit Watch(core::WaypBoxObserver* view) : view_(view) { mirror(); }
    std::vector<std::string> faults;
    std::string step;                                         // the step under way, for the messages
    std::map<std::string, std::set<std::string>> fields_of;   // line text -> own fields when written

    void written(int line)
    {
        const core::WaypListBox& box = core::wayp_box;
        const std::string& text = box.line(line);
        const int i = box.item_data(line);
        if (i < 0 || i >= core::wayp.size()) return;   // a new line comes before wayp_anz counts it
        fields_of[text].insert(own_fields(i));
        const std::string want = plain_measure(i);
        if (!want.empty() && text.compare(0, want.size(), want) != 0)
            faults.push_back(step + ": line of " + core::wayp_name(i) + " \"" + text + "\", the plain scan \"" + want +
                             "\"");
    }
    // The lines whose waypoint changed its name, comment or position since the line was written.
    void check_own_fields()
    {
        const core::WaypListBox& box = core::wayp_box;
        for (int l = 0; l < box.count(); ++l) {
            const int i = box.item_data(l);
            if (i < 0 || i > core::wayp_anz) continue;
            const auto it = fields_of.find(box.line(l));
            if (it == fields_of.end() || !it->second.count(own_fields(i)))
                faults.push_back(step + ": line \"" + box.line(l) + "\" stayed while its waypoint became " +
                                 own_fields(i));
        }
    }
    // A step that leaves the lines as they were on purpose (a drag on the map): the lines now
    // stand for the waypoints as they are.
    void accept_all()
    {
        const core::WaypListBox& box = core::wayp_box;
        for (int l = 0; l < box.count(); ++l) {
            const int i = box.item_data(l);
            if (i >= 0 && i <= core::wayp_anz) fields_of[box.line(l)].insert(own_fields(i));
        }
    }

    void list_reset() override
    {
        const core::WaypListBox& box = core::wayp_box;
        // a rebuild empties the list and then sets every line, each made just now
        if (was_empty_ && box.count() > 0)
            for (int l = 0; l < box.count(); ++l) written(l);
        was_empty_ = box.count() == 0;
        mirror();
        view_->list_reset();
    }
    void line_inserted(int pos) override
    {
        was_empty_ = false;
        seen_.insert(seen_.begin() + pos, {core::wayp_box.line(pos), core::wayp_box.item_data(pos)});
        written(pos);
        view_->line_inserted(pos);
    }
    void line_removed(int pos) override
    {
        seen_.erase(seen_.begin() + pos);
        was_empty_ = core::wayp_box.count() == 0;
        view_->line_removed(pos);
    }
    void line_changed(int pos) override
    {
        // a line made again keeps its waypoint; a line that only carries another index (the
        // deletion closing the table's gaps) keeps its text
        auto& [text, item] = seen_[size_t(pos)];
        const bool made = item == core::wayp_box.item_data(pos);
        text = core::wayp_box.line(pos);
        item = core::wayp_box.item_data(pos);
        if (made) written(pos);
        view_->line_changed(pos);
    }
    void marks_changed(int first, int last) override { view_->marks_changed(first, last); }
    void current_changed(int pos) override { view_->current_changed(pos); }
    void head_changed() override { view_->head_changed(); }
    void count_changed() override { view_->count_changed(); }

private:
    void mirror()
    {
        seen_.clear();
        for (int l = 0; l < core::wayp_box.count(); ++l)
            seen_.push_back({core::wayp_box.line(l), core::wayp_box.item_data(l)});
    }
    core::WaypBoxObserver* view_;
    std::vector<std::pair<std::string, int>> seen_;
    bool was_empty_ = false;
};

// Answers every box as a user who wants the work done: no to the questions of text 2910 (delete
// the receiver's waypoints) and 5520 (move the other marked waypoints too), yes or OK otherwise;
// runs the job window; the waypoint dialog runs `dialog`.
struct User : test::Scripted {
    std::function<void(edit::WAYPOINT&)> dialog;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        if (test::matches_text(2910, text) || test::matches_text(5520, text)) return platform::vbNo;
        if ((style & 7) == platform::vbYesNo || (style & 7) == platform::vbYesNoCancel) return platform::vbYes;
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "op") return app::Op::run_shown(w);
        if (w->objectName() == "WAYPOINT" && dialog) {
            auto& d = *static_cast<edit::WAYPOINT*>(w);
            d.Form_Activate();
            dialog(d);
            return platform::ModalAccepted;
        }
        ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
        return platform::ModalRejected;
    }
};

class ListModel : public WiringTest {
protected:
    std::mt19937 rng;
    std::unique_ptr<test::ReceiverSim> sim;
    std::unique_ptr<Watch> watch;
    core::WaypBoxObserver* view = nullptr;
    bool map_open = false;
    int serial = 0;

    double u() { return std::uniform_real_distribution<double>(0, 1)(rng); }
    int pick(int n) { return n <= 0 ? 0 : std::min(n - 1, int(u() * n)); }
    // Positions in a stretch of land some hundred kilometres across; a few in one spot.
    core::pos_rec somewhere()
    {
        if (u() < 0.1) return {semi(47.0), semi(8.0)};
        return {semi(46.6 + u() * 0.8), semi(7.6 + u() * 1.2)};
    }
    // Names from a small pool, so that reads and downloads meet waypoints already there; half of
    // them with a comment that starts with "@" (their key holds it).
    std::string pool_name(int k) { return "P" + std::to_string(k); }
    std::string pool_comment(int k, const std::string& more)
    {
        return k % 2 ? "@A" + std::to_string(k % 10) + "x " + more : more;
    }

    void SetUp() override
    {
        WiringTest::SetUp();
        view = core::wayp_box.observer;
        watch = std::make_unique<Watch>(view);
        core::wayp_box.observer = watch.get();
        // the insertion's question: the new waypoint, or both (the new one under a free name)
        core::hooks.einfueg_q = [this](const core::wayp_rec&, core::wp_in_rec&, int) { return u() < 0.6 ? 1 : 2; };
        app::hooks.hook_selrou_choose = [this](const std::string&) {
            std::string s;
            for (int r = 0; r <= core::rou_anz; ++r) s += u() < 0.7 ? "1" : "0";
            return s;
        };
        sim = std::make_unique<test::ReceiverSim>();
        sim->attach(clock, rlink::garmin());
        sim->map_port(3);
        rlink::gar_port = 3;
        sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A300", "D300"});
        rlink::gar_retry = true;
    }
    void TearDown() override
    {
        rlink::gar_port_close();
        core::wayp_box.observer = view;
        watch.reset();
        sim.reset();
        WiringTest::TearDown();
    }

    app::Form1& f() { return app::Form1::instance(); }
    void choose_key(int text)
    {
        for (int i = 0; i < f().sort->ListCount(); ++i)
            if (f().sort->List(i) == core::lang_text(text)) {
                f().sort->setCurrentIndex(i);
                emit f().sort->activated(i);
                return;
            }
    }
    void mark_some(double share)
    {
        for (int l = 0; l < core::wayp_box.count(); ++l) core::wayp_box.set_selected(l, u() < share);
    }
    void current(int item)
    {
        const int l = core::wayp_box.find_data(item);
        if (l >= 0) core::wayp_box.set_list_index(l);
        core::wayp_akt = item;
    }

    // ---- the user's steps ----------------------------------------------------------------------
    void file_read()
    {
        std::string text = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
        const int n = 3 + pick(12);
        for (int k = 0; k < n; ++k) {
            const int id = pick(40);
            const core::pos_rec p = somewhere();
            char at[64];
            test::c_snprintf(at, sizeof at, "%.6f,%.6f", p.lat / 2147483648.0 * 180, p.lon / 2147483648.0 * 180);
            text += std::to_string(k + 1) + "," + pool_name(id) + "," + at + ",,0,1,3,0,65535," +
                    pool_comment(id, "f" + std::to_string(serial)) + ",0,0,0,-777,6,0,17\r\n";
        }
        const std::string file = "read" + std::to_string(++serial) + ".wpt";
        dir.write(file, text);
        core::selfil_name = (dir.path() / file).string();
        core::wp_fmt = "OziExplorer";
        app::job_run("W_O");
    }
    void add_new()
    {
        const core::pos_rec p = somewhere();
        User* user = active;
        user->dialog = [&](edit::WAYPOINT& d) {
            edit::WAYPOINT::set_text(d.nam, "N" + std::to_string(++serial));
            d.OK->click();
        };
        edit::WAYPOINT::instance().fill_new(&p);
        platform::show_modal(&edit::WAYPOINT::instance());
        user->dialog = nullptr;
    }
    test::rec::Wpt wpt_of(int id, const core::pos_rec& p, const std::string& more)
    {
        test::rec::Wpt w;
        w.ident = pool_name(id);
        w.cmnt = pool_comment(id, more);
        w.lat = p.lat;
        w.lon = p.lon;
        w.color = 255;
        return w;
    }
    void wpt_download()
    {
        std::vector<std::string> data;
        for (int k = 0, n = 2 + pick(8); k < n; ++k)
            data.push_back(test::rec::wpt(108, wpt_of(pick(40), somewhere(), "d" + std::to_string(serial))));
        ++serial;
        sim->set_waypoints(data);
        app::job_run("W_L");
    }
    void route_download()
    {
        // points of the list moved (their "@" comments hold the key) and new points beside them
        std::vector<test::SimPacket> packets{{29, test::rec::rte_hdr(201, 1, "R" + std::to_string(++serial))}};
        for (int k = 0, n = 2 + pick(5); k < n; ++k) {
            const int id = pick(40);
            const core::pos_rec p = somewhere();
            packets.push_back({30, test::rec::wpt(108, wpt_of(id, p, "r" + std::to_string(serial)))});
        }
        // now and then the reference point's waypoint is among the moved ones
        int ref = -1;
        core::pos_rec ref_to;
        for (int i = 0; i <= core::wayp_anz && ref < 0; ++i) {
            const core::wayp_rec& w = std::as_const(core::wayp)[i];
            if (w.name() == core::refp.name.str() && w.comment().rfind("@", 0) == 0 && u() < 0.7) {
                ref = i;
                ref_to = somewhere();
                test::rec::Wpt m = wpt_of(0, ref_to, "");
                m.ident = vb::trim(w.name());
                m.cmnt = w.comment().substr(0, 4) + " r" + std::to_string(serial);
                packets.insert(packets.begin() + 1 + pick(int(packets.size())), {30, test::rec::wpt(108, m)});
            }
        }
        sim->set_routes(packets);
        app::job_run("R_L");
        // the reference point follows its waypoint when the download moved it
        if (ref >= 0 && ref <= core::wayp_anz && core::wayp[ref].pos() == ref_to &&
            !(core::refp_pos == core::wayp[ref].pos()))
            watch->faults.push_back(watch->step + ": the reference point stayed where " + core::wayp_name(ref) +
                                    " was before the download moved it");
    }
    void paste()
    {
        if (core::wayp_anz < 0) return;
        mark_some(0.2);
        f().B_kop_Click();
        // what was copied moves meanwhile now and then: the paste then meets moved waypoints
        if (u() < 0.5 && core::wayp_anz >= 0) edit_in_dialog();
        f().B_einfueg_Click();
    }
    void edit_in_dialog()
    {
        if (core::wayp_anz < 0) return;
        const int i = pick(core::wayp_anz + 1);
        current(i);
        std::string zone, east, north;
        geo::pos_to_grid_text(somewhere(), zone, east, north, 0);
        User* user = active;
        user->dialog = [&](edit::WAYPOINT& d) {
            type(d, d.lat, north);
            type(d, d.lon, east);
            d.OK->click();
        };
        f().Edit_w_Click(0);
        user->dialog = nullptr;
    }
    bool drag_on_map()
    {
        if (core::wayp_anz < 0) return false;
        if (!map_open) {
            map::zeich_st& p = map::zeich_st::instance();
            p.show();
            map::zeich::instance().resize(600, 420);
            map::check_set(p.zeigen_w, 1);
            map::check_set(p.zeigen_t, 0);
            map::check_set(p.zeigen_r, 0);
            map::check_set(p.zeigen_k, 0);
            p.OK_Click(0);
            map_open = true;
        }
        const int i = pick(core::wayp_anz + 1);
        float x = 0, y = 0;
        map::wp_xy(i, x, y);
        if (!(x > 20 && x < 580 && y > 20 && y < 400)) return false;
        // far enough to be a drag, not a click
        float tx = x + float((u() < 0.5 ? -1 : 1) * (10 + u() * 20));
        float ty = y + float((u() < 0.5 ? -1 : 1) * (10 + u() * 20));
        map::Form_MouseDown(1, 0, x, y);
        map::Form_MouseMove(1, 0, (x + tx) / 2, (y + ty) / 2);
        map::Form_MouseMove(1, 0, tx, ty);
        map::Form_MouseUp(1, 0, tx, ty);
        return true;
    }
    void delete_marked()
    {
        if (core::wayp_anz < 0) return;
        mark_some(0.15);
        f().B_loesch_Click();
    }
    void unit()
    {
        const int k = pick(3);
        f().einh_Click(k);
    }
    void key()
    {
        std::vector<int> keys;
        for (int k : {core::key_name, core::key_comment, core::key_dist, core::key_bear, core::key_near, core::key_age,
                      core::key_route, core::key_route_dist, core::key_track_dist})
            keys.push_back(k);
        choose_key(keys[size_t(pick(int(keys.size())))]);
    }
    void reference()
    {
        if (core::wayp_anz < 0) return;
        current(pick(core::wayp_anz + 1));
        f().refp_GotFocus();
    }
    void routes()
    {
        if (core::wayp_anz < 1) return;
        if (u() < 0.6) {   // a route over some waypoints, as the route editor leaves it
            core::rou_rec r;
            r.name = "E" + std::to_string(++serial);
            for (int k = 0, n = 2 + pick(5); k < n; ++k) r.keys += core::wayp_name(pick(core::wayp_anz + 1)) + "$";
            core::rou_add(r);
        } else if (core::rou_anz >= 0) {   // the current waypoint into a route
            core::rou_akt = pick(core::rou_anz + 1);
            current(pick(core::wayp_anz + 1));
            if (core::route_has_room(core::rou_akt)) core::route_wp_add();
        }
        if (core::list_sort_text == core::lang_text(core::key_route) ||
            core::list_sort_text == core::lang_text(core::key_route_dist))
            choose_key(u() < 0.5 ? core::key_route : core::key_route_dist);
    }
    void new_track()
    {
        // now and then a track of the same length in the same storage, only the positions new
        const int n = core::track_anz >= 0 && u() < 0.3 ? core::track_anz + 1 : 50 + pick(300);
        core::track_resize(n - 1);
        double lat = 46.6 + u() * 0.8, lon = 7.6 + u() * 1.2;
        for (int k = 0; k < n; ++k) {
            lat += (u() - 0.5) * 0.01;
            lon += (u() - 0.5) * 0.01;
            core::track_pts[size_t(k)].pos = {semi(lat), semi(lon)};
            core::track_pts[size_t(k)].alt = -32768;
        }
    }

    User* active = nullptr;

    // The user enters a position field, replaces its text key by key and leaves it.
    static void type(edit::WAYPOINT& d, QLineEdit* f, const std::string& s)
    {
        d.pos_GotFocus(f);
        f->selectAll();
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
        QApplication::sendEvent(f, &del);
        for (char c : s) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, platform::to_q(std::string(1, c)));
            QApplication::sendEvent(f, &press);
        }
        d.pos_LostFocus(f);
    }

    void run(unsigned seed, int first_key, int steps)
    {
        rng.seed(seed);
        User user;
        active = &user;
        core::wayp_changed = false;
        f().wayp_neu_Click();   // a new list
        core::rou.clear();
        core::rou_anz = -1;
        core::rou_sel.clear();
        new_track();
        choose_key(first_key);
        static const char* names[] = {"file read",       "new waypoint",    "waypoint download",
                                      "route download",  "paste",           "position in the dialog",
                                      "drag on the map", "delete marked",   "unit",
                                      "sort key",        "reference point", "routes",
                                      "new track"};
        for (int s = 0; s < steps && watch->faults.empty(); ++s) {
            const int op = s < 2 ? 0 : pick(13);
            watch->step = std::to_string(s) + " " + names[op] + " (key " + core::list_sort_text + ")";
            bool dragged = false;
            switch (op) {
            case 0: file_read(); break;
            case 1: add_new(); break;
            case 2: wpt_download(); break;
            case 3: route_download(); break;
            case 4: paste(); break;
            case 5: edit_in_dialog(); break;
            case 6: dragged = drag_on_map(); break;
            case 7: delete_marked(); break;
            case 8: unit(); break;
            case 9: key(); break;
            case 10: reference(); break;
            case 11: routes(); break;
            case 12: new_track(); break;
            }
            if (dragged) watch->accept_all();
            watch->check_own_fields();
            // A download under the track or route keys hands its measures on to the next
            // rebuild: another distance unit then must not take them over.
            if ((op == 2 || op == 3) && watch->faults.empty() &&
                (core::list_sort_text == core::lang_text(core::key_track_dist) ||
                 core::list_sort_text == core::lang_text(core::key_route_dist))) {
                watch->step = std::to_string(s) + " unit after the download (key " + core::list_sort_text + ")";
                f().einh_Click((core::dist_unit_i + 1 + pick(2)) % 3);
                watch->check_own_fields();
            }
        }
        active = nullptr;
        for (size_t k = 0; k < watch->faults.size() && k < 5; ++k)
            ADD_FAILURE() << "seed " << seed << ": " << watch->faults[k];
        watch->faults.clear();
    }
};

}   // namespace

TEST_F(ListModel, EveryLineWrittenAlongTheUsersPathsIsThePlainScansUnderEveryKey)
{
    const int keys[] = {core::key_name, core::key_comment, core::key_dist,       core::key_bear,      core::key_near,
                        core::key_age,  core::key_route,   core::key_route_dist, core::key_track_dist};
    unsigned seed = 1;
    for (int key : keys)
        for (int rep = 0; rep < 3; ++rep) run(seed++, key, 30);
}

// A route download that moves a waypoint (its "@" comment holds its key) under the key "nearest
// other waypoint": the point after it measures against its new place (0.005 degrees of latitude,
// 0.556 km), not the old one (56 km), and the moved waypoint's line shows its new comment.
TEST_F(ListModel, ARouteDownloadThatMovesAWaypointMovesItInTheListsMeasures)
{
    User user;
    active = &user;
    for (const auto& [name, comment, lat, lon] :
         {std::tuple{"TOWER", "@ADE old", 47.0, 8.0}, std::tuple{"FAR", "", 47.0, 10.0}}) {
        core::wp_in_rec r;
        r.name = name;
        r.comment = comment;
        r.pos = {semi(lat), semi(lon)};
        r.alt = -32768;
        core::wayp_einfueg(r, -1);
    }
    core::wp_in_rec end;
    core::wayp_einfueg(end, 2);
    choose_key(core::key_near);
    auto point = [](const std::string& ident, const std::string& comment, double lat, double lon) {
        test::rec::Wpt w;
        w.ident = ident;
        w.cmnt = comment;
        w.lat = semi(lat);
        w.lon = semi(lon);
        w.color = 255;
        return test::SimPacket{30, test::rec::wpt(108, w)};
    };
    sim->set_routes({{29, test::rec::rte_hdr(201, 1, "ONE")},
                     point("START", "", 46.0, 9.0),
                     point("TOWER", "@ADE new", 47.5, 8.0),
                     point("NEWPT", "", 47.505, 8.0)});
    app::job_run("R_L");
    active = nullptr;
    ASSERT_EQ(core::wayp_anz, 3);
    std::map<std::string, std::string> line_of;
    for (int l = 0; l < core::wayp_box.count(); ++l)
        line_of[core::wayp_name(core::wayp_box.item_data(l))] = core::wayp_box.line(l);
    EXPECT_EQ(line_of["NEWPT "].substr(0, 6), "   0.6") << line_of["NEWPT "];
    EXPECT_NE(line_of["TOWER @ADE"].find("@ade new"), std::string::npos) << line_of["TOWER @ADE"];
    EXPECT_TRUE(watch->faults.empty()) << watch->faults.front();
}
