// A receiver on a pseudo-terminal: the program opens the slave side as its serial device (map it
// to a port number with map_port), the simulator speaks the receiver's side of the serial protocol
// on the master side, in a thread of its own.
//
// It answers the product request (product data, then - once that is acknowledged - the protocol
// array, unless it has none), serves waypoints, proximity waypoints, routes and the track log
// (Records, then each packet after the host's ACK of the one before, then Xfer_Cmplt), date and
// time and position, accepts uploads (Records, data packets, Xfer_Cmplt; uploaded waypoints and
// proximity waypoints replace those of the same name or are added), switches off on the
// power-off command. Every good packet from the host is acknowledged (ACK with its id as a word),
// a bad frame gets a NAK, and a NAK from the host brings the last packet again.
//
// Like a unit, it waits for the ACK of every packet it sends (any ACK, whatever id it names):
// a NAK of the host or its own time-out (2 s) sends the packet again, three times at most, then it
// gives the packet up (a download ends there). A NAK while no packet of its own waits for its ACK
// brings its last answer (ACK or NAK) again. A packet of the host that it took twice (the host sent it
// again) is stored twice, as a unit that keeps what it is given. A download whose Records packet
// is not acknowledged is abandoned when the host sends anything else; an Xfer_Cmplt from the host
// ends a transfer (and the next ACK is answered with Xfer_Cmplt, or with silence).
//
// Link and command protocols (L001/L002, A010/A011) and the data types follow the protocol entries
// set with set_protocols; packet ids in this interface are always those of L001.
//
// Scripting: silence, dropped or corrupted frames, a frame split over several writes, an ACK and
// the reply in one write, bytes paced at 9600 baud, raw bytes, a hang-up of the line, a resend of
// its own after a time-out, refused (NAKed) packets of the host, a line that goes deaf at the end
// of an upload. Everything the host sent is recorded.
//
// Time: the real clock, or a test::FakeClock it is attached to (attach): then every delay, pace
// and time-out runs on that clock, and the clock's waits know when the line is quiet.
#pragma once

#include "support/fake_clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class Comm;
}

namespace test {

struct SimPacket {
    int id = 0;
    std::string data;
    bool operator==(const SimPacket& o) const { return id == o.id && data == o.data; }
};

class ReceiverSim : private FakeClock::Peer {
public:
    ReceiverSim();
    ~ReceiverSim();
    ReceiverSim(const ReceiverSim&) = delete;
    ReceiverSim& operator=(const ReceiverSim&) = delete;

    // The slave device the program opens.
    const std::string& path() const { return path_; }
    // Makes port number n stand for this receiver: [Main] "COMn" in the program folder's
    // roamkit.ini.
    void map_port(int n) const;
    // Runs on `clock` from now on, talking to the program's serial control `host`, which learns
    // how long a byte takes on this line each way (nothing while a direction is not paced).
    void attach(FakeClock& clock, platform::Comm& host);

    // ---- identity ------------------------------------------------------------------------------
    void set_product(int id, int version, const std::string& description);
    // The receiver's protocols and data types ("P000", "L001", "A010", "A100", "D108", ...).
    void set_protocols(const std::vector<std::string>& entries);
    // false: the receiver sends no protocol array (the host looks it up in its product table).
    void set_protocol_array(bool send);
    // true: the protocol array follows the product data at once, without waiting for the ACK.
    void set_array_unasked(bool on);
    // true: every copy of the protocol array reaches the host with a wrong checksum (the first and
    // each one sent again after a NAK or its time-out), until the receiver gives it up.
    void set_array_damaged(bool on);
    // n Ext_Product_Data packets (id 248) after the product data, each after the ACK of the packet
    // before, then the protocol array (after the ACK of the last one), as many units do.
    void set_ext_product(int n);

    // ---- data ------------------------------------------------------------------------------------
    void set_waypoints(const std::vector<std::string>& data);   // Wpt_Data records
    void set_proximity(const std::vector<std::string>& data);   // Prx_Wpt_Data records
    void set_routes(const std::vector<SimPacket>& packets);     // Rte_Hdr, Rte_Wpt_Data, Rte_Link_Data
    void set_track(const std::vector<SimPacket>& packets);      // Trk_Hdr, Trk_Data
    void set_time(const std::string& d600);
    void set_position(const std::string& d700);
    // A moving receiver: each position request is answered with the next record, the last one
    // again once the list is used up.
    void set_positions(const std::vector<std::string>& d700);
    int position_requests() const;   // position requests answered so far
    std::vector<std::string> waypoints() const;
    std::vector<std::string> proximity() const;
    std::vector<SimPacket> routes() const;
    std::vector<SimPacket> track() const;

