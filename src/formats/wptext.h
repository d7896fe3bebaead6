// The own waypoint text list (format word "Roamkit"): a column-aligned table of waypoints and
// routes in the main window's position format and datum, fields separated by TAB, ";" or ",".
//
//   Waypoints <position format> <datum>
//         <sep><comment column><sep>[Zone <sep>]<first title><sep><second title><sep> Time    <sep>Symbol<sep>Alt
//   NAME  <sep>comment<sep>[zone<sep>]first<sep>second<sep> time <sep> symbol word [<sep>altitude]
//   ...
//   (empty line)
//   Route 01<sep>route name (16)
//         <sep>... leg heading (first field blank)
//   NAME  <sep>comment<sep>[zone<sep>]first<sep>second<sep>bearing<sep>distance<sep>duration<sep>speed
//   <end> <sep>Summ      ...
//         <sep>Direct    ...
//
// Degree formats write latitude then longitude; grids easting then northing. The reader skips
// every line whose first field is blank.
#pragma once

#include "formats/wpjobs.h"

namespace formats {

void wp_text_read(WpReadJob& job);
void wp_text_write(WpWriteJob& job);

// The position format a text list's title line names, chosen in the main window; when it names
// none, the user decides (text 2440): false on Cancel.
bool text_title_format(const std::string& title);

}   // namespace formats
