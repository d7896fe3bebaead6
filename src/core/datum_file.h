// Reading the datum table at start-up, with the messages the user sees (the geodesy parses the
// bytes in geo::datum_table_parse without a word).
#pragma once

namespace core {

// Start-up step: "Datum.ini" in the current folder (found without regard to case) fills the
// tables; missing, it shows text 1010 and ends the program; a file that cannot serve (empty, cut
// short within its last line, not text, or without the datum WGS 84) does the same with text 9302;
// a field the tables cannot take as it stands (a value that is no number or out of its range, a
// datum named that the file does not hold) does the same with text 9410 and the line and field.
// A file saved as UTF-8 with a byte-order mark is read as UTF-8. A datum name on several lines
// is no fault: the look-ups by name take the last. Fills no list: the main window fills its
// format and datum lists from the tables.
void datum_file_read();

}   // namespace core
