// Room for a window's title.
#pragma once

class QWidget;

namespace platform {

// The width a window needs for its whole title in its title bar: the title in the window's font
// made bold (the window system's title font is commonly so), with room for the bar's icon and
// its buttons. A dialog narrower than this shows its title cut.
int title_width(const QWidget& w);

}   // namespace platform
