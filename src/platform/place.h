// The places of windows whose place is stored in the settings file.
#pragma once

#include <QRectF>

class QWidget;

namespace platform {

// A window whose place is stored in the settings file keeps its place while it is hidden: the
// place (its frame, in twips) is taken from the window while it stands, and it is given back,
// kept on the screen, each time the window is shown again. A hidden window's own geometry is
// what the window system left it, which may be (0,0) or lack the frame once it is unmapped.
void place_kept(QWidget& w);
// The frame of a top-level window in twips: where it stands when shown, otherwise where a window
// of `place_kept` last stood (or, never shown, where it was put).
QRectF window_place(const QWidget& w);

}   // namespace platform
