// What the text-format branches of the file jobs share: the datum of a foreign file
// (datum_lesen before a file is read, datum_schreiben before a header is written), the choice of
// position format and datum in the main window for the time of a branch, the steps that take a
// decoded file into the tables (questions, position conversion, insertion, progress, the report
// of the lines that could not be used), and the writing of a text file in one piece.
#pragma once

#include "core/pos.h"
#include "core/routes.h"
#include "core/waypoints.h"
#include "formats/decode.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <functional>
#include <map>
#include <unordered_map>

#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Selects the datum a file names: WGS 84 when the name holds the format's own spelling of it
// (`wgs_name`, skipped when empty), else the datum of the list with the longest name that the
// file's text holds (so the exact name wins over a shorter name it begins with), else one an
// alias names; with none, asks (text 3000) whether to switch to WGS 84, or tells (text 2990) that the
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
    // The zone box's choice is kept from here: selecting a format refills the zone box.
    FormatKeeper(int posform, int datum);
    FormatKeeper(const FormatKeeper&) = delete;
    FormatKeeper& operator=(const FormatKeeper&) = delete;
    ~FormatKeeper();
    // The branch's coordinate format, with the datum the job started with.
    void use_format(int posform);
    // Puts the remembered ones back now (once).
    void restore();
private:
    int posform_, datum_, zone_;
};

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

// A text file saved as UTF-8 is read as the program's Windows-1252 text it stands for, line by
// line. A line that is well-formed UTF-8 with a character of more than one byte reads as UTF-8; a
// line of ASCII alone reads the same either way. A file without any such line is Windows-1252
// text and read as it stands (Windows-1252 text is well-formed UTF-8 only by a rare accident:
// each of its letters from 0xC2 to 0xF4 followed by exactly the right number of bytes from 0x80
// to 0xBF, symbols, not letters; the program's own files are not: a "\xB0" after a digit, a
// letter with an accent between plain ones). In a file with UTF-8 lines, a line that is no UTF-8
// (a byte damaged, a Windows-1252 letter typed in by another editor, a character cut at the
// file's end; an overlong form or a surrogate is no UTF-8 either) is read as Windows-1252 and
// counted (`odd_lines`), to be told: its letters may not be the ones the file meant.
class Utf8Text {
public:
    // Checks the next bytes of the file (a line or character they cut is finished by the next
    // call); `check_end` after the last. Whether a line checked so far is UTF-8 beyond ASCII.
    void check(std::string_view bytes);
    void check_end();
    bool has_utf8_line() const { return utf8_line_; }
    // Appends the program's text of the next bytes' whole lines (a line they cut is finished by
    // the next call, or by `finish` at the file's end). A character Windows-1252 does not have
    // becomes "?", counted with the line (from 1) of the first such character.
    void convert(std::string_view bytes, std::string& out);
    void finish(std::string& out);
    // The bytes converted so far were handed on as they stand (ASCII): the line they end inside
    // gives only its rest.
    void taken_as_is() { given_ = line_.size(); }
    int unfit = 0, unfit_line = 0;
    std::vector<int> odd_lines;   // lines (from 1) that are no UTF-8, read as Windows-1252

private:
    void line_done(std::string& out);   // converts line_ and hands it on
    void check_line_done();

    std::string open_;    // (check) the bytes of a character the last bytes cut
    bool multi_ = false, bad_ = false, utf8_line_ = false;   // (check) the line so far; any line
    std::string line_;    // (convert) the line the last bytes cut, without its end
    size_t given_ = 0;    // its first bytes already handed on
    int line_no_ = 1;
    bool cr_ = false;     // the last byte converted was a CR (a LF after it ends no second line)
};

// The job's file (its length for the progress bar); a file that cannot be read is the run-time
// error "File not found".
std::string job_file_bytes(long long& file_len);
// The job's file as lines pulled from it as they are taken, so a read that stops early (a full
// table) reads only that far; the same error when it cannot be opened. A read failure later in
// the file is the same run-time error.
LineCursor job_file_lines(long long& file_len);
// The first line of a text.
std::string first_line(std::string_view bytes);

