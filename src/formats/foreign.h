// What the text-format branches of the waypoint jobs share: the datum of a foreign file
// (datum_lesen before a file is read, datum_schreiben before a header is written), the choice of
// position format and datum in the main window for the time of a branch, the lines of a text
// file, and the writing of a text file in one piece.
#pragma once

#include "core/pos.h"
#include "core/routes.h"
#include "core/waypoints.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Selects the datum a file names: WGS 84 when the name holds the format's own spelling of it
// (`wgs_name`, skipped when empty), else the first datum of the list whose name the file's text
// holds; with none, asks (text 3000) whether to switch to WGS 84, or tells (text 2990) that the
// file is read in WGS 84.
void datum_lesen(const std::string& file_datum, const std::string& wgs_name);
// The datum text for a file's head: offers (text 3010) to switch to WGS 84; `wgs_name` when
// WGS 84 is (now) chosen and the name is not empty, else the chosen datum's name.
std::string datum_schreiben(const std::string& wgs_name);

// Position format and datum of the main window, as the geodesy reads them.
void posform_choose(int i);
void datum_choose(int i);
// Remembers the main window's position format and datum and puts them back when it ends
// (unless keep() was called).
class FormatKeeper {
public:
    FormatKeeper(int posform, int datum) : posform_(posform), datum_(datum) {}
    FormatKeeper(const FormatKeeper&) = delete;
    FormatKeeper& operator=(const FormatKeeper&) = delete;
    ~FormatKeeper();
    // The branch's coordinate format, with the datum the job started with.
    void use_format(int posform);
    // Puts the remembered ones back now (once).
    void restore();
private:
    int posform_, datum_;
};

// The lines of a text: CR LF, LF or CR end a line; a last line without an end counts.
struct TextLine {
    std::string text;
    long long end = 0;   // byte position after the line and its end
};
std::vector<TextLine> text_lines(std::string_view bytes);

// Writes the text atomically; false (after text 2505) when it could not be written.
bool text_file_write(const std::string& path, const std::string& text);

// Signed decimal-degree fields of a position in the selected datum (position format 0 must be
// selected): latitude " 47.12345," or " -47.12345,", longitude " 008.12345," or " -008.12345,",
// each ending with a comma.
void deg_fields(const core::pos_rec& p, std::string& lat, std::string& lon);
// The path as message texts carry it.
std::string path_msg(const std::string& path);

// Ends a read that stopped at a record it cannot take: the message (critical), the insertion's
// open batch forgotten, the count shown; what was inserted stays.
void read_stop_text(int text);

// ---- the steps the text branches share ---------------------------------------------------------

// Reading: the job's file as lines (its length for the progress bar); a file that cannot be
// read is the run-time error "File not found".
std::vector<TextLine> job_file_lines(WpReadJob& job);
// The start of the record loop: the status line cleared, the hourglass on, list events idle.
void read_records_begin(WpReadJob& job);
// Counts and inserts one waypoint (mode -1 into an empty list, -3 when appending); the record
// keeps the name it was stored under.
void read_insert(WpReadJob& job, core::wp_in_rec& rec);
// A record of a format without proximity, symbol and altitude: those cleared, the position taken
// from its texts (grid_text_to_pos), then read_insert.
void read_insert_at(WpReadJob& job, core::wp_in_rec& rec, const std::string& zone, const std::string& east,
                    const std::string& north);
// The end of a foreign branch: its summary, the format and datum put back (when kept), the
// reading job's common end.
void read_finish(WpReadJob& job, class FormatKeeper* keep);

// The route a reader collects: handed to rou_add (and counted) when it holds points.
struct RouteCollector {
    WpReadJob& job;
    core::rou_rec route;
    explicit RouteCollector(WpReadJob& j);
    void give();                               // rou_add when it has keys; counted
    void start(const std::string& name);       // a new, empty route
    bool named() const;                        // its trimmed name is not empty
    void add_key(const std::string& name);     // the trimmed name and "$", up to max_wp_rou keys
};

// Writing: the kind text in the job window's status line, the hourglass on.
void write_begin(WpWriteJob& job, const char* kind);
// Calls fn with the waypoint index of every waypoint the job writes, in list order, counting
// them; progress and cancel between the lines.
void for_chosen_waypoints(WpWriteJob& job, const std::function<void(int k)>& fn);
// Calls fn with every route the job writes (none after a cancel), counting them.
void for_chosen_routes(WpWriteJob& job, const std::function<void(int r)>& fn);
// The waypoints a route's keys name, in order; keys without a waypoint are left out.
std::vector<int> route_points(const core::rou_rec& r);
// The end of a writing branch: text 2580; unless cancelled the file written atomically and "OK".
void write_finish(WpWriteJob& job, const std::string& path, const std::string& text);

// ---- the track parts -------------------------------------------------------------------------

// Reading: the job's file as lines (its length for the progress bar), the status line cleared,
// the hourglass on.
std::vector<TextLine> track_file_lines(TrackReadJob& job);
// Appends a point and counts it; false when the table is full (text 2400 shown).
bool track_add(TrackReadJob& job, const TrackPoint& p);
// The point's position from its texts (grid_text_to_pos).
void track_pos(TrackPoint& p, const std::string& zone, const std::string& east, const std::string& north);
// The break rule of formats without pause flags: a point starts a new stretch when the table is
// empty or it lies more than 300 seconds after the table's last point.
bool track_gap_break(int32_t time);
// After a point: progress; true when the user cancelled (text 2420 shown).
bool track_progress(TrackReadJob& job, long long pos);
// Writing: the kind text in the status line, the hourglass on; then each point of the range
// through fn (its index), counted, with progress and cancel.
void track_write_points(TrackWriteJob& job, const char* kind, const std::function<void(int i)>& fn);

// A receiver time as a date value (days since 1899-12-30) and its parts.
void time_parts(int32_t t, int& y, int& mo, int& d, int& h, int& mi, int& s);

}  // namespace formats
