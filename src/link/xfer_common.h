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

// Tells a packet the receiver sent twice from a new one. When the program's NAK after a time-out
// crosses the receiver's own resend, the receiver answers both, and the packet just acknowledged
// comes again: after a NAK, a packet equal to the last one taken is a repeat.
class RepeatGuard {
public:
    // Before each exchange.
    void exchange() { naks_before_ = gar_naks; }
    // True for a repeat; otherwise takes `r` as the last packet.
    bool repeat(const std::string& r);

private:
    std::string last_;
    long naks_last_ = 0, naks_before_ = 0;
};

// The download loop: acknowledges each packet (which asks for the next), stores the replies in
// `list` (sized to `announced` by the caller) and returns the number stored; a repeated packet
// is acknowledged and not stored. `awaited` is the packet id to wait for (-1 any); with
// `cancel_cmd` >= 0 the cancel flag sends Xfer_Cmplt with that command first.
int download_loop(std::vector<std::string>& list, int announced, int awaited, int cancel_cmd, LoopEnd& end);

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
