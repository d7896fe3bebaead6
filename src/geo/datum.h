// The datum file "Datum.ini", the datum table and user grids it declares, the datum named for
// each position format, and the shift between WGS 84 and the datum in effect.
//
// File format (one record per line): line 1 names the datum of each built-in position format,
// separated by ","; every further line is a datum "name,da,df,dx,dy,dz" (da, df: the WGS 84
// semi-major axis and flattening minus the datum's; a df above 0.0002 in magnitude is taken as
// df x 10^4; dx, dy, dz: metres from the datum towards WGS 84) or, when it begins with "#", a
// user transverse Mercator grid "#name,datum,central meridian,latitude of origin,scale factor,
// false easting,false northing". A line beginning with "=" is an alias "=other name,datum name":
// a name that foreign files write for a datum of the table.
#pragma once

#include "geo/pos.h"

#include <cstdint>
#include <string>
#include <vector>

namespace geo {

struct datum_rec {
    std::string name;
    float a = 6378137.0f;   // semi-major axis
    float f = 0;            // flattening
    int16_t dx = 0, dy = 0, dz = 0;
    float e2 = 0;    // first eccentricity squared
    float b = 0;     // semi-minor axis
    float ep2 = 0;   // second eccentricity squared
    float n = 0;     // third flattening
};

struct user_grid_rec {
    float central_meridian = 0;   // degrees east
    float lat_origin = 0;         // degrees north
    float scale = 1;
    int32_t false_easting = 0;
    int32_t false_northing = 0;
};

inline std::vector<datum_rec> datum;
inline std::vector<user_grid_rec> user_grid;
inline std::vector<std::string> user_grid_name;    // the format list's text of user grid k
inline std::vector<std::string> datum_of_format;   // 0..10 built-in formats, 11 + k user grid k
inline int16_t datum_wgs = -1;                     // the all-zero (WGS 84) entry, -1 none

struct datum_alias_rec {
    std::string alias;    // as foreign files spell it
    std::string target;   // the table's name of that datum
};
inline std::vector<datum_alias_rec> datum_alias;

// Fills the tables from the file's bytes (no messages). A line whose values the tables cannot
// hold (a shift beyond 16 bits, a false origin beyond 32 bits, an ellipsoid beyond a float, an
// alias without its two names) is left out and reported in `skipped` as (line number, line
// text). The start-up refuses a file whose values lie beyond them, telling the line and field
// (core/datum_file.h).
struct SkippedLine {
    int line;
    std::string text;
};
void datum_table_parse(const std::string& bytes, std::vector<SkippedLine>* skipped = nullptr);

// The semi-major axis and flattening that a datum line's da and df give (a df above 0.0002 in
// magnitude is taken as df x 10^4). A value beyond a float is the error Overflow.
void datum_ellipsoid(double da, double df, float& a, float& f);

// The selection the start-up leaves: the last datum, then format 0 with its datum.
void datum_select_start();

// The datum of a name: a name may stand on several lines of the file, and every look-up by name
// takes the last of them (a corrected copy appended to the file). -1 when no datum has the name.
int datum_index_of(const std::string& name);

// The datum a foreign file's datum text names through an alias: of the aliases contained in the
// text (without regard to case) the longest counts; its datum is the table entry of the target
// name (`datum_index_of`). -1 when no alias is contained or its target is not in the table.
int datum_alias_index(const std::string& file_datum);

// The index of the datum that format `format` proposes (`datum_index_of` its name), -1 none.
int format_datum_index(int format);
// Selects format `format` and, when the file names one, its datum.
void format_select(int format);

// The datum in effect (the main window's datum selection); a missing selection is the
// run-time error "Subscript out of range".
const datum_rec& datum_akt();

// Latitude and longitude in radians on the datum in effect -> semicircles on WGS 84.
// `formula_only`: without the quicker way to the same result (for tests holding the two).
void datum_shift_to_wgs(float lat, float lon, pos_rec& out, bool formula_only = false);
// Semicircles on WGS 84 -> radians on the datum in effect.
void datum_shift_from_wgs(const pos_rec& p, float& lat, float& lon);

// Whether the datum in effect is WGS 84 itself: no shift and the WGS 84 ellipsoid (as its floats
// hold it). Texts on it are made from the stored position's angles whole and read back to them,
// without the shift's float steps (which move a position by up to a metre).
bool datum_akt_is_wgs();

// Empties the tables and resets every selection and remembered value of the geodesy.
void geo_reset();

}   // namespace geo
