// The calibrated maps of the current map's folder that cover the view, nearest first, and the
// cache of up to four loaded map pictures.
#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <string>

namespace map {

// Rebuilds karte / karte_anz from the "*.cal" files beside cal_file that have a picture
// (".bmp", then ".jpg", then ".gif"), each read and fitted; with overlap_only only the maps
// whose box overlaps the view, ordered by the distance of their centre from view_mid (equal
// distances keep the folder's order, names compared without regard to case). A map whose
// calibration file cannot be used or whose two points coincide is left out.
void map_find(bool overlap_only);

// The picture beside a calibration file: its name with .bmp, .jpg or .gif, the first found in
// that order (names compared without regard to case); empty when there is none.
std::string map_picture_of(const std::string& cal_path);

// A loaded map picture. `image` may be a scaled read; `full` is the picture's size in pixels,
// which all pixel coordinates of the map refer to.
struct PicSlot {
    std::string path;
    long long used = 0;   // order of the last use (larger = more recent)
    QImage image;
    QSize full;
    std::string stamp;   // the file's size, times and inode when read: a changed file is read anew
};
inline std::array<PicSlot, 4> pic_slot;
inline int pic_slot_top = 0;   // highest slot in use; -1 after unloading
inline long long pic_slot_clock = 0;

// Loads the picture into a slot and returns its index: slots 0..3 when "Beste Karte aus diesem
// Ordner" and "4 auf einmal" are both ticked, else slot 0; a slot that already holds the path
// (at least as fine as `want`, its file not changed in size or time since) is reused, else the
// first free or the least recently used one is filled. `want`, when valid, is the largest size
// in pixels the picture will be shown at: a bigger picture is read scaled down to cover it. An
// empty path unloads slots 1..3 and returns 0. A picture that cannot be read, or that is cut
// short (picture_whole), throws for the caller's handler; the slots stay as they were.
int map_load_picture(const std::string& path, QSize want = QSize());

void pic_slots_reset();

// Whether the file is there and holds a picture the readers take of a kind whose damage is judged
// (BMP, GIF, JPEG or PNG, known from its bytes; a GIF decodable as picture_read needs it); nothing
// is decoded beyond the headers.
bool picture_opens(const std::string& path);

// Whether the picture file holds all the data its own header announces, and no header field
// disagrees with the data it describes: a BMP (headers of 12, 40, 52, 56, 108 or 124 bytes ending
// before the data offset, rows bottom-up or top-down) every row of its pixels and not a row more,
// or its run-length codes up to their end (a line may run on over its row's padding), every pixel
// naming a colour of its table (a table that would run into the data is the part before it; a
// header longer than 40 bytes must have room for the whole table), sound bit-field masks; a GIF
// whose first picture (the one the reader shows) lies on its logical screen or, at its top left
// corner, is larger than the screen (drawn at its own size), LZW codes for exactly its pixels
// up to the end code, with or without the blocks' end and the trailer after them (a first picture
// of no pixels, or with a code size outside 1 to 11, is unreadable); a JPEG its segments and scans
// up to its end marker, wherever the file ends after it, every scan its frame needs (with or
// without the end marker); a PNG as its reader judges it (checksums); a file of any other kind
// is refused; a Huffman-coded JPEG every restart interval of every scan exactly its
// blocks, in order, with nothing after their padding, then a decoding at a small size without any
// warning of its data; an arithmetic-coded one must leave zero bytes put after it over, as its
// decoder takes zeros for data missing without a word. The readers decode a file cut short
// without a word (the rows missing stay blank or grey), so a picture that fails this did not load. A file the
// check cannot judge (a BMP header without width or height) counts as whole (the reader judges
// it). Judgements are kept for files of
// unchanged size and time.
bool picture_whole(const std::string& path);

}   // namespace map
