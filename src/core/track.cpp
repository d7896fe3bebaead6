/*
 * Holds the operations on the global track table: resizing it, the setters that mark it changed,
 * the segment colour rules, the marked range with its negated hidden form, and the undo copy.
 * Setters mark the track changed only on a real change, and track_save_before_replace decides
 * whether a replacement may go ahead.
 */
#include "core/track.h"

#include "core/lang.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "platform/ui.h"

#include <algorithm>

namespace core {

void track_resize(int anz)
{
    // Any count below -1 is taken as -1, so the table becomes empty and no negative size reaches
    // resize.
    if (anz < -1) anz = -1;
    track_anz = anz;
    track_pts.resize(size_t(anz + 1));
    if (hooks.track_anz_changed) hooks.track_anz_changed();
}

bool track_full() { return track_anz >= track_max_index; }

namespace {

template <class T>
void track_field_set(T& field, const T& value)
{
    // An equal value leaves track_changed alone, so storing a point's own value again offers no
    // save.
    if (field == value) return;
    field = value;
    track_changed = true;
}

}   // namespace

void track_set_section(int i, int16_t section_col)
{
    track_field_set(track_pts.at(size_t(i)).section_col, section_col);
}
void track_set_pause(int i, bool pause) { track_field_set(track_pts.at(size_t(i)).pause, pause); }
void track_set_text(int i, const std::string& text) { track_field_set(track_pts.at(size_t(i)).text, text); }

int track_col_section(int c, int section_col)
{
    if (section_col == 0) return c;
    // Colour 4 becomes 3 and any other colour becomes 4, so a run of such points alternates 3 and
    // 4.
    if (section_col == 1) return c == 4 ? 3 : 4;
    return section_col - 1;
}

int track_col_limit(double value, double limit) { return value > limit ? 4 : 3; }

bool track_range_shown() { return track_sel_from >= 0 && track_sel_to > 0 && track_sel_from <= track_sel_to; }

void track_range_hide()
{
    if (!track_range_shown()) return;
    track_sel_from = -track_sel_from;
    track_sel_to = -track_sel_to;
}

void track_range_show()
{
    if (track_sel_to < 0 && track_sel_from <= 0) {
        track_sel_from = -track_sel_from;
        track_sel_to = -track_sel_to;
    }
    // The end is limited even for a range already shown: with track_anz 7, a hidden -3..-10
    // becomes 3..7.
    track_sel_to = std::min(track_sel_to, std::max(track_anz, 0));
    if (track_sel_from > track_sel_to) track_range_clear();   // an end before the start is no range
}

void track_range_clear()
{
    track_sel_from = 0;
    track_sel_to = 0;
}

bool track_range_deletable() { return track_range_shown() && track_sel_from < track_anz && track_sel_to <= track_anz; }

void track_undo_clear()
{
    track_undo.clear();
    track_undo.shrink_to_fit();
    track_undo_anz = -1;
    if (hooks.track_undo_gone) hooks.track_undo_gone();
}

void track_replaced() { track_undo_clear(); }

bool track_save_before_replace()
{
    if (!track_changed) return true;
    const int a = platform::msgbox(core::lang_text(1060, core::file_name(core::track_file)),
                                   platform::vbYesNoCancel | platform::vbExclamation);
    if (a == platform::vbCancel) return false;
    // Only Yes saves; No goes ahead, and the changes are lost with the old track.
    if (a == platform::vbYes && !core::track_datei_speichern(0)) {
        platform::msgbox(core::lang_text(1070), platform::vbCritical);
        return false;
    }
    return true;
}

void track_reset()
{
    track_undo_clear();
    track_pts.clear();
    track_anz = -1;
    track_changed = false;
    track_range_clear();
    hooks.track_anz_changed = nullptr;
}

}   // namespace core
