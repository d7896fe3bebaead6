// Controls the user sets a value or a choice with, and what the keyboard does in them. Every
// scroll bar the user sets a value with and every list whose lines are chosen one by one is made
// here, so that the keyboard reaches and moves each of them as the mouse does.
#pragma once

#include <Qt>

class QListWidget;
class QScrollBar;
class QWidget;

namespace platform {

// A scroll bar the user sets a value with. Tab reaches it; the arrow keys, PageUp/PageDown, Home
// and End then move it as the mouse does on its arrows, its track and its ends (the value changes
// with the slider not held down). A mouse click does not take the focus from the field the user
// is in.
QScrollBar* value_bar(Qt::Orientation orientation, QWidget* parent);

// A list whose lines are chosen one by one (MultiSelection: Space or a click chooses a line or
// takes it out). Typing a letter looks a line up: it becomes the current line, as with the arrows,
// and what is chosen stays as it was.
QListWidget* choice_list(QWidget* parent);

}   // namespace platform
