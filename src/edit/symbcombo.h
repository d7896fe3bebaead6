// The waypoint dialog's symbol list: its combo box `symb` holds the symbols of the receiver's
// symbol set in the order of the symbol file ("abbreviation name", item data = the symbol's
// table index), refilled only when the set or its size changed; the option buttons `Symbmode`
// show the display mode.
#pragma once

#include <vector>

class QAbstractButton;
class QComboBox;

namespace edit {

// Fills `symb` (when the symbol table changed) and, for waypoint `index` >= 0, selects its symbol
// and its display-mode button; a negative index only refreshes the list.
void wp_symb_combo_fill(int index, QComboBox& symb, const std::vector<QAbstractButton*>& Symbmode);
// Forgets which table the list was filled from (the dialog was unloaded; tests).
void wp_symb_combo_reset();

}   // namespace edit
