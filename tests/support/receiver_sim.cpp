/*
 * Simulates a receiver at the far end of a pseudo-terminal. A thread polls the master side, cuts
 * the host's bytes into frames and answers them as the receiver's link and command protocols
 * would, writing its own frames back at scheduled times. m_ guards all state shared with the test
 * thread. Answers collect in batch_, flush_batch moves them into out_, a time-ordered queue the
 * thread writes out, and host bytes can be paced through in_q_. Attached to a FakeClock, the
 * simulator acts as a peer: it takes time from fake_now_ and reports settled and next_due so waits
 * can jump ahead. The set_ and fault hooks inject noise, refusals, silences and broken frames at
 * chosen packets.
 */
#include "support/receiver_sim.h"

#include "support/garmin_records.h"

#include "platform/comm.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace test {

namespace {

constexpr char DLE = 0x10, ETX = 0x03;
constexpr int ACK = 6, NAK = 21;

// L001 ids of the packets this receiver knows.
enum {
    Cmd = 10,
    Xfer = 12,
    DateTime = 14,
    Posn = 17,
    Prx = 19,
    Records = 27,
    RteHdr = 29,
    RteWpt = 30,
    Trk = 34,
    Wpt = 35,
    RteLink = 98,
    TrkHdr = 99,
    ExtProductData = 248,
    ProtoArray = 253,
    ProductRqst = 254,
    ProductData = 255
};

// The first two bytes little-endian, a lone byte as it is, and -1 for empty data; -1 matches no
// command, so handle treats it as an unknown command.
int word(const std::string& d)
{
    return d.size() >= 2   ? (static_cast<unsigned char>(d[0]) | (static_cast<unsigned char>(d[1]) << 8))
           : d.size() == 1 ? static_cast<unsigned char>(d[0])
                           : -1;
}

}   // namespace

// Raw mode keeps the terminal layer from translating or echoing frame bytes. The master is
// non-blocking so a full line cannot stall the thread in write, and the wake pipe lets other
// threads cut short its poll. The thread starts last, once every descriptor is ready.
ReceiverSim::ReceiverSim()
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B9600);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    path_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    thread_ = std::thread([this] { run(); });
}

