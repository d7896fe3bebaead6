// What the text-format branches of the waypoint jobs share: the datum of a foreign file
// (datum_lesen before a file is read, datum_schreiben before a header is written), the choice of
// position format and datum in the main window for the time of a branch, the lines of a text
// file, and the writing of a text file in one piece.
#pragma once

#include "core/pos.h"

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

// A receiver time as a date value (days since 1899-12-30) and its parts.
void time_parts(int32_t t, int& y, int& mo, int& d, int& h, int& mi, int& s);

}  // namespace formats
