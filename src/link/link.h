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
    Pid_Ext_Product_Data = 248,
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
inline long gar_resends = 0;        // frames sent again because the receiver refused them
inline long gar_naks = 0;           // NAK frames the program wrote (for a damaged frame or after silence)
inline long gar_passed = 0;         // packets acknowledged and passed over (no step waits for them)
inline long gar_thrice = 0;         // frames the program sent three times or more in one exchange
inline long gar_unanswered = 0;     // damaged frames of the receiver a good frame overtook before their NAK
inline long gar_damaged = 0;        // damaged frames (or pieces) of the receiver, a frame begun and not ended too

// The time gar_send waits for a reply (seconds), and how often one call asks for the reply again
// (NAK after a time-out) or sends its packet again (after the receiver's NAK).
constexpr double gar_wait = 1.0;
constexpr int gar_retries = 3;
// The first wait for the ACK of a record that shares its id with the packet before (track points,
// waypoints, proximity waypoints): the unit's answer to a NAK after silence would be an ACK naming that id
// whether or not the packet came (its last answer again), so such a NAK settles nothing, while an
// ACK that comes within this wait can answer nothing but the packet (a unit that takes its time).
constexpr double gar_late_wait = 5.0;

// The port's speed: 10 bits a byte (start, 8 data, stop) at 9600 baud.
constexpr double gar_byte_time = 10.0 / 9600.0;
// The time `bytes` take on the line, plus a margin for the receiver's answer to start: the
// windows that wait for more answers to one exchange (a second NAK for a frame the receiver saw
// as two, a copy the receiver sends for a garbled ACK) run this long.
constexpr double gar_line_time(size_t bytes) { return double(bytes) * gar_byte_time + 0.05; }
// The unstuffed length of an ACK or NAK frame (a word of data).
constexpr size_t gar_answer_bytes = 8;

// The main window's serial control (one instance, created on first use, its receive event wired
// to garmin_OnComm).
platform::Comm& garmin();
// Closes the serial port when it is open (the job runner after every receiver job).
void gar_port_close();

// Sends one packet and returns the reply (DLE id size data checksum DLE ETX) or "".
// A NAK of the receiver sends the frame in flight (the packet, or the NAK that asked for the
// receiver's answer) again, once for the NAKs that come together, up to gar_retries times; a NAK
// or an ACK that names the packet of the exchange before is passed over, as is an awaited ACK that
// names another packet than this one, and, while an ACK is awaited, an ACK or NAK read before the
// packet went out (a second copy of the answer to the packet before).
// `data` is a byte string of at most 255 bytes, or (second form) a command word that passes the
// A011 map first and goes out as two bytes. `awaited` is the L001 id of the awaited packet, 6 for
// an ACK, -1 for any packet. `question` lets a time-out ask text 1530 and makes a given-up exchange
// end with the abort frame.
std::string gar_send(int pid, const std::string& data, int awaited, bool question);
std::string gar_send(int pid, int data, int awaited, bool question);
// As the command-word form with the question, which shows text `question_text` in place of 1530
// (a question that says what the answer No leaves open).
std::string gar_send(int pid, int data, int awaited, bool question, int question_text);
// Sends a command-word packet and waits gar_wait for the reply, once: no NAK asks for the answer
// after silence and no question is asked (a packet that the receiver answers anew each time it
// comes, sent again by the caller rather than asked for with a NAK that a receiver may ignore).
std::string gar_send_once(int pid, int data, int awaited);
// Sends a request that is harmless to repeat (the product request, a download command: the
// receiver answers the new one as it would have the first) and waits gar_wait for its reply; a
// wait without it sends the request again, up to gar_retries times (a request lost in a glitch of
// the line is sent anew rather than asked for with a NAK, which an idle receiver ignores).
// Returns the reply or "" when none came at all (or the port failed).
std::string gar_request(int pid, const std::string& data, int awaited);
std::string gar_request(int pid, int data, int awaited);
// Keeps gar_send(pid, "", ...) with a string literal away from the command-word form.
inline std::string gar_send(int pid, const char* data, int awaited, bool question)
{
    return gar_send(pid, std::string(data ? data : ""), awaited, question);
}

// Acknowledges a received packet (as gar_send returned it) that no further packet answers (the
// product data, the protocol array, date and time, a position, Xfer_Cmplt): a receiver waits for
// the ACK of every packet it sends and sends it again until the ACK comes. The ACK goes out again
// when the receiver refuses it or sends the packet again (the ACK reached it garbled) within the
// time the line needs for that, up to gar_retries times. Without `answer_copies` the ACK goes out
// once and nothing is awaited (the position and the time: the next request follows at once and
// ends the receiver's wait as well).
void gar_ack(const std::string& packet, bool answer_copies = true);

// Sends a packet that the receiver answers with the packet `awaited` (its L002 id, unmapped) only
// in some states, and nothing otherwise (an ACK into a receiver that ended its transfer): waits
// gar_brief_wait at most, asks nothing again after silence; returns the packet or "".
constexpr double gar_brief_wait = 0.25;
std::string gar_send_brief(int pid, const std::string& data, int awaited);

// Waits `seconds` without sending and takes copies of `packet` (and ACKs and NAKs) off the line as
// they come; returns the number of copies. A receiver sends a new packet only after an ACK, so what
// comes before the next ACK is its last packet again (for a frame of the program it found
// damaged, or on its own time-out): acknowledged once, it goes on with the next. The first other
// frame stays for the next exchange.
int gar_swallow(const std::string& packet, double seconds);

// Waits, as gar_send does after sending, for the next packet without sending anything first (a
// packet that came before the program answered the last one: the receiver went on without it).
std::string gar_listen(int awaited, bool question);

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
