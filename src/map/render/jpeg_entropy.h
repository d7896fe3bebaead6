// The coded data of a Huffman-coded JPEG walked code by code, without making pixels: whether
// every scan holds exactly the blocks its frame needs, nothing more and nothing less.
#pragma once

#include <QByteArray>

#include <utility>
#include <vector>

namespace map {

enum class JpegJudged { whole, cut, unknown };

// Judges a JPEG stream (its start marker, then its segments and scans, application segments and
// comments left out; the end marker may be missing) whose frame is sequential or progressive and
// Huffman-coded. Every restart interval of every scan must decode exactly its MCUs with codes of
// its tables in force (no code that is none, no coefficient beyond its block or its band, no
// end-of-band run past the interval), end in the one-bits that pad its last byte, and be ended by
// the restart marker of its number (interval k by RST k mod 8), the last one of a scan by a marker
// that is no restart marker; a progressive scan must follow the one before it for each coefficient
// (first its first scan, then each refinement by one bit), and every coefficient of every
// component must have come in some scan (a sequential frame: every component in exactly one scan).
// Whole bytes between an interval's padding and its marker are stray bytes (some writers pad the
// data to a word of up to 64 bits) when they are fewer than 8, none of them is 0xFF and the coded
// stream from the start of the interval before,
// through the marker between them, to this interval's marker holds no run of 16 bytes or more
// followed at once by itself: a run of the stream doubled (wherever it starts, on a marker too)
// can leave just such bytes over, the interval's MCUs decoded from the wrong bits. Eight bytes or
// more are coded data of blocks the headers do not ask for (a frame said smaller, a larger
// sampling factor, a table swapped, a progressive band said to start later). For a whole
// stream `stray` (when given) gets where they lie, [from, to) in `s`, in order; the stream without
// them is the one to decode. Tables 0 and 1 used but never given are the standard ones, as the
// decoder takes them. `unknown` for a stream the walk does not know (another kind of frame, no
// frame height, table 2 or 3 used but never given, a picture too large to follow).
JpegJudged jpeg_entropy_judge(const QByteArray& s, std::vector<std::pair<qsizetype, qsizetype>>* stray = nullptr);

}   // namespace map
