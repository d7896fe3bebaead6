// The calibration file of a scanned map, as bytes: the text form headed "Roamkit cal" (read and
// written, version 201) and the older binary form headed "Roamkit mapcal" (read only). The
// decoder is pure: it never touches the program's state. Each line of the text form is checked
// for what it holds (its number of fields, each number a number, nothing after the edges line),
// and values that the fit and the drawing cannot use are refused (a picture without area, a
// stretch of -100 % or less, a latitude beyond the poles, numbers that are not finite).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace map {

inline constexpr int cal_version = 201;   // the newest version read; the one written
// fault_error of a text file that goes on after its last line (the edges)
inline constexpr int cal_fault_extra_line = -1;

enum class CalStatus {
    Ok,
    NotCal,    // neither header
    TooNew,    // version above cal_version
    Damaged,   // a short file, a number beyond its range or an unusable value
};

struct CalPoint {
    double px = 0, py = 0;      // pixels, y upward from the bottom-left corner
    int32_t lat = 0, lon = 0;   // semicircles
    std::string wp_name = std::string(6, ' ');
};

struct CalFile {
    CalStatus status = CalStatus::Damaged;
    bool binary = false;
    std::string title;   // Windows-1252; may be empty
    int32_t pic_w = 0, pic_h = 0;
    std::array<CalPoint, 2> pts;
    float stretch = 0;   // percent; the binary form has none (0)
    int16_t dpi = 0;
    std::array<double, 4> edge{};   // right, bottom, left, top; 0 when missing
    // Damaged: the run-time error number of a failed read (0 for an unusable value or a line of
    // the wrong layout, cal_fault_extra_line for a line after the last one) and where:
    // the line (text form, from 1) or the byte offset (binary form).
    int fault_error = 0;
    long fault_at = 0;
};

CalFile cal_decode(std::string_view bytes);
// The text form of version 201 (lines ending CR LF); the status, form and fault are ignored.
// The title is written on its one line (cal_title_line).
std::string cal_encode(const CalFile& f);
// A title on one line: each line break (CR LF, CR or LF) becomes one blank. A break inside the
// title would end the title line early and shift every later line of the file.
std::string cal_title_line(std::string_view title);

}   // namespace map
