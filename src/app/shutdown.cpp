// The end of the program and the main window's state: the questions about unsaved data, the
// settings written back, and the dependent windows following the main window's minimising.
#include "app/form1.h"
#include "app/op2.h"
#include "app/shell.h"
#include "app/vbcombo.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "core/track.h"
#include "platform/ui.h"
#include "platform/place.h"
#include "platform/vb.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <filesystem>

namespace app {

namespace {

// A window of another module that exists (its form name in the property "Form"); nullptr
// when it was never loaded or is unloaded again.
QWidget* loaded_window(const char* form)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("Form").toString() == QLatin1String(form)) return w;
    return nullptr;
}

QWidget* map_window_loaded() { return loaded_window("zeich"); }
QWidget* map_panel_loaded() { return loaded_window("zeich_st"); }
QWidget* route_editor_loaded() { return loaded_window("Routen"); }

// Twips with one decimal and a point.
std::string tw(double v) { return vb::format(v, "0.0"); }
// Where the window stands, or, hidden, where it last stood.
std::string left_top(const QWidget& w)
{
    const QRectF g = platform::window_place(w);
    return tw(g.x()) + " " + tw(g.y());
}

// Yes, No or Cancel about unsaved data; Yes saves. False when the program must stay open.
bool unsaved_question(const std::string& prompt, int not_saved, const std::function<bool()>& save)
{
    const int a = platform::msgbox(prompt, platform::vbYesNoCancel | platform::vbExclamation, core::lang_text(1040));
    if (a == platform::vbNo) return true;
    if (a != platform::vbYes) return false;
    if (save()) return true;
    platform::msgbox(not_saved == 1050 ? core::not_saved_text(1050) : core::lang_text(not_saved), platform::vbCritical);
    return false;
}

// After the loop ended through an exception: Yes saves, No leaves it; a save that fails says so.
void last_save_offer(const std::string& prompt, int not_saved, const std::function<bool()>& save)
{
    if (platform::msgbox(prompt, platform::vbYesNo | platform::vbExclamation, core::lang_text(1040)) != platform::vbYes)
        return;
    bool saved = false;
    try {
        saved = save();
    } catch (const std::exception&) {
    }
    if (!saved)
        platform::msgbox(not_saved == 1050 ? core::not_saved_text(1050) : core::lang_text(not_saved),
                         platform::vbCritical);
}

}   // namespace

int event_loop_run(const std::function<int()>& loop)
{
    std::string what;
    try {
        return loop ? loop() : QApplication::exec();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "?";
    }
    platform::msgbox(core::lang_text(9440, what), platform::vbCritical);
    if (core::wayp_anz >= 0 && core::wayp_changed)
        last_save_offer(core::lang_text(1030, core::file_name(core::wayp_file)), 1050, [] {
            return core::hooks.wayp_datei_speichern ? core::hooks.wayp_datei_speichern(0)
                                                    : core::Wayp_Datei_Speichern(0);
        });
    if (core::track_anz >= 0 && core::track_changed)
        last_save_offer(core::lang_text(1060, core::file_name(core::track_file)), 1070,
                        [] { return core::track_datei_speichern(0); });
    return 1;
}

bool Form1::Form_QueryUnload()
{
    // Asking: the user may stop here.
    if (core::wayp_anz >= 0 && core::wayp_changed &&
        !unsaved_question(core::lang_text(1030, core::file_name(core::wayp_file)), 1050, [] {
            return core::hooks.wayp_datei_speichern ? core::hooks.wayp_datei_speichern(0)
                                                    : core::Wayp_Datei_Speichern(0);
        }))
        return false;
    if (core::track_anz >= 0 && core::track_changed &&
        !unsaved_question(core::lang_text(1060, core::file_name(core::track_file)), 1070,
                          [] { return core::track_datei_speichern(0); }))
        return false;

    // Writing.
    std::error_code ec;
    if (!core::start_dir.empty()) std::filesystem::current_path(core::start_dir, ec);

    int s = sort->ListIndex();
    const std::string key = sort->Text();
    if (key == core::lang_text(1080) || key == core::lang_text(1090) || key == core::lang_text(1100)) s = 0;
    core::ini_put("Main", "Opt", vb::str(s) + vb::str(posform->ListIndex()) + vb::str(Datum->ListIndex()));

    if (core::map_open) core::map_settings_write();

    if (QWidget* w = map_panel_loaded()) core::ini_put("Main", "pos_mapc", left_top(*w));
    if (QWidget* w = route_editor_loaded()) core::ini_put("Main", "pos_rou", left_top(*w));
    if (QWidget* w = loaded_window("WAYPOINT")) core::ini_put("Main", "pos_wp", left_top(*w));
    if (QWidget* w = map_window_loaded()) {
        if (w->isMinimized()) w->showNormal();
        const QRectF g = platform::window_place(*w);
        const double big = std::max(g.width(), g.height());
        core::ini_put("Main", "pos_map", left_top(*w) + " " + tw(big));
    }
    if (!isMinimized()) core::ini_put("Main", "pos_main", left_top(*this) + " " + (isMaximized() ? "2" : "0"));

    ending_ = true;
    if (declined_end_) platform::msgbox(core::lang_text(70), platform::vbCritical);
    platform::end_program(0);
}

void Form1::Ende_Click() { Form_QueryUnload(); }

void Form1::Form_Resize()
{
    if (isMinimized()) {
        if (zeich_state != 0)
            if (QWidget* w = map_window_loaded()) w->hide();
        if (core::map_open)
            if (QWidget* w = map_panel_loaded()) w->hide();
        if (core::rou_win_open)
            if (QWidget* w = route_editor_loaded()) w->hide();
        if (Op2::loaded()) Op2::instance().hide();
        return;
    }
    if (core::rou_win_open)
        if (QWidget* w = route_editor_loaded()) w->show();
    if (core::map_open)
        if (QWidget* w = map_panel_loaded()) w->show();
    if (zeich_state != 0)
        if (QWidget* w = map_window_loaded()) w->show();
}

}   // namespace app
