// The end of a map drawing: the labels along the track (time marks, milestones, point texts)
// and the finish (the track diagram, the title, the printed sheet ended or discarded, the
// question after an empty view, the Edit Track marks). finish_install() puts both into the
// drawing's slots layer_track_texts and layer_finish.
#pragma once

#include "map/render/drawing.h"

#include <cstdint>
#include <functional>
#include <string>

namespace map {

void finish_install();

// The slots themselves.
void track_texts_draw(DrawRun& r);
void drawing_finish(DrawRun& r);

// A point text broken into two lines (TAB) at the blank nearest to character 20; a text
// without such a blank is cut after character 20; 20 characters or fewer stay as they are.
std::string point_text_wrap(const std::string& text);
// The printed title line: the title, three blanks and the scale ("1 : 50 000").
std::string title_caption(const std::string& title, int32_t scale);
// The same line no wider than `room` by `width` (the measure of the surface it goes on): a title
// too long is cut at its end and marked "...", so that the scale stays whole; when not even the
// scale with "..." fits, the scale alone ("1 : 50 000").
std::string title_caption(const std::string& title, int32_t scale, double room,
                          const std::function<double(const std::string&)>& width);
// The longest start of `title` that, marked "..." and followed by `after`, is no wider than
// `room`; empty when not even the mark with `after` fits.
std::string title_cut(const std::string& title, const std::string& after, double room,
                      const std::function<double(const std::string&)>& width);
// Where the top line of a drawing ends so that it leaves the north arrow whole: left of the
// arrow's box when the box reaches into a line of `line_h` at the top, else `room`.
double room_left_of(const std::optional<QRectF>& arrow, double line_h, double room);
// The x of a top line `w` wide: centred in `room`, moved left so that it ends by `right`.
float caption_x(double w, double room, double right);
// The time-mark interval of the field `zeit_feld` in whole minutes: the text (blanks around it
// allowed) a number with "." as its decimal point, rounded halves to even, 0 or less counting
// as 1. False for a text that is no such number or beyond 32767 (a drawing then leaves the time
// marks out and draws the rest; the field refuses it).
bool time_mark_interval(const std::string& field, int& minutes);
inline constexpr int time_mark_interval_max = 32767;
// The smallest milestone step the milestones take (in the user's distance unit).
inline constexpr float milestone_step_min = 0.01f;
// The last multiple of step not above dist (0 when dist is 0).
float milestone_floor(float dist, float step);

}   // namespace map