// Notes with the file being read what it holds (core::file_holds), by the first word of each
// line, which `kind_of` turns into a kind (0 for none): formats whose waypoint and track lines
// share a file (PCX5, Gardown), so that a save that writes fewer kinds into it (the waypoints
// alone into a file that also held a track, or the track alone) asks first. With `whole_line`
// `kind_of` gets each whole line (without its line break) instead of its first word.
void file_kinds_note(std::string_view bytes, unsigned (*kind_of)(std::string_view key), bool whole_line = false);

// A record's position from its texts in the selected position format and datum; false, without
// a beep, when they name no position (a degree value out of range, minutes or seconds of 60 or
// more, a degree part that is no number, a grid text the format cannot take).
bool pos_from_texts(const PosTexts& t, core::pos_rec& out);

// Whether position texts, as a reader takes them from the file, name the place `p` (within 5 m,
// geo::within_5m) in the selected position format and datum: a writer leaves out a point whose
// texts would not.
// Texts of the degree formats are taken as they are (they name every place).
bool pos_texts_hold(const core::pos_rec& p, const PosTexts& t);

// What a branch adds to the common steps of a read.
struct WpApplySteps {
    std::function<bool(const WpStep&)> head;      // Datum and Format items; false ends the read
    std::function<int32_t(const WpStep&)> time;   // a record's time from its date text
    std::function<bool(WpStep&)> point;           // before a record's position is taken; false ends
    int end_mode = 2;                             // 1 own files, 2 foreign formats (branch_end)
    FormatKeeper* keep = nullptr;                 // put back at the end
};
// Takes a decoded waypoint file into the tables: records inserted (mode -1 into an empty list,
// -3 when appending; a replacing read empties the list at the first record), routes collected
// (keys of waypoints renamed on insertion follow them), progress and cancel after each item, the
// branch's end and the common end, then the report of the lines that could not be used.
void wp_apply(WpReadJob& job, WpDecoded& d, const WpApplySteps& steps);
// The same while the file is decoded (`decode` hands each step to the sink it is given), so the
// waypoints are taken as their lines are read and never held all at once. `points`: about how
// many waypoints the file brings (room is made for them in the table at once).
void wp_apply_decoding(WpReadJob& job, const WpApplySteps& steps, size_t points,
                       const std::function<WpDecoded(WpSink)>& decode);
// What the decoder gives before its first step: whether the file is of the format, its datum.
WpDecoded wp_decode_head(const std::function<WpDecoded(WpSink)>& decode);

struct TrackApplySteps {
    std::function<bool(const TrackStep&)> head;
    std::function<int32_t(const TrackStep&)> time;
    std::function<bool(TrackStep&)> point;
};
// Appends a decoded track file's points: the read's first point starts a stretch (when the
// format says so) and a section, a point more than 300 s after the table's last one starts a
// stretch (formats with that rule); progress and cancel; the report of the unusable lines.
void track_apply(TrackReadJob& job, TrackDecoded& d, const TrackApplySteps& steps);
// The same while the file is decoded (`decode` hands each step to the sink it is given): the
// decoding ends where the read ends, so a file far longer than the table is decoded only as far
// as the table takes points. `head` is what the decoder gave before its first step (title,
// stretch rules): see track_head.
void track_apply_decoding(TrackReadJob& job, const TrackDecoded& head, const TrackApplySteps& steps,
                          const std::function<TrackDecoded(TrackSink)>& decode);
// The head of a file (recognised, datum, title, rules): the decoding stopped at its first step.
TrackDecoded track_head(const std::function<TrackDecoded(TrackSink)>& decode);

// The branches of the formats that name no datum (Fugawi, StreetAtlas): the file decoded, read
// in decimal degrees in the job's datum after the datum question, then applied.
void no_datum_wp_read(WpReadJob& job, WpDecoded (*decode)(std::string_view),
                      std::function<int32_t(const WpStep&)> time = {});
void no_datum_track_read(TrackReadJob& job, TrackDecoded (*decode)(std::string_view),
                         std::function<int32_t(const TrackStep&)> time = {});
// Before such a file is written: decimal degrees in the job's datum, the offer of WGS 84.
void no_datum_write_start(FormatKeeper& keep);

// The message that lines were skipped (text 2535): their count and first line numbers, once at
// the end of a read; nothing when there are none.
void report_unusable(std::vector<LineDiag> bad);

