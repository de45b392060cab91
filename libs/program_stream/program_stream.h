// Reading MPEG program streams (.mpg, .vob, VCD .dat) in one pass: the pack
// layer, the system header, PES packets and the headers of the elementary
// streams they carry, and the walk of access units that a delivery replay
// judges against the stream's own time stamps.
//
// Memory does not grow with the input: the reader holds a fixed window of
// bytes and per-stream state for at most `max_streams` streams. Nothing here
// throws on bad input; every fault is a `read_error` with the byte offset.
#ifndef VETRO_PROGRAM_STREAM_H
#define VETRO_PROGRAM_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "stream_ids.h"

namespace program_stream {

// Where the reader's bytes come from. `read` returns how many bytes it put
// into `buffer` (at most `size`), 0 at the end; -1 on a read error.
class byte_source {
public:
    virtual ~byte_source() = default;
    virtual long long read(std::uint8_t *buffer, std::size_t size) = 0;
    // Reading ahead, for a source that `reads_ahead` (a thread of its own,
    // say): `begin_read` starts a read into `buffer`, which is not to be
    // touched until `end_read` returns what `read` would have; one at a
    // time. Here the read happens in `end_read`. A source that does not
    // read ahead is only ever `read`, into one buffer.
    virtual bool reads_ahead() const { return false; }
    virtual void begin_read(std::uint8_t *buffer, std::size_t size);
    virtual long long end_read();
    // The bytes to ask for at a time: few enough to stay in the cache while
    // they are parsed where a read copies at once; where reads run ahead,
    // enough that handing them over is rare.
    virtual std::size_t block_size() const { return std::size_t{1} << 18; }

private:
    std::uint8_t *ahead_buffer_ = nullptr;
    std::size_t ahead_size_ = 0;
};

// A file opened for binary reading, or standard input for "-". `open`
// leaves `error` naming the file and the reason when it fails. Bytes are
// read as the reader asks for them, a block at a time.
class file_source final : public byte_source {
public:
    bool open(const std::string &path, std::string &error);
    long long read(std::uint8_t *buffer, std::size_t size) override;
    ~file_source() override;

private:
    std::FILE *file_ = nullptr;
    bool owned_ = false;
};

// A block of memory, for tests and for the fuzz target.
class memory_source final : public byte_source {
public:
    memory_source(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    long long read(std::uint8_t *buffer, std::size_t size) override;

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

enum class codec {
    mpeg1_video,
    mpeg2_video,
    mpeg_audio,
    ac3,
    lpcm,
    dts,          // DVD substreams 0x88 to 0x8F
    subpicture,
    navigation,   // private stream 2: DVD navigation packets
    // Video of other codecs in an MPEG video stream id, told by the order of
    // their start codes or units, never by one value: not read further.
    h264,
    hevc,
    mpeg4_video,  // MPEG-4 Part 2
    vc1,
    other,        // a stream id or substream this reader does not decode
};

// The name the reports use: "mpeg1video", "mpeg2video", "mp1", "mp2",
// "mp3" (MPEG audio by its layer), "ac3", "lpcm", "dts", "subpicture", "nav",
// "other".
const char *codec_name(codec c, int layer);
// The codec as people name it ("H.264", "MPEG-2 video", "AC-3").
const char *codec_title(codec c);
// Video of a codec the reader does not read beyond naming it.
bool foreign_video(codec c);

// A video sequence header with its extension, as first seen.
struct video_header {
    int width = 0, height = 0;
    int aspect_code = 0;            // aspect_ratio_information
    int frame_rate_code = 0;
    long long frame_rate_num = 0;   // frames per second as a fraction, extension applied
    long long frame_rate_den = 1;
    long long bit_rate_units = 0;   // 400 bit/s, with the extension's upper bits
    bool bit_rate_variable = false; // MPEG-1's all-ones marker
    long long vbv_size_units = 0;   // 16384 bits, with the extension's upper bits
    bool mpeg2 = false;             // a sequence extension follows the header
    bool progressive_sequence = false;
    bool low_delay = false;         // no B pictures: each picture steps by its own display time
};

// One coded picture as its headers describe it, in coded order: the
// picture header, the picture coding extension (MPEG-2) and the GOP header
// before it, if any; decoded once, as the walk reads them.
struct picture_info {
    enum coding { intra = 1, predicted = 2, bidirectional = 3, dc_intra = 4 };
    long long position = 0;         // stream position of the picture start code
    int temporal_reference = 0;
    int coding_type = 0;            // picture_coding_type, one of `coding`
    bool extension = false;         // a picture coding extension was read
    int structure = 3;              // 1 top field, 2 bottom field, 3 frame
    bool top_field_first = false, repeat_first_field = false, progressive_frame = true;
    bool after_gop = false;         // a GOP header comes between the previous picture and this one
    bool closed_gop = false, broken_link = false;  // that GOP header's flags
    bool after_sequence_header = false;
    long long display_ticks = 0;    // 27 MHz: its display time by the fields it shows
    bool timed = false;             // the part has a time for it: `decode_time` holds
    long long decode_time = -1;     // 27 MHz (unwrapped: may be below 0)
    bool stamped = false;           // the decode time is the packet's own DTS or PTS
    bool ruled = false;             // a picture before it in the part had a time: `rule_time` holds
    long long rule_time = -1;       // the decoding-time rule's, from the picture before
};

// The first audio frame header of a stream.
struct audio_header {
    int layer = 0;                  // MPEG audio 1 to 3
    bool lsf = false;               // MPEG-2 half sample rates
    int bitrate_index = 0;          // MPEG audio table index
    int mode = 0;                   // 0 stereo, 1 joint, 2 dual, 3 mono
    int ac3_frame_size_code = 0;    // frmsizecod
    int ac3_sample_rate_code = 0;   // fscod
    int dts_frame_bytes = 0;        // FSIZE + 1
    int dts_rate_code = 0;          // RATE: the index of the declared bit rate (0 to 31)
    int sample_rate = 0;            // Hz
    int channels = 0;
    int bits_per_sample = 0;        // LPCM: 16, 20 or 24
    long long bit_rate = 0;         // bit/s, as the header declares
};

// One elementary stream: a PES stream id, and for private stream 1 its
// substream id (0 otherwise).
struct stream_info {
    std::uint8_t id = 0;
    std::uint8_t substream = 0;
    codec kind = codec::other;
    bool header_seen = false;       // `video` or `audio` holds a header
    video_header video;
    audio_header audio;
    long long packets = 0;
    long long payload_bytes = 0;    // elementary bytes, PES and substream headers excluded
    long long units = 0;            // pictures, audio frames, LPCM periods
    long long fields = 0;           // video: the fields its pictures show, repeated ones counted
    long long buffer_bound = 0;     // bytes: the P-STD bound in force (0: none declared)
    long long first_pts = -1, last_pts = -1;  // 90 kHz, unwrapped; -1 when none
    double rate_bit_s = 0;          // payload over the SCR span
    // LPCM: packets with a PTS whose first_access_unit_pointer names a
    // unit on the 1/600 s grid, and those whose pointer names none.
    long long pointers_on_grid = 0, pointers_off_grid = 0;
};

// By its id: MPEG audio, AC-3, DTS or LPCM; MPEG video.
inline bool is_audio(const stream_info &s) { return formats::is_audio(s.id, s.substream); }
inline bool is_video(const stream_info &s) { return formats::is_video(s.id); }
// "0xE0", "0xBD/0x80".
inline std::string stream_name(const stream_info &s) { return formats::stream_name(s.id, s.substream); }

// A run of packs on one clock. A file starts a new part where the SCR goes
// back, where it jumps forward by more than `scr_jump_seconds` past what
// the bytes take at the mux rate, or where a pack follows a program end
// code: joined files. An SCR that goes back at a disc title's cell start
// is the title's clock starting again, as it may between cells: a cell
// restart, no fault.
struct part {
    enum cause { start, scr_back, scr_jump, after_end_code };
    cause why = start;
    bool cell_restart = false;      // its SCR goes back at a cell start
    long long offset = 0;           // the part's first pack
    long long first_scr = 0, last_scr = 0;  // 27 MHz, on the part's own clock
    long long last_pack_offset = 0;
    long long packs = 0;
    double seconds() const { return static_cast<double>(last_scr - first_scr) / static_cast<double>(formats::clock_hz); }
};
constexpr double scr_jump_seconds = 1.0;
constexpr std::size_t max_parts_listed = 64;

// A run of all-zero sectors between packs: what a rip leaves where it
// could not read a disc, or a VCD multiplexer's padding.
struct blank_run {
    long long offset = 0;           // its first sector
    long long sectors = 0;
    double time_s = 0;              // the file's time of the pack before it
};
constexpr std::size_t max_blank_runs_listed = 16;

// Where a cut file ends: inside a pack header (or the start code right
// after it, before the pack's first packet is known), inside a packet, or
// inside a sector of zeros.
enum class cut_place { none, pack_header, packet, blank_sector };

struct system_header {
    bool seen = false;
    long long rate_bound = 0;       // units of 50 bytes/s
    int audio_bound = 0, video_bound = 0;
};

// What one pass over a program stream found.
struct probe_result {
    bool mpeg2_packs = false;
    long long first_mux_rate = 0;   // units of 50 bytes/s, from the first pack
    system_header system;
    std::vector<stream_info> streams;  // in the order of their first packet
    long long packs = 0;
    long long pack_size = 0;        // the most common pack length, bytes
    long long packets_per_pack = 0; // the most common count of stream packets in a pack that has any
    bool pack_size_varies = false;
    long long min_pack_size = 0, max_pack_size = 0;
    long long zero_sectors = 0;     // all-zero sectors of `sector_bytes` skipped between packs
    long long sector_bytes = 0;     // the stream's own sector (2048 or 2324), fixed by its first zero run
    long long zero_runs = 0;        // runs of such sectors
    std::vector<blank_run> blank;   // the first `max_blank_runs_listed` of them
    bool navigation_packs = false;  // private stream 2 seen
    long long sequence_headers = 0;
    long long sequence_headers_aligned = 0;  // those that start a packet's payload
    long long scr_backwards = 0;    // packs whose SCR is below the previous one, cell restarts apart
    long long cell_restarts = 0;    // packs at a cell start whose SCR is below the previous one
    long long first_cell_restart = -1;  // the first's offset
    long long first_scr = -1, last_scr = -1; // 27 MHz, unwrapped, of the first part and of the last
    std::vector<part> parts;        // the first `max_parts_listed`
    long long part_count = 0;       // all of them
    long long scr_span = 0;         // 27 MHz: the parts' SCR spans summed
    long long span_bytes = 0;       // the bytes those spans deliver: each part's first pack to its last
    long long skipped_start = 0;    // bytes before the first pack header (a lost start)
    long long bytes = 0;            // program-stream bytes read (sector headers excluded)
    long long last_pack_offset = 0; // where the last pack starts
    bool cdxa = false;              // read through RIFF/CDXA sectors
    bool cut = false;               // the input ends inside a pack
    long long cut_offset = 0;       // where it ends
    cut_place cut_in = cut_place::none;
    long long cut_start = 0;        // the pack header, packet or sector the cut falls in
    long long cut_missing = -1;     // the bytes that piece lacks; -1 when its length is not there
    long long cut_pack = -1;        // the pack the cut falls in (a cut blank sector: none)
    std::vector<std::string> oddities;  // what a careful reader notices, a sentence each

    const stream_info *first_video() const;
    const stream_info *first_audio() const;  // MPEG audio, AC-3 or LPCM
    double duration_seconds() const;         // the parts' SCR spans summed
    double measured_mux_rate_bit_s() const;  // the bytes of those spans over them
};

// A fault that ends the reading: what, and where.
struct read_error {
    // Scrambled content is no fault of the stream's layout: a disc reader
    // says so of the title as a whole.
    enum class kind { unreadable, scrambled };
    std::string message;            // a sentence that names the byte offset
    long long offset = -1;
    kind why = kind::unreadable;
};

// What the walk tells a listener, in stream order. The events of every
// pack and packet are each listener's own: an empty default there would
// cost every call a guess of the compiler's. The others a listener may
// leave to their empty defaults. Times are 27 MHz ticks, unwrapped.
// Stream positions count each stream's elementary bytes from 0.
class walk_listener {
public:
    virtual ~walk_listener() = default;
    // A pack header at `offset` (in program-stream bytes) with its SCR and
    // mux rate (units of 50 bytes/s); `sector` counts the 2324-byte or
    // 2048-byte sectors before it, zero sectors included.
    virtual void pack(long long offset, long long scr, long long mux_rate, long long sector) = 0;
    // A system header at `offset`, after the pack header it follows.
    virtual void system_header(long long /*offset*/) {}
    // `length` elementary bytes of stream `stream` (an index into
    // probe_result::streams) start at `offset`; the first is the stream's
    // byte `position`. `buffer_bound` is the bound in force (bytes).
    virtual void data(std::size_t stream, long long offset, long long position, long long length,
                      long long buffer_bound) = 0;
    // A video sequence header or group of pictures header whose start code
    // begins at stream byte `position`, told at its start code: after the
    // data() that holds it, after the picture before it.
    virtual void sequence_header(std::size_t /*stream*/, long long /*position*/) {}
    virtual void gop(std::size_t /*stream*/, long long /*position*/) {}
    // A video picture, every one in coded order, once its headers are read
    // (its picture coding extension, MPEG-1's picture header; failing that
    // the next header or the end of its part), after its `unit`. One before
    // its part's first stamp is told untimed: its `unit`, timed backwards
    // from that stamp, comes once the stamp does (none if none comes).
    virtual void picture(std::size_t /*stream*/, const picture_info & /*p*/) {}
    // An access unit of `stream` starts at byte `position` and is decoded
    // at `decode_time`. Units arrive in order; each ends where the next
    // starts, the last at the stream's end.
    virtual void unit(std::size_t stream, long long position, long long decode_time) = 0;
    // The PES packet of `stream` at `offset` and its own time stamps, 90 kHz
    // and unwrapped, -1 where it has none: what a second reading of the
    // file can be held against, and what the file judge holds in order.
    virtual void stamps(std::size_t /*stream*/, long long /*offset*/, long long /*pts*/, long long /*dts*/) {}
    // A new part (see `part`: its cause, its first pack's offset and SCR)
    // begins, told before its first pack: each stream's last unit ends at
    // its last byte so far, and times start afresh. The first part is not
    // announced.
    virtual void part_start(const part & /*p*/) {}
    // A navigation packet (private stream 2) at `offset`: its payload, the
    // substream byte first (0 a PCI, 1 a DSI), for a reader of a disc's
    // navigation.
    virtual void navigation(long long /*offset*/, const std::uint8_t * /*payload*/, std::size_t /*size*/) {}
    // The end of the input: every stream's last unit ends at its last byte.
    virtual void end() {}
    // A listener that has nothing more to hear says so in its `pack`, once
    // and for good: a fanout then tells it only of the end.
    bool quiet() const { return quiet_; }
    // Whether `stamps` tells this listener anything, fixed when it is made:
    // a walk that no listener hears them of is spared the event.
    bool hears_stamps() const { return hears_stamps_; }
    // Whether `pack` and `data` tell this listener anything, fixed when it
    // is made: a fanout tells one that hears units and pictures alone
    // nothing of each packet.
    bool hears_payloads() const { return hears_payloads_; }

protected:
    void fall_quiet() { quiet_ = true; }
    void hear_no_stamps() { hears_stamps_ = false; }
    void hear_no_payloads() { hears_payloads_ = false; }

private:
    bool quiet_ = false;
    bool hears_stamps_ = true;
    bool hears_payloads_ = true;
};

constexpr std::size_t max_streams = 64;

// Reads the whole input in one pass into `result`, telling `listener` (may
// be null) of every event above. `cell_starts` (sorted) are a disc title's
// cell starts, byte offsets in its stream, where an SCR may go back as a
// cell restart. False, with `error` set, when the input is no readable
// program stream: empty, no pack header where one must be, a transport or
// elementary stream, a scrambled packet, a length that runs past the end
// before any pack was complete. A cut inside a later pack is no error:
// `cut` says so, and what came before counts.
bool read_program_stream(byte_source &source, probe_result &result, read_error &error,
                         walk_listener *listener = nullptr, std::span<const std::uint64_t> cell_starts = {});

// The delivery replay: each pack's bytes arrive from its SCR at the
// declared mux rate into their stream's buffer, each access unit leaves at
// its decode time. At the disc's pace (`disc_sectors_per_second`), either
// one sector after another at that pace from the part's first SCR (fixed),
// or each pack at the later of its SCR and the end of the sector before
// (capped: a player that reads at that pace and delivers no byte before its
// time).
struct stream_delivery {
    long long units = 0;
    long long late_units = 0;             // last byte after the decode time
    long long late_after_startup = 0;     // of those, decoded more than a second after their part's first SCR
    double first_late_seconds = -1;       // decode time of the first late unit, in the file's time
    double first_late_after_startup_seconds = -1;
    double worst_late_ms = 0;             // the largest lateness
    long long overflows = 0;              // packets during whose arrival the buffer holds more than its bound
    double first_overflow_seconds = -1;
    long long max_fullness = 0;           // bytes
    long long buffer_bound = 0;           // bytes; 0: no bound known, no overflow judged
    // Packets that came before any bound was known and were judged against
    // the first one known (a late system header) or a format's own (see
    // `delivery_replay::judge_unbounded`); those past `max_unbounded_packets`
    // are not judged.
    long long unbounded_packets = 0;
    bool unbounded_judged = true;
    bool judged = true;                   // false for streams without access units of their own
};

// When a pack's bytes arrive in a replay: byte i of the pack at `offset`
// at start + (i - offset) * per_byte (27 MHz ticks), where the SCR alone
// would bring it at scr_start + (i - offset) * scr_per_byte.
struct pack_arrival {
    long long offset = 0;
    double start = 0, per_byte = 0;
    double scr_start = 0, scr_per_byte = 0;
};

class arrival_listener {
public:
    virtual ~arrival_listener() = default;
    virtual void arrived(const pack_arrival &a) = 0;
};

// Told of each stream's buffer as a replay runs, to draw it.
class buffer_listener {
public:
    virtual ~buffer_listener() = default;
    // While a packet of `stream` arrived, its buffer held at most `peak`
    // bytes, at `seconds` of the file's time; `bound` is the bound in force
    // (0: none known yet). Told for a stream's first packet in each whole
    // second of the file's time, and then for each that peaks higher.
    virtual void buffer(std::size_t stream, double seconds, long long peak, long long bound) = 0;
    // A unit of `stream` decoded at `seconds` whose last byte came late.
    virtual void late(std::size_t stream, double seconds) = 0;
};

// The replay's choices where files leave them open:
// - A byte has arrived when its last bit has: byte i of a pack at
//   SCR + (i - i0) / mux rate, i0 the byte that ends the SCR field; at the
//   fixed disc pace, sector n of a part (packs and zero sectors counted) is
//   read from the part's first SCR + n / pace, its bytes evenly; capped,
//   a pack starts at the later of that SCR time and the end of the sector
//   before (zero sectors take their time), its bytes at the slower of the
//   disc's pace and the mux rate.
// - A unit is late when its last byte arrives after its decode time (DTS,
//   else PTS, else the rule of the elementary stream). Bytes before a part's
//   first timed unit of a stream belong to that unit.
// - Each part is replayed afresh: its first second is its start-up.
// - Private stream 1's buffer bound from the system header applies to each
//   substream. Units a stream decodes without ever leaving are not kept
//   past `max_waiting_units`: the oldest then counts as decoded.
// - Streams without units (navigation, subpictures, streams not decoded)
//   are not judged.
class delivery_replay final : public walk_listener {
public:
    enum class pacing { fixed, capped };
    // 0 for the SCR replay; 75 (VCD) or 150 (SVCD) for the disc's pace,
    // sectors of `sector_bytes`.
    explicit delivery_replay(int disc_sectors_per_second = 0, long long sector_bytes = 2324,
                             pacing how = pacing::fixed);
    ~delivery_replay() override;
    void pack(long long offset, long long scr, long long mux_rate, long long sector) override;
    void data(std::size_t stream, long long offset, long long position, long long length,
              long long buffer_bound) override;
    void unit(std::size_t stream, long long position, long long decode_time) override;
    void end() override;
    void part_start(const part &p) override;
    // One entry per stream of the probe_result, by the same index; none at
    // the disc's pace when the packs do not each fill whole sectors (that
    // replay then stops at the first such pack, as a disc has no pace for it).
    const std::vector<stream_delivery> &streams() const;
    bool in_sectors() const;
    // At the disc's pace: how far the disc's fixed pace runs ahead of the
    // file's SCRs at the end of the parts, summed (seconds; negative: behind).
    double drift_seconds() const;
    // After the end: judges a stream that never had a bound against
    // `bound` (a format's own), from the packets kept for it.
    void judge_unbounded(std::size_t stream, long long bound);
    // Told of every pack's timing, for tests.
    void observe(arrival_listener *listener);
    // Told of the buffers' peaks and every late unit.
    void watch(buffer_listener *listener);
    // The file's time of `ticks` on the clock of the part being replayed
    // (the parts before, summed, and this one from its first SCR).
    double file_seconds(long long ticks) const;

    static constexpr std::size_t max_waiting_units = 1 << 14;
    static constexpr std::size_t max_unbounded_packets = 1 << 15;

private:
    struct state;
    std::unique_ptr<state> state_;
};

// Tells every listener it holds of each event, in order.
class walk_fanout final : public walk_listener {
public:
    explicit walk_fanout(std::vector<walk_listener *> listeners);
    void pack(long long offset, long long scr, long long mux_rate, long long sector) override;
    void data(std::size_t stream, long long offset, long long position, long long length,
              long long buffer_bound) override;
    void unit(std::size_t stream, long long position, long long decode_time) override;
    void end() override;
    void part_start(const part &p) override;
    void system_header(long long offset) override;
    void sequence_header(std::size_t stream, long long position) override;
    void gop(std::size_t stream, long long position) override;
    void picture(std::size_t stream, const picture_info &p) override;
    void stamps(std::size_t stream, long long offset, long long pts, long long dts) override;
    void navigation(long long offset, const std::uint8_t *payload, std::size_t size) override;

private:
    [[gnu::noinline]] void pack_to_all(long long offset, long long scr, long long mux_rate, long long sector);
    void forget_quiet();

    std::vector<walk_listener *> listeners_;
    std::vector<walk_listener *> told_;     // those not quiet yet
    std::vector<walk_listener *> heard_;    // those of them that hear payloads
    std::vector<walk_listener *> stamped_;  // those of them that hear stamps
};

}  // namespace program_stream

#endif