    // ---- behaviour ----------------------------------------------------------------------------
    void set_silent(bool on);    // reads and records, answers nothing
    void set_powered(bool on);   // off: as silent (the power-off command turns it off)
    bool powered() const;
    void set_pace(bool on);   // bytes at 9600 baud (about 1.04 ms each), or at the rate of set_baud
    // The speed of the paced line both ways (9600 at the start): 10 bits a byte at `baud`.
    void set_baud(int baud);
    // The host's bytes reach it at 9600 baud as well: a frame is taken when its last byte has come.
    void set_pace_in(bool on);
    // A byte of the host that the line changes becomes a DLE: the frame falls apart in two bad
    // frames, each refused with a NAK when it ends (with set_pace_in, the second NAK comes when
    // the rest of the frame has crossed the line).
    void set_split_damage(bool on);
    void set_ack_with_reply(bool on);              // an ACK and the packet that follows it in one write
    void set_split(int pieces, int gap_ms = 30);   // every frame in pieces, gap_ms apart (1 = whole)
    void set_answer_abort(bool on);   // after a host Xfer_Cmplt, answer the next ACK with Xfer_Cmplt (default on)
    // A NAK of the host while no packet of its own waits for its ACK is ignored (as units do),
    // instead of bringing its last ACK or NAK again.
    void set_idle_nak_ignored(bool on);
    // Uploads (waypoints, proximity waypoints, routes, the track) are stored when the host ends
    // them with Xfer_Cmplt, not as each packet comes (uploads() records them as they come either way).
    void set_store_at_end(bool on);
    // A proximity upload replaces the unit's whole proximity list (as units do), instead of
    // replacing those of the same name and adding the others.
    void set_proximity_upload_replaces(bool on)
    {
        std::lock_guard<std::mutex> l(m_);
        prx_upload_replaces_ = on;
    }
    // The line goes deaf towards the receiver at the nth Xfer_Cmplt of the host that ends an
    // upload (counted from now): that frame and everything the host sends after it are lost for
    // `seconds` (0: for good), as when a cable is pulled at the end. received_raw() still holds
    // what the host sent.
    void set_deaf_at_upload_end(int nth, double seconds);
    // The receiver takes the nth Xfer_Cmplt of the host that ends an upload (counted from now; an
    // upload kept for its end is stored then), its ACK is lost on the way, and from then on the
    // line passes nothing in either direction for `seconds` (0: for good), as when a unit busy
    // storing, or a cable that slips, falls silent right after the end.
    void set_silent_after_upload_end(int nth, double seconds);
    // How a frame goes wrong on its way to the host: dropped, sent with a wrong checksum, split
    // into three writes (gap_ms apart, still whole); or broken: its leading DLE lost, its closing
    // DLE lost, its ETX lost, its size byte raised by 40 (it seems longer), a data byte turned into
    // a DLE (it falls apart in two), cut after half with the rest coming `late` seconds later, or
    // cut after half with the rest never coming; or sent twice, one whole frame after the other.
    // Late: it goes out `late` seconds after it would have (what the line sends after it waits
    // behind it). Again: it goes out, and a copy of it `late` seconds after its last byte.
    enum class Fault { Drop, Corrupt, Split, LoseStart, LoseEnd, NoEtx, LongSize, DleInside, CutLate, NoEnd, Twice, Late, Again };
    // The nth next outgoing frame with L001 id `id` (-1: any but ACK and NAK) goes wrong so; a
    // resend after a NAK goes out clean.
    void fault(Fault f, int id = -1, int nth = 1, double late = 0.2);
    // The time-out after which a packet without ACK goes out again (0: never; 2 s at the start)
    // and how often it goes out again before the receiver gives it up (3 at the start).
    void set_resend_timeout(double seconds);
    void set_resend_tries(int n);
    // A bad frame of the host is answered with two NAKs (as when the damage cut it in two).
    void set_double_nak(bool on);
    // Every NAK for a frame of the host (bad or refused) is followed by a second one that the line
    // garbles (the NAK of a second piece).
    void set_garbled_second_nak(bool on);
    // Every answer goes out `seconds` after what it answers came (a unit that takes its time).
    void set_answer_delay(double seconds);
    // Every nth data packet of the host (not ACK, NAK or a command) is answered with a NAK and
    // not taken; its resend is taken (0: none).
    void refuse_every(int nth);
    // A bad frame of the host while a packet of its own waits for its ACK (the product data, the
    // protocol array, a download's packets) brings that packet again at once instead of a NAK (a
    // receiver that takes a garbled ACK for a lost one).
    void set_garbled_resend(bool on);
    // The noise of set_line and set_noise during the identification only (off from the first
    // transfer on).
    void set_noisy_identification(bool on);
    // Every nth ACK frame of the host reaches the receiver garbled (0: none).
    void garble_acks(int nth);
    // Its ACK of the nth data packet of the host with L001 id `id` (counted from now) reaches the
    // host garbled; the packet is taken all the same.
    void garble_ack_of(int id, int nth);
    // A noisy line, the same for the same seed: each byte towards the receiver (to_rx) and
    // towards the host (to_host) is damaged with that probability; a damaged byte is lost with
    // probability `drop`, else changed to another value. The noise starts with the first
    // download (the identification before it runs clean).
    void set_noise(double to_rx, double to_host, unsigned seed, double drop = 0.0);
    // A noisy line, each direction on its own (to_rx: the host's bytes towards the receiver,
    // to_host: the receiver's bytes), the same for the same seed: per byte the probabilities that
    // it is changed (one to eight bits flipped), lost, or doubled; per ACK or NAK frame the
    // probability that it arrives garbled (a bad frame). From the first transfer on.
    struct Noise {
        double flip = 0, drop = 0, dup = 0, garble_acknak = 0;
    };
    void set_line(const Noise& to_rx, const Noise& to_host, unsigned seed);
    // Packets of its own it sent again (after a NAK or its time-out, or for a garbled frame), and
    // the host's ACK and NAK frames the line garbled.
    int resent() const;
    int garbled_host_acknaks() const;
    // The frames the line damaged or a fault broke on their way to the host (not a Drop or a
    // Split), each with the time its last byte reached the host (of a cut frame: the last byte
    // before the cut).
    std::vector<double> damaged_frames() const;
    // The times the host wrote its NAK frames (as they left the host).
    std::vector<double> host_nak_times() const;
    // The packets of the host that refuse_every answered with a NAK (ids as on the wire).
    std::vector<SimPacket> refused_packets() const;
    // What becomes of the host's nth data packet from now (counted as refuse_every counts: not
    // ACK, NAK, a command or the product request; a lost one counts too): lost on the line (it
    // never reaches the receiver), answered twice (its ACK sent again `gap` seconds after the first
    // has gone out: 0 is back to back, as a unit that puts one answer twice on the line), or
    // refused with a NAK sent twice so (not taken; the resend is taken), refused with a NAK that
    // comes again right behind the ACK of its resend (read after the host's next packet went
    // out), or answered `gap` seconds late (the receiver takes it; its ACK comes late).
    enum class HostFault { Lost, AnswerTwice, RefusedTwice, RefusedNakAfterResend, AnswerLate };
    void host_fault(HostFault f, int nth, double gap = 0);
    // The line towards the receiver goes deaf for `seconds` (0: for good) at the host's nth frame
    // with L001 id `id` (counted from now; 10 a command, 254 the product request): that frame and
    // everything the host sends in the spell are lost, as in a glitch of the line.
    void set_deaf_at(int id, int nth, double seconds);
    // The nth good frame of the host with L001 id `id` (counted from now; -1: any packet but an
    // ACK, a NAK, a command or the product request) is lost on the line: the receiver never reads
    // it (received_raw() still holds it).
    void lose_from_host(int id, int nth);
    // At the nth good frame of the host with L001 id `id` (counted from now) the line falls silent
    // both ways for `seconds`: that frame is lost with everything after it (taken: false), or the
    // receiver takes it and its answer is lost with everything after it (taken: true).
    void silence_at_host(int id, int nth, double seconds, bool taken);
    // The nth data packet of the host (counted as refuse_every counts them, from now) is answered
    // with a NAK and not taken, once; the NAK may be broken with fault(..., 21, ...).
    void refuse_once(int nth);
    // Falls silent (as set_silent) once it has taken n data packets of uploads (0: never).
    void set_silent_after(int uploads);
    // Falls silent once it has sent the nth data packet of a download (0: never).
    void set_silent_after_download(int n);
    // The Records packet of a download announces this many records more (or fewer) than follow.
    void set_announce_delta(int delta);
    void send_raw(const std::string& bytes);                  // bytes exactly as given
    void send_packet(int wire_id, const std::string& data);   // one frame with this id on the wire
    void hang_up();                                           // closes the line: the device is gone

