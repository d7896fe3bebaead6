// The handlers of the Edit Track frame of the map panel, as functions over the track table that
// the panel calls with its controls' values: section start and colour, point text, stepping to
// points of interest, and the hand drawing switch.
#pragma once

#include <functional>
#include <string>

namespace map {

struct EditTrackHooks {
    std::function<void(const std::string& title)> track_titel_set;   // the panel's title field
    std::function<void(const std::string& name)> filnam_set;         // the panel's file label
    std::function<void(int value)> handz_set;                        // sets the check box
};
inline EditTrackHooks edit_track_hooks;

// The section check box `Abschnitt` now shows `ticked`.
void Abschnitt_Click(bool ticked);
// The colour option `Farbe`(i), i 1..6.
void Farbe_Click(int i);
// The point text field now holds `text` (typed, pasted, deleted or set by the panel): a text
// that differs from the stored one is stored and marks the track changed.
void beschr_feld_Change(const std::string& text);
// The stepping buttons `first`(0..5).
void first_Click(int i);
// The hand drawing box now has `value` (0 off, 1 on).
void handz_Click(int value);

void edit_track_reset();

}   // namespace map
