/*
 * Keeps the symbol combo box in step with the current symbol table and shows a waypoint's symbol
 * and display mode. g_filled remembers the table identity last used, so the list is rebuilt only
 * when symb_info changes or the box is empty.
 */
#include "edit/symbcombo.h"

#include "core/settings.h"
#include "core/symbols.h"
#include "core/waypoints.h"
#include "platform/cp1252.h"

#include <QAbstractButton>
#include <QComboBox>
#include <string>

namespace edit {

namespace {
std::string g_filled;   // the identity (set and highest index) of the table the list shows
}

void wp_symb_combo_reset() { g_filled.clear(); }

void wp_symb_combo_fill(int index, QComboBox& symb, const std::vector<QAbstractButton*>& Symbmode)
{
    if (core::gar_symb != 0) {
        const std::string ident = core::symb_info();
        if (ident != g_filled || symb.count() == 0) {
            g_filled = ident;
            symb.clear();
            for (int place = 0;; ++place) {
                const std::string t = core::symb_text_at(place);
                // The text "?" ends the list.
                if (t == "?") break;
                symb.addItem(platform::to_q(t), core::symb_at(place));
            }
        }
    }
    if (index < 0 || index > core::wayp_anz) return;
    const core::wayp_rec& w = std::as_const(core::wayp)[index];
    const int place = core::symb_place(w.symb);
    // A place past the list's end selects nothing.
    symb.setCurrentIndex(place < symb.count() ? place : -1);
    if (w.disp_mode >= 0 && w.disp_mode <= 2 && w.disp_mode < int(Symbmode.size()) && Symbmode[size_t(w.disp_mode)])
        Symbmode[size_t(w.disp_mode)]->setChecked(true);
}

}   // namespace edit