    // ---- record --------------------------------------------------------------------------------
    std::string received_raw() const;                   // every byte the host sent
    std::vector<std::string> received_frames() const;   // each frame as it came (stuffed), bad ones too
    std::vector<SimPacket> received() const;            // good packets, ids as on the wire
    std::vector<SimPacket> uploads() const;             // data packets of uploads (L001 ids)
    std::string sent_raw() const;                       // every byte written to the host
    // Waits until at least n frames have come in: on a fake clock until the line is quiet (false
    // when fewer came), else for as long as they take (a program that never sends them is ended
    // by the test runner's time-out).
    bool wait_frames(size_t n) const;
    void clear_record();

private:
    enum class Mode { Idle, Download, Aborted, Upload };
    struct Out {
        double due;
        std::string bytes;
    };
    struct FaultRule {
        Fault f;
        int id;
        int left;
        double late;
    };

    void run();
    void on_bytes(const std::string& bytes);
    void on_frame(const std::string& wire, const std::string& body, bool good);
    void handle(int wire_id, const std::string& data);
    void send(int id, const std::string& data, bool clean = false);
    std::string out_frame(int id, const std::string& data);
    void send_ack(int wire_id);
    void flush_batch();
    void queue_write(const std::string& bytes, double delay);
    void start_download(int cmd_wire, int kind);
    void send_next_download();
    void store_upload(int id, const std::string& data);
    void store(int id, const std::string& data);
    int to_wire(int id) const;
    int from_wire(int id) const;
    int cmd_from_wire(int cmd) const;
    int type_after(int app) const;
    double now() const;
    void resend_check();
    void resend_last();
    // FakeClock::Peer
    void time_is(double t) override;
    bool settled() override;
    long delivered() override;
    double next_due() override;

