// The pieces of the one transfer pattern that the waypoint, route and track jobs share.
// A received record whose position is no place (geo::pos_possible) was damaged on the way (the
// 8-bit sum of a frame misses some damage): each job checks what it decodes and never stores it.
#pragma once

#include "core/pos.h"
#include "core/count_text.h"
#include "geo/possible.h"
#include "link/link.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace rlink::xfer {

// Id of a reply frame (its second byte), -1 for a reply too short to have one.
int reply_id(const std::string& r);

// The identification every transfer job runs before it sends anything else. Returns the product
// description (empty for a unit without a name); nothing when nothing may be sent, with the reason in the result line: no receiver
// (text 1110), its protocol array lost (9112), or no link or command protocol the program speaks
// (1550, also shown in a box by the identification).
std::optional<std::string> identify();

// Start of every transfer job: the job window cleared with text 2658, the receiver identified
// (identify).
std::optional<std::string> job_start();

// The result line and the second result line of the progress window.
void result(const std::string& text);
void result2(const std::string& text);
// The job window's progress line.
void progress(const std::string& text);
// The progress line of a transfer, `text` with the receiver's name `unit` (its blanks at the end
// left out) and the record count: the name gives way when the line is too narrow for the whole.
void progress_unit(int text, const std::string& unit, long count);

// How a download ended.
struct LoopEnd {
    bool broken = false;   // the receiver fell silent
    // it fell silent only after every record it announced came: its Xfer_Cmplt is all that is
    // missing (broken is set as well)
    bool end_lost = false;
    bool extra = false;   // it sent more records than it announced
    bool doubt = false;   // copies could not be told from records (drop_copies)
};

// A packet the receiver sent again and a true record equal to the one before look alike on the
// line: the receiver sends its last packet again when the program's ACK reached it garbled or not
// at all, and a track standing still logs equal points one after the other. So a download
// acknowledges every packet and keeps every record, and the counts alone decide which repeats
// are copies: with as many records as the Records packet announced, none; with more, as many as
// came too many when that is every repeat, or when all repeats stand in one run of equal records
// (where it does not matter which of them go). Any other case (several runs could hold the
// copies, or fewer records than announced) keeps no repeat at all and does not count as complete.
struct Dedup {
    std::vector<std::string> kept;
    bool exact = true;   // the records kept are those the receiver announced, each once
    int dropped = 0;
};
// `got`: the records in the order received; `announced`: the count of the Records packet;
// `doubtful`: repeats known to be copies whose ACK the receiver may have taken for its next packet
// (a copy that came after the ACK of its original in an exchange with a NAK, a damaged frame
// overtaken before its NAK): with fewer too many than that, nothing is exact.
Dedup drop_copies(const std::vector<std::string>& got, int announced, int doubtful = 0);

// What a download keeps of the records `got` (in the order received) of `announced`, with
// `doubtful` copies (drop_copies), and how it ended: `end.broken` as the loop found it; sets
// `end.end_lost` and `end.doubt`.
Dedup download_kept(const std::vector<std::string>& got, int announced, int doubtful, LoopEnd& end);

// The download loop: acknowledges each packet (which asks for the next), keeps the records and
// drops the copies by drop_copies (one that broke off keeps no repeat); stores them in `list` (sized to `announced` by the caller) and
// returns the number stored. `awaited` is the packet id to wait for (-1 any; a copy of the
// Records packet is acknowledged and never stored); with `cancel_cmd` >= 0 the cancel flag sends
// Xfer_Cmplt with that command first. `on_reply`, when given, sees every reply with the number of
// records kept before it.
int download_loop(std::vector<std::string>& list, int announced, int awaited, int cancel_cmd, LoopEnd& end,
                  const std::function<void(int, const std::string&)>& on_reply = {});

// The answer to a Records packet that announced nothing: its ACK, and the ACK of the Xfer_Cmplt
// that ends the empty transfer. `awaited` and `question` as for gar_send.
void records_none(int awaited, bool question);

// Ends a download the program asked for only to learn its count, or cannot take (`records`, the
// Records reply to the command `cmd`): Xfer_Cmplt with the command tells the receiver to stop, the
// ACK of its Records packet then draws its Xfer_Cmplt from some receivers (acknowledged) and
// nothing from others (the wait for it is brief). A plain ACK alone would start the transfer; no
// answer at all would leave the receiver sending its Records packet again. Nothing happens for a
// reply that is no Records packet.
void records_refuse(int cmd, const std::string& records);

// The end of an upload that began (its Records packet went out), however it stopped: all sent,
// broken off, cancelled, or its Records packet without an ACK. Xfer_Cmplt with the upload's
// command closes the transfer on the receiver (which keeps it open until then, and some store
// what they took only then). `question` as for gar_send (the question says that the unit may hold
// the records already, text 9118). An end without ACK goes out again until the unit acknowledges
// one, within `end_wait`. True when the receiver acknowledged an end: only then is the upload
// known to be over, and its count may be asked; false leaves open whether it holds the records.
constexpr double end_wait = 20.0;   // the job's wait for an upload's end, in seconds
bool upload_end(int cmd, bool question);

// The result of an upload whose every record the receiver acknowledged, `acked` of `count`, but
// not its end: it may not hold them.
std::string upload_end_unconfirmed(int acked, int count);

// The result of an upload that broke off with `acked` of `count` records confirmed: the unit may
// hold the first `acked` (its end keeps what it took), one more when the last record sent got no
// ACK (`pending`: only the ACK may have been lost), so that the user knows what to delete there
// before sending again.
std::string upload_short(int acked, int count, bool pending);

// The first steps of a download: the command `cmd`, the count from the Records reply shown with
// the form of `count_texts` for that count (product description, count), and the download loop into `list`. Returns false
// when there was nothing to receive (the Records packet acknowledged, text 2670 shown).
bool download(int cmd, const core::count_forms& count_texts, const std::string& prod, std::vector<std::string>& list, int awaited,
              int& announced, int& stored, LoopEnd& end);

// The diagnosis file `name` (in the current folder): product data, protocol array, each stored
// packet, `extra` packets marked "P", and the closing line.
void diag_write(const std::string& name, const std::vector<std::string>& packets, int n,
                const std::vector<std::string>& extra, int n_extra, const std::string& end_line);

// A protocol number the job does not handle: the critical box of text 2720, and true.
bool protocol_refused(int number, std::initializer_list<int> handled);
// A data type the program has no layout for (0, none named, takes the basic layout): the same
// box, and true. Checked before anything is sent or stored.
bool wpt_type_refused(int dtype);
// Proximity records come in a proximity type or in the receiver's waypoint type when that one
// carries a distance (the older units).
bool prx_type_refused(int dtype);
bool type_refused(int dtype, std::initializer_list<int> known);

// Received records that their data type does not fit (too short for it, or a text that runs past
// the record's end; see record_whole): they are left out and told.
struct ShortRecords {
    int n = 0, dtype = 0;   // how many, and the data type of the first
    void add(int type)
    {
        if (n++ == 0) dtype = type;
    }
    // A blank and the text that tells them, or "" when there are none.
    std::string note() const;
};

// Number text with a blank in front of a number that is not negative.
std::string num(long v);

// The critical OK/Cancel question of a count over the receiver's memory; true for OK.
bool over_limit_ok(int text, long count);

}   // namespace rlink::xfer
