// Puts a dialog in the middle of the screen's available area, as the printing dialogs open.
#pragma once

class QWidget;

namespace print {

void centre(QWidget* w);

}   // namespace print
