// Frames of the receiver's serial link: DLE, packet id, data size, data, checksum, DLE, ETX, with
// every 0x10 from the id through the checksum doubled on the wire. Plain byte work, no I/O.
#pragma once

#include <string>
#include <string_view>

namespace rlink {

constexpr unsigned char DLE = 0x10;
constexpr unsigned char ETX = 0x03;
constexpr int pid_ack = 6;
constexpr int pid_nak = 21;

// The checksum byte of id, size and data: they add up to 0 modulo 256 with it.
unsigned char frame_checksum(std::string_view id_size_data);
// The stuffed wire frame of one packet (data of at most 255 bytes).
std::string frame_build(int id, std::string_view data);

enum class Cut { None, Good, Bad };
struct CutResult {
    Cut kind = Cut::None;
    std::string packet;   // Good: DLE id size data checksum DLE ETX, stuffing removed
};

// Takes the first frame off the head of `buf`.
// Bytes before the first DLE are dropped. From there the frame runs to the first DLE ETX that is
// not the second half of a doubled DLE; what follows stays in `buf` for the next call. A DLE
// followed by anything but DLE or ETX ends a broken frame just before it (it is taken as the
// start of the next frame), and so does a frame that grows beyond any valid length.
// With drop_ack, complete ACK frames at the head are removed unexamined first.
// A complete frame is Good when its content between DLE and DLE ETX is exactly as long as its
// size byte says and its checksum agrees, else Bad. Returns None, leaving the frame's bytes in `buf`, while no frame
// end has arrived.
CutResult frame_cut(std::string& buf, bool drop_ack);

// True when frame_cut would take something off `buf` (a frame end is there).
bool frame_pending(std::string_view buf);

// The most unstuffed bytes a frame may hold before it counts as broken.
constexpr size_t frame_max_unstuffed = 512;

}   // namespace rlink
