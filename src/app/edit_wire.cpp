/*
 * Wires the editing dialogs and the main window together in both directions: it fills app::hooks
 * with lambdas that forward to the edit dialogs, and it fills edit::hooks with lambdas that reach
 * back into Form1. Each main-window hook first checks Form1::loaded(), so when the window is not
 * there it yields nullptr or false, or does nothing.
 */
#include "app/entries.h"
#include "app/form1.h"
#include "app/shell.h"
#include "app/vbcombo.h"
#include "app/zorder.h"
#include "core/lang.h"
#include "edit/choosers.h"
#include "edit/hooks.h"
#include "edit/routen.h"
#include "edit/waypoint.h"
#include "platform/cp1252.h"

#include <QPushButton>

namespace app {

void edit_wire()
{
    hooks.wp_dialog_show = [](WpDialogFields& f) { edit::wp_dialog_show(f); };
    hooks.such_show = [] { edit::such_show(); };
    hooks.selwp_show = [](int caption) { edit::selwp_show(caption); };
    hooks.hook_selrou_choose = [](const std::string& caption) {
        std::string chosen = edit::selrou_choose(caption);
        // When the route chooser was dismissed, the caller gets an empty name whatever
        // selrou_choose returned, so an empty result means no choice.
        return edit::selrou::instance().dismissed ? std::string() : chosen;
    };
    hooks.route_editor = [] { return static_cast<QWidget*>(&edit::Routen::instance()); };

    edit::hooks.main_window = []() -> QWidget* { return Form1::loaded() ? &Form1::instance() : nullptr; };
    edit::hooks.main_to_front = [] {
        if (hooks.bring_to_front && Form1::loaded()) hooks.bring_to_front(&Form1::instance());
    };
    edit::hooks.mouse_entered = [] { mouse_win = 0; };
    edit::hooks.raise_later = [](QWidget* window, double seconds) { zorder_wait(window, seconds); };
    edit::hooks.route_add_show = [](bool shown) {
        if (Form1::loaded()) Form1::instance().R_W_einfueg->setVisible(shown);
    };
    edit::hooks.sorted_by_route = [] {
        // The comparison uses language text 1450, so it keeps working whichever language filled
        // the sort box.
        return Form1::loaded() && platform::from_q(Form1::instance().sort->currentText()) == core::lang_text(1450);
    };
}

}   // namespace app
