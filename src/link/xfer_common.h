// The pieces of the one transfer pattern that the waypoint, route and track jobs share.
#pragma once

#include "link/link.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace rlink::xfer {

// Id of a reply frame (its second byte), -1 for a reply too short to have one.
int reply_id(const std::string& r);

// Start of every transfer job: the job window cleared with text 2658, the receiver identified.
// Returns the product description; "" after showing text 1110 in the progress window.
std::string job_start();

// The result line and the second result line of the progress window.
void result(const std::string& text);
void result2(const std::string& text);
// The job window's progress line.
void progress(const std::string& text);

// How a download ended.
struct LoopEnd {
    bool broken = false;   // the receiver fell silent
    bool extra = false;    // it sent more records than it announced
};

// Tells a packet the receiver sent again from a new one, and when the receiver waits for it to be
// acknowledged once more. A packet byte-identical to the one taken last, arriving in place of the
// next one, is a repeat: it is never stored and uses no slot. The receiver sends it again
// - when the ACK for it reached the receiver garbled or not at all (a garbled ACK may even bring
//   it twice, when the damage cuts the frame in two): the receiver then waits for an ACK;
// - for a NAK of the program (after a bad frame or a time-out) or on its own time-out, while its
//   answer to the ACK may already be on the way.
// An ACK for a copy that was not waited for makes the receiver skip ahead by one packet, and the
// next NAK then brings the packet after the damaged one in its place: the damaged one is lost. So
// after a repeat the program listens without sending. Either the next packet comes, or the line
// falls silent and the link's NAK asks the receiver for its last packet: a copy that answers this
// NAK shows that the receiver still waits for the ACK, and only that copy is acknowledged again.
// The listening lasts the link's wait from the first copy; further copies in that time do not
// lengthen it (a receiver that resends on its own short timer never lets the line fall silent).
class RepeatGuard {
public:
    enum class Act { Take, AckAgain, Listen };
    // `records`: the Records packet that began the download (a copy of it is a repeat as well).
    explicit RepeatGuard(std::string records) : last_(std::move(records)) {}
    // Before each exchange (send or listen).
    void exchange() { quiet_before_ = gar_quiet_naks; }
    // What to do with the reply `r` of the exchange: take a new packet (it becomes the last one),
    // acknowledge a repeat again, or listen for what follows.
    Act check(const std::string& r);
    // True for a copy of the packet taken last.
    bool is_copy(const std::string& r) const { return r == last_; }
    // The rest of the listening after a copy (seconds); the link's whole wait when there is none.
    double listen_left() const;

private:
    std::string last_;
    long quiet_before_ = 0;
    double listen_until_ = 0;   // the end of the listening (0: not listening)
};

// The download loop: acknowledges each packet (which asks for the next), stores the replies in
// `list` (sized to `announced` by the caller) and returns the number stored; a repeated packet is
// never stored (RepeatGuard). `records` is the Records packet that began the download. `awaited`
// is the packet id to wait for (-1 any); with `cancel_cmd` >= 0 the cancel flag sends Xfer_Cmplt
// with that command first.
int download_loop(std::vector<std::string>& list, int announced, int awaited, int cancel_cmd, LoopEnd& end,
                  const std::string& records);

// The first steps of a download: the command `cmd`, the count from the Records reply shown with
// `count_text` (product description, count), and the download loop into `list`. Returns false
// when there was nothing to receive (the Records packet acknowledged, text 2670 shown).
bool download(int cmd, int count_text, const std::string& prod, std::vector<std::string>& list, int awaited,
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
bool prx_type_refused(int dtype);
bool type_refused(int dtype, std::initializer_list<int> known);

// Number text with a blank in front of a number that is not negative.
std::string num(long v);

// The critical OK/Cancel question of a count over the receiver's memory; true for OK.
bool over_limit_ok(int text, long count);

}   // namespace rlink::xfer