    std::string path_;
    int master_ = -1, slave_ = -1;
    // A pipe that wakes the thread at once when the fake clock moves or the test queues bytes:
    // on the fake clock every due byte goes out as soon as the clock reaches it, not at the
    // thread's next look around (a paced frame would take a real millisecond per byte).
    int wake_[2] = {-1, -1};
    void wake();
    FakeClock* clock_ = nullptr;
    platform::Comm* host_ = nullptr;
    void tell_host_speed();
    double fake_now_ = 0;
    long long written_base_ = 0, received_base_ = 0;   // the host's counts before the attachment
    std::thread thread_;
    bool stop_ = false;

    mutable std::mutex m_;
    mutable std::condition_variable cv_;

    // identity and data
    int product_id_ = 77, version_ = 361;
    std::string description_ = "GPS SIM Software Version 3.61";
    std::vector<std::string> protocols_ = {"P000", "L001", "A010", "A100", "D103", "A200", "D200",
                                           "D103", "A300", "D300", "A400", "D403", "A500", "D501"};
    bool send_array_ = true, array_unasked_ = false, array_damaged_ = false;
    int ext_product_ = 0, ext_left_ = 0;
    bool idle_nak_ignored_ = false, store_at_end_ = false;
    bool prx_upload_replaces_ = false;   // set_proximity_upload_replaces
    bool prx_upload_started_ = false;    // a proximity record of this upload stored already
    std::vector<SimPacket> held_;   // uploads not stored yet (store_at_end)
    int deaf_nth_ = 0;              // set_deaf_at_upload_end: upload ends still to come before it
    double deaf_for_ = 0;
    int mute_nth_ = 0;              // set_silent_after_upload_end: upload ends still to come before it
    double mute_for_ = 0;
    bool mute_ = false;       // the line towards the host passes nothing while deaf_ holds
    bool deaf_ = false;       // the line towards the receiver is deaf until deaf_until_
    double deaf_until_ = 0;   // (0: for good)
    int link_ = 1, cmd_ = 10;
    std::vector<std::string> wpts_, prox_;
    std::vector<SimPacket> routes_, track_;
    std::string time_;
    std::vector<std::string> positions_;
    size_t position_next_ = 0;

