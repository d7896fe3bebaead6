// The packet link: the one road between the program and the receiver. gar_send frames a packet,
// writes it to the serial control and waits (yielding to the event queue) for the reply, with the
// time-out of 1.0 s, the retry question, NAK retries and the abort frame; garmin_OnComm, the
// receive event, cuts frames and leaves the last good packet in the one receive slot gar_rx.
// Callers use the packet ids of L001 and the commands of A010; the link translates them to L002
// and A011 when the receiver's capability table says so.
//
// The subsystem's namespace is `rlink` (receiver link): a namespace named `link` cannot coexist
// with the C library's link() that every Qt header brings in.
#pragma once

#include "link/seams.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform {
class Comm;
}

namespace rlink {

// ---- packet ids (L001) and commands (A010) ---------------------------------------------------
enum : int {
    Pid_Ack_Byte = 6,
    Pid_Command_Data = 10,
    Pid_Xfer_Cmplt = 12,
    Pid_Date_Time_Data = 14,
    Pid_Position_Data = 17,
    Pid_Prx_Wpt_Data = 19,
    Pid_Nak_Byte = 21,
    Pid_Records = 27,
    Pid_Rte_Hdr = 29,
    Pid_Rte_Wpt_Data = 30,
    Pid_Trk_Data = 34,
    Pid_Wpt_Data = 35,
    Pid_Rte_Link_Data = 98,
    Pid_Trk_Hdr = 99,
    Pid_Protocol_Array = 253,
    Pid_Product_Rqst = 254,
    Pid_Product_Data = 255,
};
enum : int {
    Cmnd_Abort_Transfer = 0,
    Cmnd_Transfer_Posn = 2,
    Cmnd_Transfer_Prx = 3,
    Cmnd_Transfer_Rte = 4,
    Cmnd_Transfer_Time = 5,
    Cmnd_Transfer_Trk = 6,
    Cmnd_Transfer_Wpt = 7,
    Cmnd_Turn_Off_Pwr = 8,
};

// ---- the receiver capability table (filled by the identification) ---------------------------
// 6 columns x 4 rows; element (column c, row r). Column 0: link protocol, array flag, product id,
// version; columns 1..5: command, waypoint, route, track and proximity protocols with their data
// types in rows 1..3.
struct GarProt {
    std::array<int16_t, 24> v{};
    int16_t& operator()(int c, int r) { return v.at(size_t(c + 6 * r)); }
    int16_t operator()(int c, int r) const { return v.at(size_t(c + 6 * r)); }
    void clear() { v.fill(0); }
};
inline GarProt gar_prot;

// ---- link state ---------------------------------------------------------------------------------
inline std::string gar_rx;          // last good packet (stuffing removed); read only by gar_send
inline bool gar_no_ack = false;     // a reply other than ACK is awaited: ACK frames are dropped
inline bool gar_retry = false;      // the user agreed to retries (text 1530); kept for the whole run
inline std::string rx_buf;          // received bytes not yet cut into a packet
inline std::string gar_last_fail;   // the last run-time failure text gar_send showed
inline long gar_naks = 0;           // NAKs the link has sent (a download tells a resend by it)
inline long gar_quiet_naks = 0;     // of these, the NAKs after a silent wait (none for a bad frame)

// The time gar_send waits for a reply (seconds), and how often one call asks for the reply again
// (NAK after a time-out) or sends its packet again (after the receiver's NAK).
constexpr double gar_wait = 1.0;
constexpr int gar_retries = 3;

// The main window's serial control (one instance, created on first use, its receive event wired
// to garmin_OnComm).
platform::Comm& garmin();
// Closes the serial port when it is open (the job runner after every receiver job).
void gar_port_close();

// Sends one packet and returns the reply (DLE id size data checksum DLE ETX) or "".
// `data` is a byte string of at most 255 bytes, or (second form) a command word that passes the
// A011 map first and goes out as two bytes. `awaited` is the L001 id of the awaited packet, 6 for
// an ACK, -1 for any packet. `question` lets a time-out ask text 1530 and makes a given-up exchange
// end with the abort frame.
std::string gar_send(int pid, const std::string& data, int awaited, bool question);
std::string gar_send(int pid, int data, int awaited, bool question);
// Keeps gar_send(pid, "", ...) with a string literal away from the command-word form.
inline std::string gar_send(int pid, const char* data, int awaited, bool question)
{
    return gar_send(pid, std::string(data ? data : ""), awaited, question);
}

// Waits, as gar_send does after sending, for the next packet without sending anything first.
// When the line stays silent for the wait, a NAK asks the receiver for its last packet (without
// the retry question: a download waits for this silence); after that the wait goes on as
// gar_send's does, with the question, NAK retries and the abort frame.
// `wait`: the time before that NAK (seconds).
std::string gar_listen(int awaited, bool question, double wait = gar_wait);
// A download's ACK of the packet with id `id` (as data) and the wait for the next packet, with the
// retry question. Unlike gar_send it does not send the ACK again when the receiver answers with a
// NAK: the receiver may have refused a NAK of the program, and a second ACK would make it skip a
// packet. The wait then runs out, and the NAK after it brings the receiver's last packet.
std::string gar_ack(int id, int awaited);

// The receive event of the serial control.
void garmin_OnComm();

// "10 15 02" -> the bytes 0x10 0x15 0x02.
std::string hex_to_bin(const std::string& hex);
// The packet id under L002 (when the link protocol is 2) and the command under A011 (when the
// command protocol is 11).
int pid_l002(int pid);
int cmd_a011(int cmd);

inline const char* const nak_frame_hex = "10 15 02 22 00 C7 10 03";
inline const char* const abort_frame_hex = "10 0C 02 07 00 EB 10 03";

// Back to the start: table cleared, slot and buffer emptied, no retries agreed, port closed.
void link_reset();

// Hands the link's jobs and its port closing to the job runner (at start-up).
void link_install();

}   // namespace rlink
