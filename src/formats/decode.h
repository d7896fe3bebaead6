// The text formats' readers as pure decoders: bytes in, records and the unusable lines out. No
// decoder asks a question, shows progress or touches a table; the job steps in foreign.h do that
// (datum questions, position conversion in the chosen format and datum, insertion, the report of
// the skipped lines). Positions stay texts here, because what they mean depends on the datum and
// position format the job chooses; dates that need the user's locale or zone stay texts too.
//
// A line a decoder cannot use (a field that is no number where the format has one, a number that
// does not fit its field, a missing position) is listed with its number and reason and left out;
// every other record is kept. The same holds for a position the job cannot convert.
#pragma once

#include "core/waypoints.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The lines of a text: CR LF, LF or CR end a line; a last line without an end counts.
struct TextLine {
    std::string text;
    long long end = 0;   // byte position after the line and its end
};
std::vector<TextLine> text_lines(std::string_view bytes);

// The same lines one after the other, where they stand (nothing copied).
// A cursor made with a reading function pulls the text block by block as its lines are taken
// (the function fills up to n bytes at p and returns how many, 0 at the end): a reader that stops
// early reads no more of a long file than the lines it took. The lines and positions are the same
// as over the whole text; a line handed out stays valid until the next call.
class LineCursor {
public:
    using Read = std::function<size_t(char* p, size_t n)>;
    explicit LineCursor(std::string_view bytes) : b_(bytes) {}
    explicit LineCursor(Read read) : read_(std::move(read)) {}
    // The next line without its end, and the byte position after the end; false when no line is left.
    bool next(std::string_view& line, long long& end);

private:
    void pull_line();   // the buffer holds the next whole line (with the byte after a CR) or the rest

    std::string_view b_;
    size_t i_ = 0;
    Read read_;
    std::string buf_;   // the pulled text not yet taken (from file position base_) in its first len_ bytes
    size_t len_ = 0;
    size_t eol_ = 0;   // where the line at i_ ends in buf_ (found by pull_line)
    long long base_ = 0;
    bool at_end_ = false;
};

// The fields of a line of the own text lists, separated by `sep`. A field that holds the
// separator (or begins with a quote) is written in double quotes with each quote inside doubled
// (field_text), and read back whole here. A field that begins with a quote but does not close it
// right before a separator or the end of the line is taken as it stands, up to the separator.
class SepFields {
public:
    SepFields(std::string_view line, char sep) : s_(line), sep_(sep) {}
    bool empty() const { return pos_ >= s_.size(); }
    // The next field without its quotes (not trimmed); empty when nothing is left.
    std::string next();
    // Whether the field next() gave last stood in quotes.
    bool quoted() const { return quoted_; }
    // What is left after the fields taken.
    std::string_view rest() const { return s_.substr(std::min(pos_, s_.size())); }

private:
    std::string_view s_;
    char sep_;
    size_t pos_ = 0;
    bool quoted_ = false;
};
// A field as the own text lists write it: as it stands, or quoted when SepFields would otherwise
// not read it back whole.
std::string field_text(std::string_view text, char sep);
// The first field of a waypoint or route point line: also quoted when the reader would take it
// for something else as it stands (blank, beginning with a blank, with "Route" or with "<"); the
// reader takes a quoted first field as a name, whatever it holds.
std::string name_field_text(std::string_view name, char sep);
// A text for one line of a text file: each line break (CR, LF) a blank.
std::string one_line(std::string_view text);

// A line that could not be used: its number (from 1) and why.
struct LineDiag {
    int line = 0;
    std::string reason;
};

// A position as the file writes it: the zone, east (longitude or easting) and north (latitude or
// northing) texts of the position format in use.
struct PosTexts {
    std::string zone, east, north;
};

