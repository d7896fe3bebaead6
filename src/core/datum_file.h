// Reading the datum table at start-up, with the messages the user sees (the geodesy parses the
// bytes in geo::datum_table_parse without a word).
#pragma once

namespace core {

// Start-up step: "Datum.ini" in the current folder (found without regard to case) fills the
// tables; missing, it shows text 1010 and ends the program; skipped lines are reported (text
// 1021); without an all-zero datum text 1020 warns. Fills no list: the main window fills its
// format and datum lists from the tables.
void datum_file_read();

}   // namespace core
