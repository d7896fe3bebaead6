// Set-up of the waypoint dialog and search dialog tests: a fresh program folder with the shipped
// datum file (degrees on WGS 84, km, 1 : 50 000), empty tables, the main list box standing in
// for the main window's list, and helpers that type into the dialog's fields key by key.
#pragma once

#include "app/entries.h"
#include "app/form1.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "edit/such.h"
#include "edit/waypoint.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace wpt {

inline int32_t semi(double deg) { return int32_t(std::nearbyint(deg / 180.0 * 2147483648.0)); }
inline double deg(int32_t s) { return s / 2147483648.0 * 180.0; }
inline core::pos_rec pos(double lat, double lon) { return {semi(lat), semi(lon)}; }
inline double metres(const core::pos_rec& a, const core::pos_rec& b)
{
    const double k = 111319.49;
    return std::hypot((deg(a.lat) - deg(b.lat)) * k, (deg(a.lon) - deg(b.lon)) * k * std::cos(deg(a.lat) * M_PI / 180));
}

// Rows "inputs | outputs" of tests/fixtures/edit/<name> ('#' lines are the header).
inline std::vector<std::pair<std::vector<double>, std::vector<double>>> rows(const std::string& name)
{
    std::vector<std::pair<std::vector<double>, std::vector<double>>> r;
    std::istringstream is(test::read_fixture("edit/" + name));
    std::string line;
    while (std::getline(is, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto bar = line.find(" | ");
        std::vector<double> a, b;
        std::istringstream l(line.substr(0, bar)), m(line.substr(bar + 3));
        for (double v; l >> v;) a.push_back(v);
        for (double v; m >> v;) b.push_back(v);
        r.emplace_back(a, b);
    }
    return r;
}

class WpDlgTest : public ::testing::Test {
public:
    std::string refp_box;   // the main window's reference-point box (its first item)
    int sorts = 0;
    std::vector<int> route_list_modes;

    void SetUp() override
    {
        // The old folder goes first: its end puts the working folder back to where it was taken
        // from, which must not undo the new folder's.
        dir_.reset();
        dir_ = std::make_unique<test::ProgramDir>();
        resets();
        core::datum_file_read();
        geo::datum_select_start();
        // The program's own hooks of the main list box; the reference-point box, the sort and the
        // route editor's list are stand-ins.
        app::form1_hooks_install();
        core::hooks.refp_box_text = [this] { return refp_box; };
        core::hooks.refp_box_set = [this](const std::string& n) { refp_box = n; };
        core::hooks.wayp_sort = [this] { ++sorts; };
        core::hooks.route_set_w_liste = [this](int m) { route_list_modes.push_back(m); };
        edit::einfueg_q_install();
    }
    void TearDown() override
    {
        resets();
        dir_.reset();
    }
    static void resets()
    {
        edit::waypoint_reset();
        edit::such_reset();
        app::form1_reset();
        edit::einfueg_q_reset();
        core::lang_reset();
        core::model_reset();
        core::wayp_insert_reset();
        core::settings_reset();
        core::symbols_reset();
        core::wayp_box_reset();
        geo::geo_reset();
        core::massstab = 50000;
        core::back_col = 0xC0C0C0;
    }

    // A waypoint in the table and its line in the main list.
    static int add_wp(const std::string& name, core::pos_rec p, const std::string& comment = "", bool marked = false)
    {
        int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(name);
        core::wayp[i].set_comment(comment);
        core::wayp[i].set_pos(p);
        core::wayp[i].alt = -32768;
        core::wayp_anz = i;
        core::wayp_box.add_item(core::wayp_line(i, marked), i, marked);
        return i;
    }
    static int add_route(const std::string& name, const std::string& keys)
    {
        core::rou_rec r;
        r.name = name;
        r.keys = keys;
        r.colour = 1;
        core::rou.resize(size_t(core::rou_anz + 2));
        core::rou[size_t(++core::rou_anz)] = r;
        return core::rou_anz;
    }

    static edit::WAYPOINT& dlg() { return edit::WAYPOINT::instance(); }
    static std::string txt(const QLineEdit* e) { return edit::WAYPOINT::text(e); }

    // Keys as the keyboard sends them to a field (Windows-1252 text, "\r" for Enter).
    static void keys(QLineEdit* f, const std::string& s)
    {
        for (char c : s) {
            if (c == '\r') {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                QApplication::sendEvent(f, &press);
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, platform::to_q(std::string(1, c)));
            QApplication::sendEvent(f, &press);
        }
    }
    // The user enters a field, replaces its text by typing and leaves it.
    static void type(QLineEdit* f, const std::string& s, bool replace = true)
    {
        edit::WAYPOINT& d = dlg();
        d.pos_GotFocus(f);
        if (replace && !f->text().isEmpty()) {
            f->selectAll();
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
            QApplication::sendEvent(f, &del);
        }
        if (!replace) f->end(false);
        keys(f, s);
        d.pos_LostFocus(f);
    }

    // Shows the dialog as a caller does; `act` runs while it is open (after the activation);
    // `more` queues the boxes expected while it is open.
    static void show(test::Scripted& s, std::function<void(edit::WAYPOINT&)> act,
                     std::function<void(test::Scripted&)> more = {})
    {
        s.modal("WAYPOINT", [act](QWidget* w) {
            auto& d = *static_cast<edit::WAYPOINT*>(w);
            d.Form_Activate();
            act(d);
            return platform::ModalAccepted;
        });
        if (more) more(s);
        platform::show_modal(&dlg());
    }

    std::unique_ptr<test::ProgramDir> dir_;
};

}   // namespace wpt