// One step of a waypoint file, in file order.
struct WpStep {
    enum Kind : uint8_t {
        Point,        // a waypoint: rec (without position), pos, `when`
        RouteStart,   // a new, empty route named `text` (the previous one is not handed over)
        RouteEnd,     // the route collected so far is handed over (when it has points)
        RouteKey,     // `text` is the next key of the route
        RoutePos,     // a route point given by its position only (pos)
        Datum,        // the file names its datum: `text`
        Format,       // the file names its coordinate system: `number`
        Stop,         // the read stops here with message `number`
    };
    Kind kind = Point;
    int line = 0;        // line number, from 1
    long long end = 0;   // byte position after the line (progress)
    core::wp_in_rec rec;
    PosTexts pos;
    std::string when;        // a date text the job converts (formats whose dates need the locale)
    bool in_route = false;   // Point: its stored name is also the route's next key
    std::string text;
    int number = 0;   // Format: the system; RouteStart: colour (-1 the default);
                      // RouteEnd: 1 = the end of a route record; Stop: the message
};

// Takes each step of a waypoint file as soon as its line is decoded; false ends the decoding.
using WpSink = std::function<bool(WpStep&)>;

// A route the file ends in although its format shows that more must follow (no end line where the
// format closes each route, a route line whose points are missing): the file was cut short.
struct RouteCut {
    std::string name;   // the route's name as the file gives it, trimmed
    int points = 0;     // the points the file still gave it
};

struct WpDecoded {
    bool recognised = true;   // false: the head is not that of the format (nothing else read)
    std::string datum;        // the datum text of the head, when the format has one
    std::vector<WpStep> items;
    std::vector<LineDiag> bad;
    // With a sink (the decoders that take one), the steps go there instead of into `items`, so
    // the file's waypoints are taken while it is decoded and never held all at once.
    WpSink sink;
    bool stopped = false;   // the sink ended the decoding
    // The format closes its last route at the end of the file (its last step is a RouteEnd with
    // number 0), so a read that ends early hands over the route collected so far.
    bool closes_last_route = false;
    // The file ends inside a route (what was read of the route is kept): it was cut short.
    std::optional<RouteCut> cut_route;
};

// One step of a track file, in file order.
struct TrackStep {
    enum Kind : uint8_t { Point, Datum, Format, Stop };
    Kind kind = Point;
    int line = 0;
    long long end = 0;
    PosTexts pos;
    std::string when;   // a date text the job converts; `time` when empty
    int32_t time = 0;
    bool pause = false;        // the file starts a stretch here
    int16_t section_col = 0;   // the file starts a section here (0 = none)
    std::string text;
    int16_t alt = -32768;
    std::string extra;   // Datum: the file's datum text
    int number = 0;      // Format: the system; Stop: the message
};

// Takes each step of a track as soon as its line is decoded; false ends the decoding.
using TrackSink = std::function<bool(TrackStep&)>;

struct TrackDecoded {
    bool recognised = true;
    std::string datum;
    std::optional<std::string> title;   // the track title the file sets
    bool first_pause = true;            // the read's first point starts a stretch
    bool gap_rule = false;              // a point more than 300 s after the table's last one starts a stretch
    std::vector<TrackStep> items;
    std::vector<LineDiag> bad;
    // With a sink (the decoders that take one), the steps go there instead of into `items`, so
    // a file far longer than the track table is decoded only as far as the table takes points.
    TrackSink sink;
    bool stopped = false;   // the sink ended the decoding
    // The points the head announces (0: it announces none) and the point lines that followed;
    // fewer lines than announced: the file was cut short.
    int announced = 0, found = 0;
};

// ---- the decoders ------------------------------------------------------------------------------