    // behaviour
    double byte_time = 10.0 / 9600.0;   // set_baud
    bool silent_ = false, powered_ = true, pace_ = false, ack_with_reply_ = false, answer_abort_ = true;
    int split_ = 1, split_gap_ms_ = 30;
    std::vector<FaultRule> faults_;
    double resend_timeout_ = 2.0;
    int resend_tries_ = 3;
    double resend_due_ = 0;   // 0: no resend pending
    bool double_nak_ = false;
    bool garbled_second_nak_ = false;
    double answer_delay_ = 0;
    int resent_ = 0, garbled_host_ = 0;
    std::vector<SimPacket> refused_;
    std::vector<double> damaged_;
    std::vector<std::string> corrupted_;                        // frames a Corrupt fault made, not written yet
    std::vector<std::pair<double, std::string>> host_writes_;   // the host's bytes as they left it
    void queue_broken(Fault kind, const std::string& frame, double late);
    Noise line_rx_, line_host_;
    std::mt19937 line_rng_rx_, line_rng_host_;
    std::string line(const std::string& bytes, const Noise& n, std::mt19937& rng);
    bool chance(double p, std::mt19937& rng);
    int refuse_every_ = 0, host_data_ = 0;
    struct HostRule {
        HostFault f;
        int left;
        double gap;
    };
    std::vector<HostRule> host_rules_;
    std::string stale_nak_;   // a NAK that comes again behind the ACK of the next packet taken
    int deaf_at_id_ = 0, deaf_at_left_ = 0;   // set_deaf_at
    double deaf_at_for_ = 0;
    int refuse_once_ = 0;                         // refuse_once: data packets still to come before it
    int lose_id_ = 0, lose_left_ = 0;             // lose_from_host
    int hush_id_ = 0, hush_left_ = 0;             // silence_at_host
    double hush_for_ = 0;
    bool hush_taken_ = false;
    bool host_data_packet(int id) const;
    int announce_delta_ = 0;
    bool garbled_resend_ = false;
    int silent_after_ = 0, silent_after_dl_ = 0;
    int garble_acks_ = 0, host_acks_ = 0;
    int garble_ack_id_ = 0, garble_ack_left_ = 0;   // garble_ack_of
    bool garble_ack_now_ = false;                   // the ACK being sent goes out garbled
    double noise_rx_ = 0, noise_host_ = 0, noise_drop_ = 0;
    bool noise_on_ = false;
    std::mt19937 noise_rng_;
    std::string noisy(const std::string& bytes, double p);
    bool pace_in_ = false, split_damage_ = false, ident_noise_ = false;
    struct InByte {
        double due;
        char c;
    };
    std::deque<InByte> in_q_;   // paced bytes of the host on their way
    double in_free_ = 0;        // when the line towards the receiver is free again
    void feed_due();
    void cut_frames();

    // protocol state
    Mode mode_ = Mode::Idle;
    int dl_cmd_wire_ = 0;
    std::vector<SimPacket> dl_queue_;
    size_t dl_next_ = 0;
    bool dl_done_ = false;   // Xfer_Cmplt sent
    bool await_product_ack_ = false;
    bool have_last_ = false;
    SimPacket last_;   // the packet that waits for its ACK (have_last_), sent again for a NAK
    int tries_ = 0;    // how often it went out again
    bool have_answer_ = false;
    SimPacket answer_;                 // its last ACK or NAK, sent again for a NAK when no packet waits
    std::vector<std::string> batch_;   // frames of the current answer, written together or one by one
    std::deque<Out> out_;
    double last_due_ = 0;

    // input and record
    std::string in_;
    std::string rx_raw_, tx_raw_;
    long long rx_count_ = 0, tx_count_ = 0;   // bytes read and written, never cleared
    std::vector<std::string> frames_;
    std::vector<SimPacket> received_, uploads_;
};

}   // namespace test