// Leaving the clock first stops it from calling into a simulator being taken apart; hang_up joins
// the thread before the slave and pipe descriptors close.
ReceiverSim::~ReceiverSim()
{
    if (clock_) clock_->remove_peer(this);
    hang_up();
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
    for (int& fd : wake_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void ReceiverSim::wake()
{
    if (wake_[1] < 0) return;
    const ssize_t n = ::write(wake_[1], "w", 1);   // a full pipe wakes it as well
    (void)n;
}

// Closing the master side hangs up the line. The simulator's own slave descriptor stays open
// until it is destroyed: it keeps the terminal's number taken, so that a program opening the
// path again finds a dead line and not the terminal some other test (or test program running
// beside this one) got in the meantime.
void ReceiverSim::hang_up()
{
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void ReceiverSim::map_port(int n) const
{
    platform::profile_write(platform::program_dir() / "roamkit.ini", "Main", "COM" + std::to_string(n), path_);
}

void ReceiverSim::attach(FakeClock& clock, platform::Comm& host)
{
    {
        std::lock_guard<std::mutex> l(m_);
        clock_ = &clock;
        host_ = &host;
        // The host port's counters include traffic from before attaching, and the bases remove it.
        // If the host had written 500 bytes and the simulator had read 480, written_base_ is 20,
        // so a later count of 530 written is matched once rx_count_ reaches 510.
        written_base_ = host.bytes_written() - rx_count_;
        received_base_ = host.bytes_received() - tx_count_;
        tell_host_speed();
    }
    clock.add_peer(this);
}

// The host's port learns the line's speed each way: the line's baud rate where the bytes are
// paced, no time where they pass at once.
void ReceiverSim::tell_host_speed()
{
    if (host_) host_->set_line_byte_times(pace_in_ ? byte_time : 0.0, pace_ ? byte_time : 0.0);
}

void ReceiverSim::set_baud(int baud)
{
    {
        std::lock_guard<std::mutex> l(m_);
        // Ten bit times per byte: 9600 baud gives about 1.04 ms per byte.
        byte_time = 10.0 / double(baud);
    }
    tell_host_speed();
}

// The wake makes the thread write what the new time has made due at once instead of at its next
// poll time-out.
void ReceiverSim::time_is(double t)
{
    {
        std::lock_guard<std::mutex> l(m_);
        fake_now_ = t;
    }
    wake();
}

bool ReceiverSim::settled()
{
    std::lock_guard<std::mutex> l(m_);
    // A hung-up simulator counts as settled, so a wait does not loop on a thread that has ended.
    if (stop_) return true;
    if (rx_count_ < host_->bytes_written() - written_base_) return false;   // not all taken yet
    if (!out_.empty() && out_.front().due <= fake_now_) return false;       // due, not written
    if (!in_q_.empty() && in_q_.front().due <= fake_now_) return false;     // arrived, not taken
    if (resend_due_ > 0 && resend_due_ <= fake_now_) return false;
    // Bytes still on the line matter only while the host's port is open; a closed port never takes
    // them.
    if (host_->PortOpen() && tx_count_ > host_->bytes_received() - received_base_) return false;   // on the line
    return true;
}

// FakeClock compares this before and after settling, so only a change matters and no base is
// subtracted.
long ReceiverSim::delivered() { return long(host_->bytes_received()); }

// queue_write never dates an entry before last_due_, and in_q_ is filled the same way through
// in_free_, so each front holds its queue's earliest time. Infinity means the simulator puts no
// limit on how far a wait jumps.
double ReceiverSim::next_due()
{
    std::lock_guard<std::mutex> l(m_);
    double d = std::numeric_limits<double>::infinity();
    if (!out_.empty()) d = out_.front().due;
    if (!in_q_.empty()) d = std::min(d, in_q_.front().due);
    if (resend_due_ > 0) d = std::min(d, resend_due_);
    return d;
}

double ReceiverSim::now() const
{
    // fake_now_ moves only through time_is, so on the fake clock the simulator sees the time the
    // clock last told.
    if (clock_) return fake_now_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- settings -------------------------------------------------------------------------------------

void ReceiverSim::set_product(int id, int version, const std::string& description)
{
    std::lock_guard<std::mutex> l(m_);
    product_id_ = id;
    version_ = version;
    description_ = description;
}

// Link 1 and command protocol 10 are the defaults; L001/L002 and A010/A011 entries override them,
// and a later entry wins. {"L002", "A011", "D108"} gives link 2 and commands 11.
void ReceiverSim::set_protocols(const std::vector<std::string>& entries)
{
    std::lock_guard<std::mutex> l(m_);
    protocols_ = entries;
    link_ = 1;
    cmd_ = 10;
    for (const auto& e : entries) {
        if (e.size() < 2) continue;
        int n = std::atoi(e.c_str() + 1);
        if (e[0] == 'L' && (n == 1 || n == 2)) link_ = n;
        if (e[0] == 'A' && (n == 10 || n == 11)) cmd_ = n;
    }
}

void ReceiverSim::set_protocol_array(bool send)
{
    std::lock_guard<std::mutex> l(m_);
    send_array_ = send;
}

void ReceiverSim::set_array_unasked(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    array_unasked_ = on;
}

void ReceiverSim::set_array_damaged(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    array_damaged_ = on;
}

void ReceiverSim::set_ext_product(int n)
{
    std::lock_guard<std::mutex> l(m_);
    ext_product_ = n;
}

void ReceiverSim::set_idle_nak_ignored(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    idle_nak_ignored_ = on;
}

void ReceiverSim::set_store_at_end(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    store_at_end_ = on;
}

void ReceiverSim::set_deaf_at_upload_end(int nth, double seconds)
{
    std::lock_guard<std::mutex> l(m_);
    deaf_nth_ = nth;
    deaf_for_ = seconds;
}

void ReceiverSim::set_silent_after_upload_end(int nth, double seconds)
{
    std::lock_guard<std::mutex> l(m_);
    mute_nth_ = nth;
    mute_for_ = seconds;
}

void ReceiverSim::set_waypoints(const std::vector<std::string>& data)
{
    std::lock_guard<std::mutex> l(m_);
    wpts_ = data;
}
void ReceiverSim::set_proximity(const std::vector<std::string>& data)
{
    std::lock_guard<std::mutex> l(m_);
    prox_ = data;
}
void ReceiverSim::set_routes(const std::vector<SimPacket>& p)
{
    std::lock_guard<std::mutex> l(m_);
    routes_ = p;
}
void ReceiverSim::set_track(const std::vector<SimPacket>& p)
{
    std::lock_guard<std::mutex> l(m_);
    track_ = p;
}
void ReceiverSim::set_time(const std::string& d)
{
    std::lock_guard<std::mutex> l(m_);
    time_ = d;
}
void ReceiverSim::set_position(const std::string& d) { set_positions({d}); }
void ReceiverSim::set_positions(const std::vector<std::string>& d)
{
    std::lock_guard<std::mutex> l(m_);
    positions_ = d;
    position_next_ = 0;
}
int ReceiverSim::position_requests() const
{
    std::lock_guard<std::mutex> l(m_);
    return int(position_next_);
}
std::vector<std::string> ReceiverSim::waypoints() const
{
    std::lock_guard<std::mutex> l(m_);
    return wpts_;
}
std::vector<std::string> ReceiverSim::proximity() const
{
    std::lock_guard<std::mutex> l(m_);
    return prox_;
}
std::vector<SimPacket> ReceiverSim::routes() const
{
    std::lock_guard<std::mutex> l(m_);
    return routes_;
}
std::vector<SimPacket> ReceiverSim::track() const
{
    std::lock_guard<std::mutex> l(m_);
    return track_;
}

void ReceiverSim::set_silent(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    silent_ = on;
}
void ReceiverSim::set_powered(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    powered_ = on;
}
bool ReceiverSim::powered() const
{
    std::lock_guard<std::mutex> l(m_);
    return powered_;
}
void ReceiverSim::set_pace(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    pace_ = on;
    tell_host_speed();
}
void ReceiverSim::set_pace_in(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    pace_in_ = on;
    tell_host_speed();
}
void ReceiverSim::set_deaf_at(int id, int nth, double seconds)
{
    std::lock_guard<std::mutex> l(m_);
    deaf_at_id_ = id;
    deaf_at_left_ = nth;
    deaf_at_for_ = seconds;
}
void ReceiverSim::host_fault(HostFault f, int nth, double gap)
{
    std::lock_guard<std::mutex> l(m_);
    host_rules_.push_back({f, nth, gap});
}
void ReceiverSim::set_split_damage(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    split_damage_ = on;
}
void ReceiverSim::set_noisy_identification(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    // noise_on_ starts as on, and start_download and Records set it to the opposite of
    // ident_noise_. With on, noise hits the identification exchange and is switched off once a
    // transfer begins.
    ident_noise_ = on;
    noise_on_ = on;
}
void ReceiverSim::set_ack_with_reply(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    ack_with_reply_ = on;
}
void ReceiverSim::set_answer_abort(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    answer_abort_ = on;
}
void ReceiverSim::set_resend_timeout(double seconds)
{
    std::lock_guard<std::mutex> l(m_);
    resend_timeout_ = seconds;
}
void ReceiverSim::set_resend_tries(int n)
{
    std::lock_guard<std::mutex> l(m_);
    resend_tries_ = n;
}
void ReceiverSim::set_double_nak(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    double_nak_ = on;
}
void ReceiverSim::set_answer_delay(double seconds)
{
    std::lock_guard<std::mutex> l(m_);
    answer_delay_ = seconds;
}
void ReceiverSim::set_garbled_second_nak(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    garbled_second_nak_ = on;
}
void ReceiverSim::set_line(const Noise& to_rx, const Noise& to_host, unsigned seed)
{
    std::lock_guard<std::mutex> l(m_);
    line_rx_ = to_rx;
    line_host_ = to_host;
    line_rng_rx_.seed(seed);
    // Each direction has its own generator, with the host direction's seed derived from the same
    // seed, so one seed gives two different but repeatable sequences.
    line_rng_host_.seed(seed ^ 0x9E3779B9u);
}
int ReceiverSim::resent() const
{
    std::lock_guard<std::mutex> l(m_);
    return resent_;
}
int ReceiverSim::garbled_host_acknaks() const
{
    std::lock_guard<std::mutex> l(m_);
    return garbled_host_;
}
std::vector<double> ReceiverSim::damaged_frames() const
{
    std::lock_guard<std::mutex> l(m_);
    return damaged_;
}
std::vector<double> ReceiverSim::host_nak_times() const
{
    std::lock_guard<std::mutex> l(m_);
    // Looks for a complete NAK frame naming id 34 (Trk in the enum above) in each recorded host
    // write and notes that write's time once per match; a NAK spread over two writes is not found.
    const std::string nak = rec::frame(NAK, rec::u16(34));
    std::vector<double> v;
    for (const auto& [t, bytes] : host_writes_)
        for (size_t p = bytes.find(nak); p != std::string::npos; p = bytes.find(nak, p + 1)) v.push_back(t);
    return v;
}
std::vector<SimPacket> ReceiverSim::refused_packets() const
{
    std::lock_guard<std::mutex> l(m_);
    return refused_;
}
void ReceiverSim::set_announce_delta(int delta)
{
    std::lock_guard<std::mutex> l(m_);
    announce_delta_ = delta;
}
void ReceiverSim::set_garbled_resend(bool on)
{
    std::lock_guard<std::mutex> l(m_);
    garbled_resend_ = on;
}
void ReceiverSim::lose_from_host(int id, int nth)
{
    std::lock_guard<std::mutex> l(m_);
    lose_id_ = id;
    lose_left_ = nth;
}
void ReceiverSim::silence_at_host(int id, int nth, double seconds, bool taken)
{
    std::lock_guard<std::mutex> l(m_);
    hush_id_ = id;
    hush_left_ = nth;
    hush_for_ = seconds;
    hush_taken_ = taken;
}
void ReceiverSim::refuse_once(int nth)
{
    std::lock_guard<std::mutex> l(m_);
    refuse_once_ = nth;
}
// Compares logical ids, so callers pass from_wire's result.
bool ReceiverSim::host_data_packet(int id) const { return id != ACK && id != NAK && id != Cmd && id != ProductRqst; }
void ReceiverSim::set_silent_after(int uploads)
{
    std::lock_guard<std::mutex> l(m_);
    silent_after_ = uploads;
}
void ReceiverSim::set_silent_after_download(int n)
{
    std::lock_guard<std::mutex> l(m_);
    silent_after_dl_ = n;
}
void ReceiverSim::garble_ack_of(int id, int nth)
{
    std::lock_guard<std::mutex> l(m_);
    garble_ack_id_ = id;
    garble_ack_left_ = nth;
}

void ReceiverSim::garble_acks(int nth)
{
    std::lock_guard<std::mutex> l(m_);
    garble_acks_ = nth;
    host_acks_ = 0;
}
void ReceiverSim::set_noise(double to_rx, double to_host, unsigned seed, double drop)
{
    std::lock_guard<std::mutex> l(m_);
    noise_rx_ = to_rx;
    noise_host_ = to_host;
    noise_drop_ = drop;
    noise_rng_.seed(seed);
}

// The bytes as the noisy line delivers them. Plain comparisons of the generator's 32-bit output
// keep the damage the same for a seed on every library.
std::string ReceiverSim::noisy(const std::string& bytes, double p)
{
    if (p <= 0 || !noise_on_) return bytes;
    const double scale = 4294967296.0;
    std::string out;
    for (char c : bytes) {
        if (double(noise_rng_()) >= p * scale) {
            out += c;
            continue;
        }
        // A hit byte is dropped with chance noise_drop_; otherwise it is XORed with 1 to 255, so
        // it always changes.
        if (double(noise_rng_()) < noise_drop_ * scale) continue;
        out += static_cast<char>(c ^ static_cast<char>(1 + noise_rng_() % 255));
    }
    return out;
}

bool ReceiverSim::chance(double p, std::mt19937& rng) { return p > 0 && noise_on_ && double(rng()) < p * 4294967296.0; }

// One draw per byte falls into the flip, drop or dup band. With flip 0.01, drop 0.02 and dup 0.01,
// a draw below 0.01 flips the byte, below 0.03 drops it, below 0.04 doubles it, and anything else
// passes.
std::string ReceiverSim::line(const std::string& bytes, const Noise& n, std::mt19937& rng)
{
    if (!noise_on_ || n.flip + n.drop + n.dup <= 0) return bytes;
    std::string out;
    for (char c : bytes) {
        const double u = double(rng()) / 4294967296.0;
        if (u < n.flip) {
            const char changed = static_cast<char>(c ^ static_cast<char>(1 + rng() % 255));
            // With split damage, a flipped non-DLE byte becomes a DLE, so the frame seems to break
            // off in the middle.
            out += split_damage_ && c != DLE ? DLE : changed;
        } else if (u < n.flip + n.drop) {
            continue;
        } else if (u < n.flip + n.drop + n.dup) {
            out += c;
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

void ReceiverSim::refuse_every(int nth)
{
    std::lock_guard<std::mutex> l(m_);
    refuse_every_ = nth;
    host_data_ = 0;
}

void ReceiverSim::set_split(int pieces, int gap_ms)
{
    std::lock_guard<std::mutex> l(m_);
    // A count below 1 is taken as 1, which flush_batch treats as no split.
    split_ = pieces < 1 ? 1 : pieces;
    split_gap_ms_ = gap_ms;
}

void ReceiverSim::fault(Fault f, int id, int nth, double late)
{
    std::lock_guard<std::mutex> l(m_);
    faults_.push_back({f, id, nth, late});
}

void ReceiverSim::send_raw(const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> l(m_);
        queue_write(bytes, 0);
    }
    wake();
}

void ReceiverSim::send_packet(int wire_id, const std::string& data)
{
    {
        std::lock_guard<std::mutex> l(m_);
        queue_write(rec::frame(wire_id, data), 0);
    }
    wake();
}

// ---- record ---------------------------------------------------------------------------------------

std::string ReceiverSim::received_raw() const
{
    std::lock_guard<std::mutex> l(m_);
    return rx_raw_;
}
std::vector<std::string> ReceiverSim::received_frames() const
{
    std::lock_guard<std::mutex> l(m_);
    return frames_;
}
std::vector<SimPacket> ReceiverSim::received() const
{
    std::lock_guard<std::mutex> l(m_);
    return received_;
}
std::vector<SimPacket> ReceiverSim::uploads() const
{
    std::lock_guard<std::mutex> l(m_);
    return uploads_;
}
std::string ReceiverSim::sent_raw() const
{
    std::lock_guard<std::mutex> l(m_);
    return tx_raw_;
}

bool ReceiverSim::wait_frames(size_t n) const
{
    // wait(0) settles the peers without moving the time, so the count is final when it is read.
    // The real-time branch below blocks on cv_ with no time-out until on_frame has pushed enough
    // frames.
    if (clock_) {   // on the fake clock: once the line is quiet, everything sent has come in
        clock_->wait(0);
        std::lock_guard<std::mutex> l(m_);
        return frames_.size() >= n;
    }
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return frames_.size() >= n; });
    return true;
}

void ReceiverSim::clear_record()
{
    std::lock_guard<std::mutex> l(m_);
    rx_raw_.clear();
    tx_raw_.clear();
    frames_.clear();
    received_.clear();
    uploads_.clear();
}

// ---- the line -------------------------------------------------------------------------------------

void ReceiverSim::run()
{
    char buf[4096];
    for (;;) {
        // Under the fake clock, waits advance time through time_is and wake, so a short poll only
        // bounds how late the thread notices a change.
        int timeout_ms = clock_ ? 1 : 5;
        {
            // The lock covers the queue work but not the poll, so the test thread can change
            // settings while the thread sleeps.
            std::lock_guard<std::mutex> l(m_);
            if (stop_) return;
            feed_due();
            resend_check();
            // write what is due
            double t = now();
            while (!out_.empty() && out_.front().due <= t) {
                Out& o = out_.front();
                ssize_t n = ::write(master_, o.bytes.data(), o.bytes.size());
                if (n > 0) {
                    tx_count_ += n;
                    tx_raw_ += o.bytes.substr(0, size_t(n));
                    o.bytes.erase(0, size_t(n));
                }
                // A partial write leaves the rest in the front entry for the next round.
                if (!o.bytes.empty()) break;   // the line is full: try again shortly
                out_.pop_front();
            }
            if (!out_.empty() || !in_q_.empty()) {
                double wait = std::min(out_.empty() ? 1.0 : out_.front().due - now(),
                                       in_q_.empty() ? 1.0 : in_q_.front().due - now());
                // In real time the poll sleeps until the next due byte, rounded up by 1 ms and
                // capped at 5 ms: 2.1 ms left gives int(2.1) + 1 = 3 ms.
                timeout_ms = wait <= 0 || clock_ ? 1 : std::min(5, int(wait * 1000.0) + 1);
            }
        }
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int r = ::poll(p, 2, timeout_ms);
        if (r > 0 && (p[1].revents & POLLIN)) {
            char drain[64];
            // The pipe is non-blocking, so this reads every wake byte and stops when none is left.
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (r > 0 && (p[0].revents & POLLIN)) {
            // The read happens without the lock; only the handling of the bytes takes it.
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> l(m_);
                on_bytes(std::string(buf, size_t(n)));
            }
        }
    }
}

void ReceiverSim::queue_write(const std::string& raw, double delay)
{
    // Noise on the way to the host is applied here, first noisy then line. If it drops every byte,
    // nothing is queued and last_due_ stays.
    const std::string bytes = line(noisy(raw, noise_host_), line_host_, line_rng_host_);
    if (bytes.empty()) return;
    bool damaged = bytes != raw;
    // A frame remembered as deliberately spoilt counts as damaged even when the noise left it
    // alone; each remembered frame is used once.
    for (auto it = corrupted_.begin(); it != corrupted_.end(); ++it)
        if (raw.find(*it) != std::string::npos) {
            damaged = true;
            corrupted_.erase(it);
            break;
        }
    // A write never goes before the previous write's last byte, so writes keep their order.
    double t = std::max(now(), last_due_) + delay;
    // Paced bytes get one entry each, byte_time apart: three bytes queued at 10.0 with a byte time
    // of 0.001 are due at 10.001, 10.002 and 10.003.
    if (pace_) {
        for (char c : bytes) {
            t += byte_time;
            out_.push_back({t, std::string(1, c)});
        }
    } else {
        out_.push_back({t, bytes});
    }
    last_due_ = t;
    // damaged_ notes when the last byte of a damaged write is due.
    if (damaged) damaged_.push_back(t);
}

// A frame broken on its way (see Fault): its pieces queued, the time its last byte (before a cut)
// reaches the host noted.
void ReceiverSim::queue_broken(Fault kind, const std::string& f, double late)
{
    const size_t half = f.size() / 2;
    std::string b = f;
    switch (kind) {
    // The cases remove the leading DLE, remove the DLE of the closing DLE ETX, or remove the ETX.
    // LongSize adds 40 to the byte at offset 2, the size byte of a frame whose id is not doubled.
    case Fault::LoseStart: b.erase(0, 1); break;
    case Fault::LoseEnd: b.erase(b.size() - 2, 1); break;
    case Fault::NoEtx: b.pop_back(); break;
    case Fault::LongSize: b[2] = static_cast<char>(static_cast<unsigned char>(b[2]) + 40); break;
    case Fault::DleInside: {
        size_t at = half;   // a byte that is no half of a doubled DLE
        while (at + 3 < b.size() && (b[at] == DLE || b[at - 1] == DLE || b[at + 1] == DLE)) ++at;
        b[at] = DLE;
        break;
    }
    case Fault::CutLate:
    // CutLate sends the first half now and the rest after late seconds, while NoEnd never sends
    // the rest.
    case Fault::NoEnd: b = f.substr(0, half); break;
    default: break;
    }
    queue_write(b, answer_delay_);
    // last_due_ here is the due time of the last byte of the first piece.
    damaged_.push_back(last_due_);
    if (kind == Fault::CutLate) queue_write(f.substr(half), late);
}

// Cuts the host's bytes into frames: from a DLE to the first DLE ETX that is not a doubled DLE;
// a lone DLE before anything else ends a broken frame.
void ReceiverSim::on_bytes(const std::string& bytes)
{
    // The record and the count hold what the host wrote before any noise, so settled compares
    // against the host's own count.
    rx_raw_ += bytes;
    rx_count_ += static_cast<long long>(bytes.size());
    // The timestamped writes are what host_nak_times searches.
    host_writes_.push_back({now(), bytes});
    const std::string arrived = line(noisy(bytes, noise_rx_), line_rx_, line_rng_rx_);
    if (!pace_in_) {
        in_ += arrived;
        cut_frames();
        return;
    }
    // Paced bytes arrive byte_time apart and never before the previous write's last byte, so
    // bursts from the host queue up.
    double t = std::max(now(), in_free_);
    for (char c : arrived) {
        t += byte_time;
        in_q_.push_back({t, c});
    }
    in_free_ = t;
    feed_due();
}

// The paced bytes of the host that have arrived by now, each taken as it comes.
void ReceiverSim::feed_due()
{
    const double t = now();
    while (!in_q_.empty() && in_q_.front().due <= t) {
        in_ += in_q_.front().c;
        in_q_.pop_front();
        cut_frames();
    }
}

void ReceiverSim::cut_frames()
{
    for (;;) {
        // Bytes before the first DLE are thrown away, and a buffer with no DLE at all is cleared.
        size_t start = in_.find(DLE);
        if (start == std::string::npos) {
            in_.clear();
            return;
        }
        in_.erase(0, start);
        std::string body;
        size_t i = 1, end = 0;
        bool complete = false, broken = false;
        while (i < in_.size()) {
            if (in_[i] != DLE) {
                body += in_[i++];
                continue;
            }
            // A DLE that ends the buffer waits for the next byte, which decides whether it is
            // doubled, ends the frame or breaks it.
            if (i + 1 >= in_.size()) break;
            if (in_[i + 1] == DLE) {
                body += DLE;
                i += 2;
            } else if (in_[i + 1] == ETX) {
                complete = true;
                end = i + 2;
                break;
            } else {
                broken = true;
                end = i;
                break;
            }
        }
        // An unfinished frame stays in in_ until more bytes come.
        if (!complete && !broken) return;
        std::string wire = in_.substr(0, end);
        // A broken frame ends just before its lone DLE, which then starts the next search.
        in_.erase(0, end);
        // The body is id, size, data and checksum, so its size must be the size byte plus 3, and
        // the bytes must sum to 0 modulo 256: FE 00 02 has size 0 + 3 and sum 256, so it is good.
        bool good = complete && body.size() >= 3 && body.size() == size_t(static_cast<unsigned char>(body[1])) + 3;
        if (good) {
            int sum = 0;
            for (unsigned char c : body) sum += c;
            good = sum % 256 == 0;
        }
        on_frame(wire, body, good);
    }
}

void ReceiverSim::on_frame(const std::string& wire, const std::string& body, bool good)
{
    // a deaf line: the frame never reaches the receiver
    if (deaf_ && deaf_until_ > 0 && now() >= deaf_until_) deaf_ = mute_ = false;
    // the end the receiver takes before the line falls silent both ways
    const bool end_then_silent = !deaf_ && mute_nth_ > 0 && good && mode_ == Mode::Upload &&
                                 from_wire(static_cast<unsigned char>(body[0])) == Xfer && --mute_nth_ == 0;
    // The Xfer that brings the count to 0 is itself lost, because deaf_ is set before the check
    // below. A deaf_until_ of 0 means deaf for good, since the expiry check needs a positive time.
    if (!deaf_ && deaf_nth_ > 0 && good && mode_ == Mode::Upload &&
        from_wire(static_cast<unsigned char>(body[0])) == Xfer && --deaf_nth_ == 0) {
        deaf_ = true;
        deaf_until_ = deaf_for_ > 0 ? now() + deaf_for_ : 0;
    }
    // Unlike the upload-end case, this counts good frames of one id in any mode.
    if (!deaf_ && deaf_at_left_ > 0 && good && from_wire(static_cast<unsigned char>(body[0])) == deaf_at_id_ &&
        --deaf_at_left_ == 0) {
        deaf_ = true;
        deaf_until_ = deaf_at_for_ > 0 ? now() + deaf_at_for_ : 0;
    }
    if (deaf_) return;
    // the host's data packets, for host_fault
    std::optional<HostRule> rule;
    if (good && !host_rules_.empty()) {
        const int id = from_wire(static_cast<unsigned char>(body[0]));
        if (id != ACK && id != NAK && id != Cmd && id != ProductRqst) {
            // Each rule counts down on each good host data packet and is removed when it reaches
            // 0; if two rules reach 0 on one packet, the later one in the list applies.
            for (auto it = host_rules_.begin(); it != host_rules_.end();) {
                if (--it->left > 0) {
                    ++it;
                    continue;
                }
                rule = *it;
                it = host_rules_.erase(it);
            }
        }
    }
    // A lost frame is neither recorded nor answered.
    if (rule && rule->f == HostFault::Lost) return;
    bool hush_after = false;
    if (good) {
        const int id = from_wire(static_cast<unsigned char>(body[0]));
        // An id of -1 counts any host data packet; the frame that reaches 0 vanishes before it is
        // recorded.
        if (lose_left_ > 0 && (lose_id_ == -1 ? host_data_packet(id) : id == lose_id_) && --lose_left_ == 0) return;
        if (hush_left_ > 0 && id == hush_id_ && --hush_left_ == 0) {
            // Not taken: the frame is lost and the line falls silent both ways for hush_for_.
            // Taken: the frame is handled, and its answer is thrown away below.
            if (!hush_taken_) {
                deaf_ = mute_ = true;
                deaf_until_ = now() + hush_for_;
                return;
            }
            hush_after = true;
        }
    }
    // frames_ holds every frame that reaches the receiver, good or bad, and the notify wakes
    // wait_frames.
    frames_.push_back(wire);
    cv_.notify_all();
    // Every garble_acks_-th good ACK from the host is treated as damaged: with 3, the 3rd, 6th and
    // so on. It then goes unrecorded in received_ and is NAKed or answered by a resend.
    if (good && garble_acks_ > 0 && static_cast<unsigned char>(body[0]) == ACK && ++host_acks_ % garble_acks_ == 0) {
        good = false;
        ++garbled_host_;
    }
    if (good && (static_cast<unsigned char>(body[0]) == ACK || static_cast<unsigned char>(body[0]) == NAK) &&
        chance(line_rx_.garble_acknak, line_rng_rx_)) {
        good = false;
        ++garbled_host_;
    }
    // received_ keeps the wire id and the data without id, size and checksum.
    if (good) received_.push_back({static_cast<unsigned char>(body[0]), body.substr(2, body.size() - 3)});
    // A silent or switched-off receiver still records frames but answers none.
    if (silent_ || !powered_) return;
    // With garbled_resend_, a damaged frame brings back the packet awaiting its ACK instead of a
    // NAK.
    if (!good && garbled_resend_ && have_last_) {
        batch_.clear();
        resend_last();
        flush_batch();
        return;
    }
    if (!good) {
        batch_.clear();
        // the NAK names the id the frame seems to have
        const std::string named = rec::u16(body.empty() ? 0 : static_cast<unsigned char>(body[0]));
        send(NAK, named, true);
        if (double_nak_) send(NAK, named, true);
        flush_batch();
        // The second NAK has a spoilt checksum and bypasses the batch, so it goes out after the
        // good one.
        if (garbled_second_nak_) queue_write(rec::frame(NAK, named, 1), 0);
        return;
    }
    const bool refused_twice = rule &&
                               (rule->f == HostFault::RefusedTwice || rule->f == HostFault::RefusedNakAfterResend);
    if (refused_twice && !silent_ && powered_) {
        const int wire_id = static_cast<unsigned char>(body[0]);
        refused_.push_back({wire_id, body.substr(2, body.size() - 3)});
        batch_.clear();
        send(NAK, rec::u16(wire_id), true);
        flush_batch();
        // RefusedTwice sends a second NAK gap seconds later. RefusedNakAfterResend holds it back
        // until the host's next frame other than ACK or NAK and writes it after the answer to that
        // frame.
        if (rule->f == HostFault::RefusedTwice) queue_write(rec::frame(NAK, rec::u16(wire_id)), rule->gap);
        else stale_nak_ = rec::frame(NAK, rec::u16(wire_id));
        return;
    }
    const int got = static_cast<unsigned char>(body[0]);
    const bool stale_after = !stale_nak_.empty() && got != ACK && got != NAK;
    if (rule && rule->f == HostFault::AnswerLate) {
        const double keep = answer_delay_;
        // The delay is swapped in for this packet's answers only and then restored.
        answer_delay_ = rule->gap;
        handle(static_cast<unsigned char>(body[0]), body.substr(2, body.size() - 3));
        flush_batch();
        answer_delay_ = keep;
        return;
    }
    const bool twice = rule && rule->f == HostFault::AnswerTwice;
    // Clearing have_answer_ makes only an ACK or NAK sent while handling this packet count as the
    // answer to repeat.
    if (twice) have_answer_ = false;
    handle(static_cast<unsigned char>(body[0]), body.substr(2, body.size() - 3));
    if (twice && have_answer_) {
        flush_batch();
        queue_write(rec::frame(to_wire(answer_.id), answer_.data), rule->gap);
    }
    if (stale_after) {
        flush_batch();
        queue_write(stale_nak_, 0);
        stale_nak_.clear();
    }
    if (hush_after) {
        batch_.clear();   // its answer is lost
        deaf_ = mute_ = true;
        deaf_until_ = now() + hush_for_;
    }
    if (end_then_silent) {
        batch_.clear();   // its ACK is lost
        deaf_ = mute_ = true;
        deaf_until_ = mute_for_ > 0 ? now() + mute_for_ : 0;
    }
    // This writes the answers the handling left in the batch.
    flush_batch();
}

// ---- the receiver's side of the protocol --------------------------------------------------------

int ReceiverSim::to_wire(int id) const
{
    // Under L002 the logical ids used throughout are renamed to their L002 numbers, e.g. Wpt 35
    // becomes 43, and other ids pass unchanged. from_wire undoes this; a number that exists only
    // in L001 gives -1, which matches no case in handle.
    if (link_ != 2) return id;
    switch (id) {
    case 10: return 11;
    case 14: return 20;
    case 17: return 24;
    case 19: return 27;
    case 27: return 35;
    case 29: return 37;
    case 30: return 39;
    case 35: return 43;
    default: return id;
    }
}

int ReceiverSim::from_wire(int id) const
{
    if (link_ != 2) return id;
    switch (id) {
    case 11: return 10;
    case 20: return 14;
    case 24: return 17;
    case 27: return 19;
    case 35: return 27;
    case 37: return 29;
    case 39: return 30;
    case 43: return 35;
    case 10:
    case 14:
    case 17:
    case 19:
    case 29:
    case 30: return -1;   // not L002 ids
    default: return id;
    }
}

int ReceiverSim::cmd_from_wire(int cmd) const
{
    // Under A011 the wire command numbers are translated into the numbering handle's switch uses,
    // so A011 command 8 is handled as 4, a route download; unknown ones give -1 and leave the
    // receiver idle.
    if (cmd_ != 11) return cmd;
    switch (cmd) {
    case 0: return 0;
    case 4: return 1;
    case 8: return 4;
    case 17: return 3;
    case 20: return 5;
    case 21: return 7;
    case 26: return 8;
    default: return -1;
    }
}

// Gives the number of the D entry right after "A<app>" in the protocol list: {"A100", "D108"}
// gives 108. 0 means none, and wpt_ident then reads the first 6 bytes.
int ReceiverSim::type_after(int app) const
{
    for (size_t i = 0; i < protocols_.size(); ++i) {
        if (protocols_[i] == "A" + std::to_string(app)) {
            if (i + 1 < protocols_.size() && protocols_[i + 1][0] == 'D')
                return std::atoi(protocols_[i + 1].c_str() + 1);
            return 0;
        }
    }
    return 0;
}

void ReceiverSim::send(int id, const std::string& data, bool clean)
{
    // A data packet becomes the one awaiting an ACK, with a fresh try count and time-out.
    if (id != ACK && id != NAK) {
        last_ = {id, data};
        have_last_ = true;
        tries_ = 0;
        // the receiver's own time-out runs from here, also for a frame lost on the line
        resend_due_ = resend_timeout_ > 0 ? now() + resend_timeout_ : 0;
    }
    // The last ACK or NAK is kept to answer an idle NAK again and for AnswerTwice.
    if (id == ACK || id == NAK) {
        answer_ = {id, data};
        have_answer_ = true;
    }
    int wire_id = to_wire(id);
    std::string f = out_frame(id, data);
    if ((id == ACK || id == NAK) && chance(line_host_.garble_acknak, line_rng_host_)) f = rec::frame(wire_id, data, 1);
    // garble_ack_now_ is a one-shot set by handle for a chosen packet's ACK.
    if (id == ACK && garble_ack_now_) f = rec::frame(wire_id, data, 1);
    garble_ack_now_ = false;
    // Clean sends, used for NAKs of damaged or refused frames, bypass faults_.
    if (!clean) {
        for (auto it = faults_.begin(); it != faults_.end(); ++it) {
            // An id of -1 matches any packet but ACK and NAK. Each matching send counts a rule
            // down, and the rule that reaches 0 is removed and applied once.
            bool match = it->id == -1 ? (id != ACK && id != NAK) : it->id == id;
            if (!match || --it->left > 0) continue;
            const Fault kind = it->f;
            const double late = it->late;
            faults_.erase(it);
            // A dropped packet still awaits its ACK, so the resend time-out can bring it back.
            if (kind == Fault::Drop) return;
            if (kind == Fault::Late || kind == Fault::Again) {
                // The batch is flushed first so earlier answers keep their place before this
                // write.
                flush_batch();
                queue_write(f, answer_delay_ + (kind == Fault::Late ? late : 0.0));
                if (kind == Fault::Again) queue_write(f, late);
                return;
            }
            if (kind == Fault::Twice) {
                // Queued here and again at the end, so the frame goes out twice.
                batch_.push_back(f);
                break;
            }
            if (kind == Fault::Corrupt) {
                f = rec::frame(wire_id, data, 1);
                // A corrupted frame is remembered so queue_write counts it as damaged, then it
                // joins the batch as usual.
                corrupted_.push_back(f);
            }
            if (kind != Fault::Corrupt && kind != Fault::Split) {
                flush_batch();
                queue_broken(kind, f, late);
                return;
            }
            if (kind == Fault::Split) {
                flush_batch();
                size_t a = f.size() / 3, b = 2 * f.size() / 3;
                queue_write(f.substr(0, a), 0);
                queue_write(f.substr(a, b - a), split_gap_ms_ / 1000.0);
                queue_write(f.substr(b), split_gap_ms_ / 1000.0);
                return;
            }
            break;
        }
    }
    batch_.push_back(f);
}

// The frame of a packet as it leaves the receiver: the protocol array spoilt when asked to.
std::string ReceiverSim::out_frame(int id, const std::string& data)
{
    if (id != ProtoArray || !array_damaged_) return rec::frame(to_wire(id), data);
    std::string f = rec::frame(to_wire(id), data, 1);
    corrupted_.push_back(f);
    return f;
}

// The ACK's data is the wire id of the packet it answers, as 16 bits.
void ReceiverSim::send_ack(int wire_id) { send(ACK, rec::u16(wire_id)); }

// Writes the frames of one answer: together with ack_with_reply, else one write each (split into
// pieces when asked).
void ReceiverSim::flush_batch()
{
    // A timed silence that has run out ends here, so answers after it go out.
    if (mute_ && deaf_ && deaf_until_ > 0 && now() >= deaf_until_) deaf_ = mute_ = false;
    if (mute_ && deaf_) batch_.clear();   // a line silent both ways
    if (batch_.empty()) return;
    std::vector<std::string> writes;
    if (ack_with_reply_) {
        std::string all;
        for (auto& f : batch_) all += f;
        writes.push_back(all);
    } else {
        writes = batch_;
    }
    batch_.clear();
    for (auto& w : writes) {
        if (split_ <= 1) {
            queue_write(w, answer_delay_);
            continue;
        }
        size_t done = 0;
        for (int k = 0; k < split_; ++k) {
            // Piece k ends at size*(k+1)/split: 10 bytes in 3 pieces give 3, 3 and 4 bytes. Empty
            // pieces are skipped, and only the first goes without the gap.
            size_t upto = w.size() * size_t(k + 1) / size_t(split_);
            if (upto > done) queue_write(w.substr(done, upto - done), k == 0 ? 0 : split_gap_ms_ / 1000.0);
            done = upto;
        }
    }
}

void ReceiverSim::start_download(int cmd_wire, int kind)
{
    dl_queue_.clear();
    // Kind 1 matches no case, so it announces 0 records and the transfer ends at the host's first
    // ACK.
    switch (kind) {
    case 7:
        for (auto& d : wpts_) dl_queue_.push_back({Wpt, d});
        break;
    case 3:
        for (auto& d : prox_) dl_queue_.push_back({Prx, d});
        break;
    case 4: dl_queue_ = routes_; break;
    case 6: dl_queue_ = track_; break;
    default: break;
    }
    mode_ = Mode::Download;
    noise_on_ = !ident_noise_;
    dl_cmd_wire_ = cmd_wire;
    dl_next_ = 0;
    dl_done_ = false;
    // announce_delta_ changes the announced count but not what is sent. The first record goes only
    // when the host ACKs this packet, through handle's ACK case.
    send(Records, rec::u16(int(dl_queue_.size()) + announce_delta_));
}

void ReceiverSim::send_next_download()
{
    if (dl_next_ < dl_queue_.size()) {
        const SimPacket& p = dl_queue_[dl_next_++];
        send(p.id, p.data);
        // The packet that reaches silent_after_dl_ is still sent; from then on no frame is
        // answered.
        if (silent_after_dl_ > 0 && int(dl_next_) >= silent_after_dl_) silent_ = true;
    } else if (!dl_done_) {
        // dl_done_ makes the closing Xfer, which carries the command's wire number, go out once.
        dl_done_ = true;
        send(Xfer, rec::u16(dl_cmd_wire_));
        mode_ = Mode::Idle;
    }
}

void ReceiverSim::store_upload(int id, const std::string& data)
{
    // uploads_ records each upload, whether stored now or held until the Xfer that closes the
    // upload.
    uploads_.push_back({id, data});
    if (silent_after_ > 0 && int(uploads_.size()) >= silent_after_) silent_ = true;
    if (store_at_end_) held_.push_back({id, data});
    else store(id, data);
}

void ReceiverSim::store(int id, const std::string& data)
{
    // A record whose name matches a stored one replaces it, and any other is appended; names are
    // read in the layout the protocol list gives for the type.
    auto replace_or_add = [&](std::vector<std::string>& list, int dtype) {
        std::string name = rec::wpt_ident(dtype, data);
        for (auto& d : list) {
            if (rec::wpt_ident(dtype, d) == name) {
                d = data;
                return;
            }
        }
        list.push_back(data);
    };
    if (id == Wpt) replace_or_add(wpts_, type_after(100));
    else if (id == Prx) {
        // a unit whose proximity list an upload replaces starts it anew at the upload's first one
        if (prx_upload_replaces_ && !prx_upload_started_) prox_.clear();
        prx_upload_started_ = true;
        replace_or_add(prox_, type_after(400));
    }
    else if (id == RteHdr || id == RteWpt || id == RteLink) routes_.push_back({id, data});
    else if (id == TrkHdr || id == Trk) track_.push_back({id, data});
}

// The packet that waits for its ACK once more; after the last try it is given up (a download
// ends there).
void ReceiverSim::resend_last()
{
    if (!have_last_) return;
    // With resend_tries_ of 2, two resends go out and the third call gives the packet up. A
    // download given up this way ends without an Xfer.
    if (++tries_ > resend_tries_) {
        have_last_ = false;
        resend_due_ = 0;
        if (mode_ == Mode::Download || mode_ == Mode::Aborted) mode_ = Mode::Idle;
        return;
    }
    ++resent_;
    batch_.push_back(out_frame(last_.id, last_.data));
    resend_due_ = resend_timeout_ > 0 ? now() + resend_timeout_ : 0;
}

// The receiver's own time-out: the packet without ACK again, as after a NAK.
void ReceiverSim::resend_check()
{
    // The thread calls this each round, so a packet lost on the line comes back once its time is
    // due.
    if (resend_due_ <= 0 || now() < resend_due_) return;
    resend_due_ = 0;
    resend_last();
    flush_batch();
}

void ReceiverSim::handle(int wire_id, const std::string& data)
{
    int id = from_wire(wire_id);
    // Every refuse_every_-th host data packet is NAKed at once without an ACK and not handled.
    if (id != ACK && id != NAK && id != Cmd && id != ProductRqst && refuse_every_ > 0 &&
        ++host_data_ % refuse_every_ == 0) {
        refused_.push_back({wire_id, data});
        send(NAK, rec::u16(wire_id), true);
        flush_batch();
        if (garbled_second_nak_) queue_write(rec::frame(NAK, rec::u16(wire_id), 1), 0);
        return;
    }
    // The refusal goes through send without clean, so fault rules can act on this NAK.
    if (refuse_once_ > 0 && host_data_packet(id) && --refuse_once_ == 0) {
        refused_.push_back({wire_id, data});
        send(NAK, rec::u16(wire_id));
        return;
    }
    if (id == NAK) {
        // the packet that waits for its ACK again; with none, the last answer (ACK or NAK) again
        if (have_last_) resend_last();
        else if (have_answer_ && !idle_nak_ignored_) send(answer_.id, answer_.data);
        return;
    }
    if (id == ACK) {
        // as units do, it does not look at the id the ACK names: any ACK answers the packet that
        // waits (so an ACK too many makes it go on to the next packet)
        if (!have_last_) return;
        have_last_ = false;
        resend_due_ = 0;
        if (await_product_ack_ && ext_left_ > 0) {
            // product details (a property word and a text), one packet per ACK
            --ext_left_;
            send(ExtProductData,
                 rec::u16(ext_product_ - ext_left_) + "DETAIL " + std::to_string(ext_left_) + std::string(1, '\0'));
        } else if (await_product_ack_) {
            await_product_ack_ = false;
            if (send_array_) send(ProtoArray, rec::protocol_array(protocols_));
        } else if (mode_ == Mode::Download) {
            send_next_download();
        } else if (mode_ == Mode::Aborted) {
            mode_ = Mode::Idle;
            if (answer_abort_) send(Xfer, rec::u16(dl_cmd_wire_));
        }
        return;
    }
    // The chosen packet's ACK goes out with a spoilt checksum.
    garble_ack_now_ = id == garble_ack_id_ && garble_ack_left_ > 0 && --garble_ack_left_ == 0;
    send_ack(wire_id);
    // Any host packet other than ACK or NAK ends the product-detail sequence.
    await_product_ack_ = false;
    // a new request or transfer of the host: the packet that waited for its ACK is given up
    if (id == ProductRqst || id == Cmd || id == Records) {
        have_last_ = false;
        resend_due_ = 0;
    }
    // The Xfer stops the resend timer but keeps the packet awaiting its ACK.
    if (id == Xfer) resend_due_ = 0;
    switch (id) {
    case ProductRqst:
        mode_ = Mode::Idle;
        // On each ACK, ext_left_ counts down and the detail packet gives ext_product_ - ext_left_.
        // With 2, the first carries 1 and "DETAIL 1" and the second 2 and "DETAIL 0", before the
        // protocol array.
        ext_left_ = ext_product_;
        send(ProductData, rec::product(product_id_, version_, description_));
        if (array_unasked_) {
            if (send_array_) send(ProtoArray, rec::protocol_array(protocols_));
        } else {
            await_product_ack_ = true;
        }
        break;
    case Cmd: {
        int wire_cmd = word(data);
        switch (cmd_from_wire(wire_cmd)) {
        case 0: mode_ = Mode::Idle; break;
        case 1: start_download(wire_cmd, 1); break;
        case 2:
            mode_ = Mode::Idle;
            if (!positions_.empty()) {
                // Each request answers with the next position and repeats the last once the list
                // runs out: with two positions, the third request gets the second again, while
                // position_next_ keeps counting requests.
                send(Posn, positions_[std::min(position_next_, positions_.size() - 1)]);
                ++position_next_;
            }
            break;
        case 3: start_download(wire_cmd, 3); break;
        case 4: start_download(wire_cmd, 4); break;
        case 5:
            mode_ = Mode::Idle;
            if (!time_.empty()) send(DateTime, time_);
            break;
        case 6: start_download(wire_cmd, 6); break;
        case 7: start_download(wire_cmd, 7); break;
        case 8:
            mode_ = Mode::Idle;
            // The ACK already in the batch still goes out; later frames get no answer.
            powered_ = false;
            break;
        default: mode_ = Mode::Idle; break;
        }
        break;
    }
    case Records:
        mode_ = Mode::Upload;
        noise_on_ = !ident_noise_;
        prx_upload_started_ = false;
        break;
    case Xfer:
        // An Xfer from the host during a download marks it aborted; the next ACK returns to idle,
        // with an Xfer answer when answer_abort_ is set.
        mode_ = (mode_ == Mode::Download || mode_ == Mode::Aborted) ? Mode::Aborted : Mode::Idle;
        // Uploads held for the end are stored now, in the order they came.
        for (const SimPacket& p : held_) store(p.id, p.data);
        held_.clear();
        break;
    case Wpt:
    case Prx:
    case RteHdr:
    case RteWpt:
    case RteLink:
    case TrkHdr:
    case Trk: store_upload(id, data); break;
    default: break;
    }
}

}   // namespace test