// Own waypoint text list in position format `posform` (the job chose it from the title line).
WpDecoded wptext_decode(std::string_view bytes, int posform);
// The key the own waypoint text list reads for a waypoint line's (or route point line's) name
// and comment fields: the name as the receiver spells it (upper case, other characters "-") and,
// for an "@" comment, the comment's first 4 characters converted as the comment is.
std::string wptext_key(const std::string& name, const std::string& comment);
// Own track text list. Its lines carry a zone field in the position formats with a zone text
// (track_text_zone_format), or as its column title line shows.
TrackDecoded tracktext_decode(std::string_view bytes, int posform, TrackSink sink = {});
bool track_text_zone_format(int posform);
// OziExplorer ".wpt" / ".rte" and ".plt".
WpDecoded ozi_wp_decode(std::string_view bytes);
WpDecoded ozi_wp_decode_to(LineCursor& lines, WpSink sink);
TrackDecoded ozi_track_decode(std::string_view bytes);
TrackDecoded ozi_track_decode_to(std::string_view bytes, TrackSink sink);
TrackDecoded ozi_track_decode_to(LineCursor& lines, TrackSink sink);
// Waypoint+ text.
WpDecoded wpplus_wp_decode(std::string_view bytes);
TrackDecoded wpplus_track_decode(std::string_view bytes);
// PCX5: the points carry their coordinate tokens; the job rebuilds them (pcx5_coord_text) in the
// system the file named before them (`number` of the point, -1 none yet).
WpDecoded pcx5_wp_decode(std::string_view bytes);
TrackDecoded pcx5_track_decode(std::string_view bytes);
std::string pcx5_coord_text(const std::string& token, int system, bool lat);
// Atlas GIS (BNA).
WpDecoded bna_wp_decode(std::string_view bytes);
TrackDecoded bna_track_decode(std::string_view bytes);
// Fugawi text: `when` holds the date field, a TAB and the time field.
WpDecoded fugawi_wp_decode(std::string_view bytes);
TrackDecoded fugawi_track_decode(std::string_view bytes);
// Garlink.
WpDecoded garlink_wp_decode(std::string_view bytes);
TrackDecoded garlink_track_decode(std::string_view bytes);
// Gardown: `when` holds the "dd-MMM-yy hh:mm:ss" text.
WpDecoded gardown_wp_decode(std::string_view bytes);
TrackDecoded gardown_track_decode(std::string_view bytes);
// StreetAtlas 7.0 text.
WpDecoded streetatlas_wp_decode(std::string_view bytes);
TrackDecoded streetatlas_track_decode(std::string_view bytes);
// The name and comment the StreetAtlas reader makes of a waypoint line's text (all after its two
// coordinates): the text in upper case and trimmed is the comment, its first 6 characters the
// name. The key is that name padded to 6 characters and, for an "@" comment, its first 4
// characters, as the list keys a waypoint.
void streetatlas_name_comment(std::string_view text, std::string& name, std::string& comment);
std::string streetatlas_key(std::string_view text);
// Whether a record's text, written after its position, reads back as another record's position
// run into the line (the line then counts as damaged): the writers say so before the save counts.
bool streetatlas_text_read_as_damage(std::string_view text);
// CORPSCON ".geo" / ".utm": the UTM zone from the head (empty for ".geo"); a zone without band
// letter is northern unless the head says the points are southern.
WpDecoded corpscon_decode(std::string_view bytes);

// ---- shared pieces -------------------------------------------------------------------------------

// A receiver time as an OLE day number and back (the time of day dropped when `whole_days`);
// a day number whose time does not fit a receiver time (before 1990, after 2057) reads as 0 (none).
double ozi_date(int32_t t);
int32_t ozi_time(double date, bool whole_days);
// Altitude in metres (-32768 = none) <-> feet (-777 = none); a number that does not fit throws.
std::string ozi_alt_text(int16_t alt);
int16_t ozi_alt_read(std::string_view field);

// Whether a field holds a control byte other than TAB (a NUL, say): reading a number stops at
// such a byte, so a number field holding one is damaged, never the number before it.
bool control_byte_in(std::string_view text);

// The report of the skipped lines: their count and the first line numbers ("3, 7, 12, ...").
std::string line_numbers_text(const std::vector<LineDiag>& bad, size_t first_n = 10);

}   // namespace formats
