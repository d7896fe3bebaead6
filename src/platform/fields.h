// Fields the user types into. What is typed is what is used: an editable combo box (a field with
// a list behind it) takes an entry of its list only when the user picks it (from the popup, with
// the arrow keys or the wheel), never by completing the text being typed, and never by finding
// the typed text in its list when the field is left or Return is pressed. Every editable combo
// box of the program is made editable here.
#pragma once

class QComboBox;

namespace platform {

// Makes `c` an editable combo box whose text is what the user typed or picked: no completion,
// no entry inserted, a list entry taken (`activated`) only when picked.
void typed_combo(QComboBox* c);

}   // namespace platform
