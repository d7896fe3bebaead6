// The current files and the file dialog's hand-over path: the open and save commands and the
// file jobs share these.
#pragma once

#include <string>

namespace core {

// The path handed to the file dialog and returned by it (empty after a cancel); the path the
// file jobs read or write. For several files: the first path, then "|" and each further name.
inline std::string selfil_name;
// Format words of the waypoint and the track file: the second word of the dialog's format entry.
inline std::string wp_fmt;
inline std::string track_file;
inline std::string track_fmt;

inline void files_reset()
{
    selfil_name.clear();
    wp_fmt.clear();
    track_file.clear();
    track_fmt.clear();
}

}  // namespace core