// Writing: the kind text in the job window's status line, the hourglass on.
void write_begin(WpWriteJob& job, const char* kind);
// Calls fn with the waypoint index of every waypoint the job writes, in list order, counting
// them; progress and cancel between the lines.
void for_chosen_waypoints(WpWriteJob& job, const std::function<void(int k)>& fn);
// Calls fn with every route the job writes (none after a cancel), counting them.
void for_chosen_routes(WpWriteJob& job, const std::function<void(int r)>& fn);
// The waypoints a route's keys name, in order; keys without a waypoint are left out.
std::vector<int> route_points(const core::rou_rec& r);
// A text for a field of a format that cannot hold the characters `bad` there: each of them
// `sub` ("-", as text 9350 says), each line break a blank; `changed` set when a character of
// `bad` was replaced.
std::string held_text(std::string_view text, std::string_view bad, char sub, bool& changed);
// One more message for the job's shortfall (see WpWriteJob::shortfall).
void shortfall_add(std::string& shortfall, const std::string& text);
// The message that `n` waypoints were written with "-" for characters the format cannot hold
// (text 9350); nothing when n is 0.
void shortfall_changed(std::string& shortfall, int n, const std::string& format);
// The message that `n` route points will not come back to their waypoint (text 9351).
void shortfall_route_points(std::string& shortfall, int n, const std::string& format);
// For the formats that keep no "@" comment (the part of the key that tells waypoints of one name
// apart): the names written so far, and the message that `n` waypoints repeated one (text 9353).
// The keys of the list are unique, so only a key the file changes can meet another: the count is
// made only when one did.
class NameRepeats {
public:
    // The key the reader will take for waypoint k (table index) of the file.
    void add(std::string key, int k);
    // Whether a route point of waypoint k (table index) under this key will stand for another
    // waypoint of the file: the reader ties a name to the first waypoint written under it, so the
    // points of the later ones are lost, those of the first are not, nor those of a waypoint left
    // out of the file whose key no other has (the reader drops such a point).
    bool shared(const std::string& key, int k);
    void report(std::string& shortfall, const std::string& format);

private:
    void count();
    std::vector<std::string> keys_;
    std::vector<int> ks_;   // the waypoint of each key
    bool changed_ = false, counted_ = false;
    std::unordered_map<std::string, int> written_;   // key -> waypoints written under it
    std::unordered_map<std::string, int> first_;     // key -> the first waypoint written under it
    int repeats_ = 0;
};
// For the formats whose route points name their waypoint by a key the file may repeat (see
// NameRepeats): the reader ties each point to the first waypoint of its key, so a route can read
// back with the very points of an earlier route, and the read removes it as a copy; then none of
// its points come back. Counts the route points lost either way: those tied to another waypoint
// (text 9351) and all those of a route that reads back as a copy (text 9354).
// Two routes without a name read back alike, so when an earlier one none of whose points comes
// back reads as a later one that comes back whole, the later one is what the read keeps: its
// points are not lost (those of the earlier one are counted as standing for another waypoint).
class RouteCopies {
public:
    // A route written under `name` (as the route table holds it) with the points of these keys,
    // in order, of which `shared` stand for another waypoint of the file.
    void add(const std::string& name, std::vector<std::string> keys, int shared);
    void report(std::string& shortfall, const std::string& format);

private:
    struct First {
        bool nameless, none_back;   // read back without a name; none of its points its own
    };
    std::map<std::vector<std::string>, First> routes_;   // the routes as the reader will take them
    int shared_ = 0, copied_ = 0;
};
// The end of a writing branch: unless cancelled (text 2500 reported) the file written atomically,
// then text 2580, and "OK" when the whole list went into it (WpWriteJob::complete).
void write_finish(WpWriteJob& job, const std::string& path, const std::string& text);

// ---- the track parts -------------------------------------------------------------------------

// Appends a point and counts it; false when the table is full (text 2400 shown).
bool track_add(TrackReadJob& job, const TrackPoint& p);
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
// The time a foreign file gets for a waypoint: a mean waypoint's (negative) time becomes the day
// it stands for, as the list shows it; other times stay.
int32_t file_time(int32_t t);

}   // namespace formats
