// Colours are blue-green-red numbers (0xFFFF00 is cyan), the form in which the settings and the
// widgets' "BackColor" property keep them.
#pragma once

#include <QColor>
#include <optional>

class QWidget;

namespace platform {

inline QColor bgr(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline int to_bgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The background colour a widget was given (dynamic property "BackColor"), if it has one.
std::optional<int> back_color(const QWidget* w);
// Sets the background colour and remembers it in the "BackColor" property.
void set_back_color(QWidget* w, int c);
// Takes the colour given by set_back_color away again: the widget shows its style's palette, or
// its parent's, as if it had never been coloured.
void back_color_clear(QWidget* w);
// No colour of its own for a control that paints no background (a check box, an option button, a
// frame, a label): it shows what it stands on, with a greyed caption as dark as on a colour of its
// own (the style's light grey of disabled text nearly vanishes on a light window).
void back_color_plain(QWidget* w);
// A colour that is the control's meaning (a colour choice showing its colour): the program's
// background colour never replaces it.
void set_back_color_fixed(QWidget* w, int c);
bool back_color_fixed(const QWidget* w);

}   // namespace platform
