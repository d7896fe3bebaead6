// The pieces of the one transfer pattern that the waypoint, route and track jobs share.
#pragma once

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

// The download loop: acknowledges each packet (which asks for the next), stores the replies in
// `list` (sized to `announced` by the caller) and returns the number stored. `awaited` is the
// packet id to wait for (-1 any); with `cancel_cmd` >= 0 the cancel flag sends Xfer_Cmplt with
// that command first. `broken` tells whether the receiver fell silent.
int download_loop(std::vector<std::string>& list, int announced, int awaited, int cancel_cmd, bool& broken);

// The first steps of a download: the command `cmd`, the count from the Records reply shown with
// `count_text` (product description, count), and the download loop into `list`. Returns false
// when there was nothing to receive (the Records packet acknowledged, text 2670 shown).
bool download(int cmd, int count_text, const std::string& prod, std::vector<std::string>& list, int awaited,
              int& announced, int& stored, bool& broken);

// The diagnosis file `name` (in the current folder): product data, protocol array, each stored
// packet, `extra` packets marked "P", and the closing line.
void diag_write(const std::string& name, const std::vector<std::string>& packets, int n,
                const std::vector<std::string>& extra, int n_extra, const std::string& end_line);

// A protocol number the job does not handle: the critical box of text 2720, and true.
bool protocol_refused(int number, std::initializer_list<int> handled);

// Number text with a blank in front of a number that is not negative.
std::string num(long v);

// The critical OK/Cancel question of a count over the receiver's memory; true for OK.
bool over_limit_ok(int text, long count);

}  // namespace rlink::xfer
