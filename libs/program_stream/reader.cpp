// The pack layer: pack headers, the system header and PES packets, walked
// in one pass over a fixed window.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "elementary.h"
#include "input_window.h"
#include "program_stream.h"

namespace program_stream {
namespace {

using detail::elementary_state;
using detail::input_window;

constexpr long long wrap33 = 1LL << 33;

std::string at(long long offset) { return " at byte offset " + std::to_string(offset); }

bool is_pack_header(const std::uint8_t *p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == formats::pack_start_code &&
           ((p[4] & 0xC0) == 0x40 || (p[4] & 0xF0) == 0x20);
}

// How far a lost start is searched for the first pack header: a DVD pack
// and more than a VCD sector.
constexpr std::size_t start_search = 65536;

long long read33(const std::uint8_t *p) {
    return (static_cast<long long>((p[0] >> 1) & 7) << 30) | (static_cast<long long>(p[1]) << 22) |
           (static_cast<long long>(p[2] >> 1) << 15) | (static_cast<long long>(p[3]) << 7) | (p[4] >> 1);
}

// A 33-bit time stamp placed next to `near` (both 90 kHz), so that times
// run on across the wrap.
long long unwrap(long long stamp, long long near) {
    // The difference modulo 2^33: the low bits of its two's complement.
    long long delta = (stamp - near) & (wrap33 - 1);
    if (delta >= wrap33 / 2) delta -= wrap33;
    return near + delta;
}

// Counts of values, for the most common pack size and packet count.
template <std::size_t N>
struct tally {
    std::array<long long, N> value{}, count{};
    std::size_t used = 0;
    void add(long long v) {
        for (std::size_t i = 0; i < used; ++i)
            if (value[i] == v) {
                ++count[i];
                return;
            }
        if (used < N) value[used] = v, count[used++] = 1;
    }
    long long most() const {
        std::size_t best = 0;
        for (std::size_t i = 1; i < used; ++i)
            if (count[i] > count[best]) best = i;
        return used ? value[best] : 0;
    }
};

class reader {
public:
    reader(byte_source &source, probe_result &result, read_error &error, walk_listener *listener,
           std::span<const std::uint64_t> cell_starts)
        : in_(source), r_(result), error_(error), listener_(listener), cell_starts_(cell_starts) {
        index_of_id_.fill(-1);
        index_of_sub_.fill(-1);
    }
    bool run();

private:
    bool fail(const std::string &message, long long offset, read_error::kind why = read_error::kind::unreadable) {
        error_ = {message, offset, why};
        return false;
    }
    // A packet's fault: `before`, the stream's id in brackets, where. Kept
    // out of line, so that the parse of every packet carries no text.
    [[gnu::cold, gnu::noinline]] bool packet_fault(const char *before, std::uint8_t id, long long offset) {
        return fail(before + formats::hex(id) + ")" + at(offset), offset);
    }
    [[gnu::cold, gnu::noinline]] bool scrambled(std::uint8_t id, int scrambling, long long offset) {
        return fail("the packet of stream " + formats::hex(id) + at(offset) + " is scrambled (PES_scrambling_control " +
                        std::to_string(scrambling) + "): its content cannot be read",
                    offset, read_error::kind::scrambled);
    }
    [[gnu::cold, gnu::noinline]] void reserved_lpcm(std::uint8_t sub, long long offset) {
        if (r_.oddities.size() < 64)
            r_.oddities.push_back("an LPCM header with a reserved quantization (substream " + formats::hex(sub) + ")" +
                                  at(offset));
    }
    bool not_a_program_stream(const std::uint8_t *p, std::size_t n, long long offset);
    // The same at the window's start, with the bytes a transport stream's
    // sync pattern needs: the window is filled before its bytes are taken,
    // as filling it may move them.
    bool not_a_program_stream_here() {
        const std::size_t n = in_.ensure(197);
        return not_a_program_stream(in_.data(), n, in_.offset());
    }
    bool find_first_pack();
    void begin_part(long long offset, long long scr, part::cause why);
    // The SCR of the pack at `offset` goes back: at a cell start the
    // title's clock starting again, elsewhere a fault.
    [[gnu::cold, gnu::noinline]] void clock_back(long long offset) {
        if (!std::binary_search(cell_starts_.begin(), cell_starts_.end(), static_cast<std::uint64_t>(offset))) {
            ++r_.scr_backwards;
            return;
        }
        if (r_.cell_restarts++ == 0) r_.first_cell_restart = offset;
        cell_restart_at_ = offset;
    }
    void close_part();
    void end_parts();
    bool pack_header(const std::uint8_t *p, std::size_t n);
    bool system_header(const std::uint8_t *p, std::size_t length);
    bool pes_packet(const std::uint8_t *p, std::size_t length);
    void end_pack();
    elementary_state *stream_for(std::uint8_t id, std::uint8_t sub, long long offset) {
        const short slot = id == formats::private_stream_1 ? index_of_sub_[sub] : index_of_id_[id];
        return slot >= 0 ? &states_[static_cast<std::size_t>(slot)] : new_stream(id, sub, offset);
    }
    [[gnu::noinline]] elementary_state *new_stream(std::uint8_t id, std::uint8_t sub, long long offset);
    // What a cut falls in: each names its own place.
    enum class piece { pack_header, start_code, packet, blank_sector };
    void cut(long long offset, piece what, long long length);
    long long pack_header_length(const std::uint8_t *p, std::size_t n) const;
    long long sector_size(long long start, long long end) const;
    double file_time() const {
        return static_cast<double>(r_.scr_span + part_.last_scr - part_.first_scr) / formats::clock_hz;
    }
    bool zero_run();
    void finish();

    input_window in_;
    probe_result &r_;
    read_error &error_;
    walk_listener *listener_;
    std::span<const std::uint64_t> cell_starts_;
    long long cell_restart_at_ = -1;  // the latest pack whose SCR goes back at a cell start
    std::vector<elementary_state> states_ = std::vector<elementary_state>(max_streams);
    std::array<short, 256> index_of_id_{}, index_of_sub_{};
    std::array<long long, 256> bound_of_id_{};  // from the system header, bytes
    bool in_pack_ = false;
    long long pack_start_ = 0, pack_end_ = 0;
    long long header_end_ = -1;  // the end of the latest pack header
    long long pack_packets_ = 0;
    long long sectors_ = 0;
    long long scr_base_ = 0;  // 90 kHz, unwrapped, of the latest pack
    bool streams_full_ = false;
    bool pack_mpeg2_ = false;
    bool after_end_code_ = false;
    long long last_mux_ = 0;
    part part_;  // the part being read
    tally<64> pack_sizes_;
    tally<16> packets_;
};

bool reader::not_a_program_stream(const std::uint8_t *p, std::size_t n, long long offset) {
    // Bytes cut short by a read error say nothing of the stream.
    if (!in_.fault().message.empty()) return fail(in_.fault().message, in_.fault().offset);
    if (n >= 189 && p[0] == 0x47 && p[188] == 0x47)
        return fail("a transport stream (sync bytes 0x47 every 188 bytes), not a program stream: no pack header" +
                        at(offset), offset);
    if (n >= 197 && p[4] == 0x47 && p[196] == 0x47)
        return fail("a transport stream of 192-byte packets (a time code before each sync byte 0x47, as in .m2ts), "
                    "not a program stream: no pack header" + at(offset), offset);
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == formats::sequence_header_code)
        return fail("an MPEG video elementary stream (a sequence header" + at(offset) +
                        "), not a program stream: mux it first", offset);
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] >= 0xBC)
        return fail("a PES packet (stream " + formats::hex(p[3]) + ")" + at(offset) +
                        " without a pack header: not a program stream", offset);
    if (n >= 2 && ((p[0] == 0xFF && (p[1] & 0xE0) == 0xE0) || (p[0] == 0x0B && p[1] == 0x77)))
        return fail("an audio elementary stream (a frame sync" + at(offset) + "), not a program stream: mux it first",
                    offset);
    return fail("no pack header" + at(offset) + ": not an MPEG program stream", offset);
}

// A stream is read from its first pack header. One that does not start
// with it (a piece cut out of a file, zero padding before it) is read from
// the first found within `start_search` bytes, unless it is plainly
// another kind of stream.
bool reader::find_first_pack() {
    const std::size_t n = in_.ensure(start_search);
    const std::uint8_t *p = in_.data();
    // A pack start code first is the stream's start, whatever its form.
    if (n == 0 || (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == formats::pack_start_code)) return true;
    const long long offset = in_.offset();
    const bool transport = (n >= 189 && p[0] == 0x47 && p[188] == 0x47) || (n >= 197 && p[4] == 0x47 && p[196] == 0x47);
    const bool elementary = n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == formats::sequence_header_code;
    std::size_t j = 0;
    while (!transport && !elementary && j + 5 <= n && !is_pack_header(p + j)) ++j;
    if (transport || elementary || j + 5 > n) return not_a_program_stream(p, n, offset);
    const bool zeros = std::all_of(p, p + j, [](std::uint8_t b) { return b == 0; });
    r_.skipped_start = static_cast<long long>(j);
    r_.oddities.push_back("the input does not start with a pack header: " + std::to_string(j) +
                          (zeros ? " zero bytes" : " bytes") + " skipped, the first is" +
                          at(offset + static_cast<long long>(j)));
    in_.consume(j);
    return true;
}

// A stream met for the first time; it has no state yet.
elementary_state *reader::new_stream(std::uint8_t id, std::uint8_t sub, long long offset) {
    const bool private1 = id == formats::private_stream_1;
    short &slot = private1 ? index_of_sub_[sub] : index_of_id_[id];
    if (r_.streams.size() >= max_streams) {
        if (!streams_full_)
            r_.oddities.push_back("more than " + std::to_string(max_streams) + " streams; the packet" + at(offset) +
                                  " and those of further streams are not counted");
        streams_full_ = true;
        return nullptr;
    }
    stream_info info;
    info.id = id;
    info.substream = private1 ? sub : 0;
    if (formats::video_ids.holds(id)) info.kind = codec::mpeg1_video;
    else if (formats::mpeg_audio_ids.holds(id)) info.kind = codec::mpeg_audio;
    else if (id == formats::private_stream_2) info.kind = codec::navigation;
    else if (private1 && formats::ac3_substreams.holds(sub)) info.kind = codec::ac3;
    else if (private1 && formats::dts_substreams.holds(sub)) info.kind = codec::dts;
    else if (private1 && formats::lpcm_substreams.holds(sub)) info.kind = codec::lpcm;
    else if (private1 && formats::subpicture_substreams.holds(sub)) info.kind = codec::subpicture;
    info.buffer_bound = bound_of_id_[id];
    r_.streams.push_back(info);
    slot = static_cast<short>(r_.streams.size() - 1);
    elementary_state &s = states_[static_cast<std::size_t>(slot)];
    s.index = static_cast<std::size_t>(slot);
    // Re-point every state: the vector may have moved.
    for (std::size_t i = 0; i < r_.streams.size(); ++i) states_[i].info = &r_.streams[i];
    return &s;
}

void reader::end_pack() {
    if (!in_pack_) return;
    in_pack_ = false;
    const long long size = pack_end_ - pack_start_;
    pack_sizes_.add(size);
    if (r_.packs == 1 || size < r_.min_pack_size) r_.min_pack_size = size;
    if (size > r_.max_pack_size) r_.max_pack_size = size;
    if (pack_packets_ > 0) packets_.add(pack_packets_);
}

bool reader::pack_header(const std::uint8_t *p, std::size_t n) {
    const long long offset = in_.offset();
    const bool mpeg2 = (p[4] & 0xC0) == 0x40;
    if (!mpeg2 && (p[4] & 0xF0) != 0x20)
        return fail("a pack header of neither the MPEG-1 nor the MPEG-2 form" + at(offset), offset);
    const std::size_t length = mpeg2 ? 14 + (p[13] & 7) : 12;
    if (n < length) {
        cut(offset, piece::pack_header, static_cast<long long>(length));
        return false;
    }
    long long base, ext = 0, mux;
    if (mpeg2) {
        base = (static_cast<long long>((p[4] >> 3) & 7) << 30) | (static_cast<long long>(p[4] & 3) << 28) |
               (static_cast<long long>(p[5]) << 20) | (static_cast<long long>(p[6] >> 3) << 15) |
               (static_cast<long long>(p[6] & 3) << 13) | (static_cast<long long>(p[7]) << 5) | (p[8] >> 3);
        ext = ((p[8] & 3) << 7) | (p[9] >> 1);
        mux = (static_cast<long long>(p[10]) << 14) | (p[11] << 6) | (p[12] >> 2);
    } else {
        base = read33(p + 4);
        mux = (static_cast<long long>(p[9] & 0x7F) << 15) | (p[10] << 7) | (p[11] >> 1);
    }
    end_pack();
    part::cause why = r_.packs == 0 ? part::start : after_end_code_ ? part::after_end_code : part::start;
    if (r_.packs > 0) {
        if (mpeg2 != pack_mpeg2_ && r_.oddities.size() < 64)
            r_.oddities.push_back("MPEG-1 and MPEG-2 pack headers mixed, first" + at(offset));
        const long long near = unwrap(base, scr_base_);
        const long long step = near * detail::ticks_per_pts + ext - r_.last_scr;
        // What the bytes since the last pack take at its mux rate: asked
        // only of a step longer than the jump alone.
        const auto takes = [&] {
            return last_mux_ > 0 ? static_cast<double>(offset - part_.last_pack_offset) * formats::clock_hz /
                                       (50.0 * static_cast<double>(last_mux_))
                                 : 0.0;
        };
        constexpr double jump = scr_jump_seconds * formats::clock_hz;
        if (step < 0) {
            clock_back(offset);
            if (why == part::start) why = part::scr_back;
        } else if (why == part::start && static_cast<double>(step) > jump && static_cast<double>(step) > takes() + jump) {
            why = part::scr_jump;
        }
        if (why == part::start) base = near;
    }
    pack_mpeg2_ = mpeg2;
    after_end_code_ = false;
    const long long scr = base * detail::ticks_per_pts + ext;
    if (r_.packs == 0) {
        r_.mpeg2_packs = mpeg2;
        r_.first_mux_rate = mux;
        r_.first_scr = scr;
        begin_part(offset, scr, part::start);
    } else if (why != part::start) {
        close_part();
        begin_part(offset, scr, why);
        part_.cell_restart = cell_restart_at_ == offset;
        if (listener_ != nullptr) listener_->part_start(part_);
        end_parts();
    }
    r_.last_scr = scr;
    part_.last_scr = scr;
    part_.last_pack_offset = offset;
    ++part_.packs;
    scr_base_ = base;
    last_mux_ = mux;
    ++r_.packs;
    in_pack_ = true;
    pack_start_ = offset;
    r_.last_pack_offset = offset;
    pack_end_ = offset + static_cast<long long>(length);
    header_end_ = pack_end_;
    pack_packets_ = 0;
    if (listener_ != nullptr) listener_->pack(offset, scr, mux, sectors_);
    ++sectors_;
    in_.consume(length);
    return true;
}

void reader::begin_part(long long offset, long long scr, part::cause why) {
    part_ = part{};
    part_.why = why;
    part_.offset = offset;
    part_.first_scr = part_.last_scr = scr;
    part_.last_pack_offset = offset;
}

// Each stream's latest picture is told, and its times start afresh.
void reader::end_parts() {
    for (std::size_t i = 0; i < r_.streams.size(); ++i) {
        detail::elementary_events events{listener_, &r_, states_[i].position};
        detail::end_part(states_[i], events);
    }
}

void reader::close_part() {
    r_.scr_span += part_.last_scr - part_.first_scr;
    r_.span_bytes += part_.last_pack_offset - part_.offset;
    if (r_.parts.size() < max_parts_listed) r_.parts.push_back(part_);
    ++r_.part_count;
}

bool reader::system_header(const std::uint8_t *p, std::size_t length) {
    const long long offset = in_.offset();
    if (length < 12) return fail("a system header shorter than its fixed fields" + at(offset), offset);
    if (listener_ != nullptr) listener_->system_header(offset);
    const bool first = !r_.system.seen;
    if (first) {
        r_.system.seen = true;
        r_.system.rate_bound = (static_cast<long long>(p[6] & 0x7F) << 15) | (p[7] << 7) | (p[8] >> 1);
        r_.system.audio_bound = p[9] >> 2;
        r_.system.video_bound = p[10] & 0x1F;
    }
    for (std::size_t i = 12; i + 3 <= length; i += 3) {
        if ((p[i] & 0x80) == 0) break;  // a stream_id has its top bit set
        const long long bound = static_cast<long long>(((p[i + 1] & 0x1F) << 8) | p[i + 2]) *
                                ((p[i + 1] & 0x20) != 0 ? 1024 : 128);
        const auto set = [&](unsigned id) {
            if (bound_of_id_[id] == 0) bound_of_id_[id] = bound;
        };
        if (p[i] == 0xB8)  // all audio streams
            for (unsigned id = formats::mpeg_audio_ids.first; id <= formats::mpeg_audio_ids.last; ++id) set(id);
        else if (p[i] == 0xB9)  // all video streams
            for (unsigned id = formats::video_ids.first; id <= formats::video_ids.last; ++id) set(id);
        else
            set(p[i]);
    }
    // A system header that comes late (a file cut out of a longer one) bounds
    // the streams that came before it too.
    if (first)
        for (stream_info &info : r_.streams)
            if (info.buffer_bound == 0) info.buffer_bound = bound_of_id_[info.id];
    return true;
}

bool reader::pes_packet(const std::uint8_t *p, std::size_t length) {
    const long long offset = in_.offset();
    const std::uint8_t id = p[3];
    ++pack_packets_;
    if (id == formats::padding_stream) {
        --pack_packets_;
        return true;
    }
    std::size_t header = 6;
    bool stamped = false;
    long long pts = 0, dts = -1, bound = 0;
    const bool elementary =
        id == formats::private_stream_1 || formats::is_video(id) || formats::mpeg_audio_ids.holds(id);
    if (id == formats::private_stream_2) {
        r_.navigation_packs = true;
        --pack_packets_;
        if (listener_ != nullptr && length > 6) listener_->navigation(offset, p + 6, length - 6);
    } else if (!elementary) {
        --pack_packets_;
        return true;  // a map, a directory or a stream this reader leaves alone
    } else if (length > 6 && (p[6] & 0xC0) == 0x80) {
        if (length < 9) return packet_fault("a PES header that runs past its packet (stream ", id, offset);
        const int scrambling = (p[6] >> 4) & 3;
        if (scrambling != 0) return scrambled(id, scrambling, offset);
        const int flags = p[7];
        header = 9 + p[8];
        if (header > length) return packet_fault("a PES header that runs past its packet (stream ", id, offset);
        std::size_t f = 9;
        const int stamps = flags >> 6;
        const std::size_t needed = 9 + (stamps == 2 ? 5 : stamps == 3 ? 10 : 0);
        if (needed > header) return packet_fault("a PES header too short for its time stamps (stream ", id, offset);
        if (stamps >= 2) {
            stamped = true;
            pts = read33(p + f);
            if (stamps == 3) dts = read33(p + f + 5);
            f += stamps == 3 ? 10 : 5;
        }
        if ((flags & 0x01) != 0) {  // the extension, for the P-STD buffer
            f += ((flags & 0x20) ? 6 : 0) + ((flags & 0x10) ? 3 : 0) + ((flags & 0x08) ? 1 : 0) +
                 ((flags & 0x04) ? 1 : 0) + ((flags & 0x02) ? 2 : 0);
            if (f < header) {
                const int ext = p[f++];
                if (ext & 0x80) f += 16;
                if ((ext & 0x40) && f < header) f += 1 + p[f];
                if (ext & 0x20) f += 2;
                if ((ext & 0x10) && f + 2 <= header)
                    bound = static_cast<long long>(((p[f] & 0x1F) << 8) | p[f + 1]) * ((p[f] & 0x20) ? 1024 : 128);
            }
        }
    } else {  // the MPEG-1 form
        std::size_t f = 6;
        while (f < length && p[f] == 0xFF && f < 6 + 16) ++f;
        if (f + 2 <= length && (p[f] & 0xC0) == 0x40) {
            bound = static_cast<long long>(((p[f] & 0x1F) << 8) | p[f + 1]) * ((p[f] & 0x20) ? 1024 : 128);
            f += 2;
        }
        const int kind = f < length ? p[f] >> 4 : -1;
        if (kind == 2 || kind == 3) {
            if (f + (kind == 3 ? 10 : 5) > length)
                return packet_fault("a PES header that runs past its packet (stream ", id, offset);
            stamped = true;
            pts = read33(p + f);
            if (kind == 3) dts = read33(p + f + 5);
            f += kind == 3 ? 10 : 5;
        } else if (f < length && p[f] == 0x0F) {
            ++f;
        } else {
            return packet_fault("a PES header of neither the MPEG-1 nor the MPEG-2 form (stream ", id, offset);
        }
        header = f;
    }

    // Private stream 1: the substream id, and the header DVD gives each kind.
    std::uint8_t sub = 0;
    std::size_t skip = 0;
    if (id == formats::private_stream_1) {
        if (header >= length) return true;  // an empty packet
        sub = p[header];
        const bool ac3_or_dts = formats::ac3_substreams.holds(sub) || formats::dts_substreams.holds(sub);
        skip = ac3_or_dts ? 4 : formats::lpcm_substreams.holds(sub) ? 7 : 1;
        if (header + skip > length)
            return packet_fault("a private stream 1 packet shorter than its substream header (substream ", sub, offset);
    }
    elementary_state *s = stream_for(id, sub, offset);
    if (s == nullptr) return true;
    stream_info &info = *s->info;
    if (info.kind == codec::lpcm && !info.header_seen) {
        if (detail::read_lpcm_header(p + header + 4, info.audio)) {
            info.header_seen = true;
            const int rate = info.audio.sample_rate;
            s->samples_per_unit = rate / 600;
            if (rate % 600 == 0 && info.audio.bits_per_sample * s->samples_per_unit % 8 == 0)
                s->unit_bytes = s->samples_per_unit * info.audio.channels * info.audio.bits_per_sample / 8;
        } else {
            reserved_lpcm(sub, offset);
        }
    }
    if (bound > 0) info.buffer_bound = bound;
    const std::size_t payload = header + skip;
    // The pointer counts from its own last byte to the first unit that
    // starts in the packet; LPCM's payload begins 4 bytes after that byte.
    s->unit_pointer = -1;
    if (info.kind == codec::lpcm && stamped) s->unit_pointer = (p[header + 2] << 8) | p[header + 3];
    const long long bytes = static_cast<long long>(length - payload);
    ++info.packets;
    info.payload_bytes += bytes;
    s->previous_stamp = s->stamp;
    s->stamp = {};
    if (stamped) {
        const long long decode = unwrap(dts >= 0 ? dts : pts, scr_base_);
        const long long shown_after = dts >= 0 ? (unwrap(pts, scr_base_) - decode) * detail::ticks_per_pts : 0;
        s->stamp = {true, decode * detail::ticks_per_pts, shown_after, s->position, s->position + bytes};
        const long long shown = unwrap(pts, scr_base_);
        if (info.first_pts < 0) info.first_pts = shown;
        info.last_pts = shown;
    }
    if (listener_ != nullptr) {
        if (listener_->hears_stamps())
            listener_->stamps(s->index, offset, stamped ? unwrap(pts, scr_base_) : -1,
                              stamped && dts >= 0 ? unwrap(dts, scr_base_) : -1);
        listener_->data(s->index, offset + static_cast<long long>(payload), s->position, bytes, info.buffer_bound);
    }
    detail::elementary_events events{listener_, &r_, s->position};
    detail::feed(*s, p + payload, static_cast<std::size_t>(bytes), events);
    return true;
}

// The sector size zero sectors are counted in: the stream's own, from its
// packs; before any pack has ended, the size the first pack and the zeros
// after it fill whole sectors of, the pack form's usual one first.
long long reader::sector_size(long long start, long long end) const {
    if (r_.sector_bytes > 0) return r_.sector_bytes;
    const long long most = pack_sizes_.most();
    if (most == 2048 || most == 2324) return most;
    const long long usual = pack_mpeg2_ ? 2048 : 2324;
    for (const long long size : {usual, usual == 2048 ? 2324LL : 2048LL})
        if (in_pack_ && start - pack_start_ <= size && (end - pack_start_) % size == 0) return size;
    return usual;
}

// A run of zero bytes where a start code must be. VCD multiplexers write
// 20 after each audio packet, inside the pack's sector; whole zero sectors
// after it (a rip's unreadable sectors, a VCD multiplexer's padding) are
// counted in the stream's own sector size and belong to no pack. Zeros
// that fill no whole sector stay with the pack before; at the end they are
// a cut sector, or a cut start code where the pack's sector is not full.
// The two zeros of a start code that follows stay.
bool reader::zero_run() {
    constexpr std::size_t step = 4096;
    const long long start = in_.offset();
    long long run = 0;
    bool ended = false;
    for (;;) {
        const std::size_t n = in_.ensure(step);
        if (n == 0) {
            ended = true;
            break;
        }
        const std::uint8_t *q = in_.data();
        const std::size_t k = static_cast<std::size_t>(std::find_if(q, q + n, [](std::uint8_t b) { return b != 0; }) - q);
        if (k < n) {
            if (q[k] != 1 || k + run < 2) {
                const long long offset = in_.offset() + static_cast<long long>(k);
                if (r_.packs == 0) return not_a_program_stream_here();
                return fail("no start code" + at(offset) + " after " + std::to_string(run + static_cast<long long>(k)) +
                                " zero bytes, where a pack or a packet must begin (the byte there is " + formats::hex(q[k]) + ")",
                            offset);
            }
            // k >= 2 here: the earlier rounds kept their last two zeros.
            in_.consume(k - 2);
            run += static_cast<long long>(k - 2);
            break;
        }
        const std::size_t take = n < step ? n : n - 2;
        in_.consume(take);
        run += static_cast<long long>(take);
        if (n < step) {
            ended = true;
            break;
        }
    }
    const long long sector = sector_size(start, start + run);
    const long long fill = in_pack_ ? std::clamp(pack_start_ + sector - start, 0LL, run) : 0;
    const long long sectors = (run - fill) / sector, left = (run - fill) % sector;
    // The end, before the pack's sector is full: the start code that was
    // to follow is cut.
    if (ended && in_pack_ && run < 4 && start + run < pack_start_ + sector) {
        cut(start, piece::start_code, 4);
        return true;
    }
    if (in_pack_) pack_end_ += fill + (ended ? 0 : left);
    if (sectors > 0) {
        end_pack();
        if (r_.blank.size() < max_blank_runs_listed) r_.blank.push_back({start + fill, sectors, file_time()});
        ++r_.zero_runs;
        r_.zero_sectors += sectors;
        r_.sector_bytes = sector;
        sectors_ += sectors;
    }
    if (ended && left > 0) cut(start + fill + sectors * sector, piece::blank_sector, sector);
    return true;
}

// The length of a pack header cut short, -1 when its form is not there.
long long reader::pack_header_length(const std::uint8_t *p, std::size_t n) const {
    if (n < 5) return -1;
    if ((p[4] & 0xC0) != 0x40) return 12;
    return n < 14 ? 14 : 14 + (p[13] & 7);
}

// The input ends inside `what`, which starts at `offset` and is `length`
// bytes long (-1: its length is not there). A start code right after a
// pack header cuts the pack before its first packet, as a cut header does.
void reader::cut(long long offset, piece what, long long length) {
    static constexpr const char *names[] = {"pack header", "start code", "packet", "blank sector"};
    r_.cut = true;
    r_.cut_offset = in_.offset() + static_cast<long long>(in_.ensure(0));
    r_.cut_start = offset;
    r_.cut_missing = length < 0 ? -1 : offset + length - r_.cut_offset;
    const bool before_packet = what == piece::start_code && in_pack_ && offset == header_end_;
    r_.cut_in = what == piece::pack_header || before_packet ? cut_place::pack_header
                : what == piece::blank_sector               ? cut_place::blank_sector
                                                            : cut_place::packet;
    r_.cut_pack = what == piece::pack_header ? offset : in_pack_ && what != piece::blank_sector ? pack_start_ : -1;
    // The pack cut short is no pack size to count.
    if (r_.cut_pack == pack_start_) in_pack_ = false;
    const std::string missing = length < 0 ? ", before its length"
                                           : ", " + std::to_string(r_.cut_missing) + " of its " +
                                                 std::to_string(length) + " bytes missing";
    r_.oddities.push_back(std::string("the input ends inside a ") + names[static_cast<std::size_t>(what)] + " that starts" +
                          at(offset) + missing + "; read up to the cut" + at(r_.cut_offset));
}

void reader::finish() {
    end_pack();
    close_part();
    end_parts();
    r_.pack_size = pack_sizes_.most();
    r_.packets_per_pack = packets_.most();
    r_.pack_size_varies = r_.min_pack_size != r_.max_pack_size;
    r_.bytes = in_.offset();
    r_.cdxa = in_.cdxa();
    const double span = r_.duration_seconds();
    for (std::size_t i = 0; i < r_.streams.size(); ++i) {
        stream_info &info = r_.streams[i];
        info.rate_bit_s = span > 0 ? static_cast<double>(info.payload_bytes) * 8 / span : 0;
        if (states_[i].sync_losses > 0)
            r_.oddities.push_back("stream " + formats::stream_name(info.id, info.substream) + " lost its frame sync " +
                                  std::to_string(states_[i].sync_losses) + " times");
        if (states_[i].framing_stopped)
            r_.oddities.push_back("stream " + formats::stream_name(info.id, info.substream) +
                                  " is free-format audio: its frames are not counted");
    }
    if (listener_ != nullptr) listener_->end();
}

bool reader::run() {
    if (!in_.start(error_)) return false;
    if (!find_first_pack())
        return in_.fault().message.empty() ? false : fail(in_.fault().message, in_.fault().offset);
    for (;;) {
        std::size_t n = in_.ensure(6);
        if (n == 0) break;
        const std::uint8_t *p = in_.data();
        const long long offset = in_.offset();
        if (n < 4) {  // too short for a start code: zeros at the end, or a cut
            if (std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; }) && r_.packs > 0) {
                if (!zero_run()) return false;
                continue;
            }
            if (r_.packs == 0) return not_a_program_stream(p, n, offset);
            cut(offset, piece::start_code, 4);
            break;
        }
        const bool start_code = p[0] == 0 && p[1] == 0 && p[2] == 1;
        if (!start_code) {
            if (p[0] == 0) {
                if (!zero_run()) return false;
                continue;
            }
            if (r_.packs == 0) return not_a_program_stream_here();
            std::string bytes = formats::hex(p[0]);
            for (std::size_t i = 1; i < 3 && i < n; ++i) bytes += ' ' + formats::hex(p[i]);
            return fail("no start code" + at(offset) + " where a pack or a packet must begin (the bytes there are " +
                            bytes + ")",
                        offset);
        }
        const std::uint8_t id = p[3];
        if (r_.packs == 0 && id != formats::pack_start_code) return not_a_program_stream_here();
        if (id == formats::pack_start_code) {
            n = in_.ensure(14 + 7);
            if (n < 12) {
                cut(offset, piece::pack_header, pack_header_length(in_.data(), n));
                break;
            }
            if (!pack_header(in_.data(), n)) {
                if (r_.cut) break;
                return false;
            }
            continue;
        }
        if (id == formats::program_end_code) {  // the last bytes of its pack
            in_.consume(4);
            if (in_pack_) pack_end_ = in_.offset();
            end_pack();
            after_end_code_ = true;
            continue;
        }
        if (id < formats::system_header_code)
            return fail("the start code " + formats::hex(id) + at(offset) +
                            " belongs to an elementary stream, not to the pack layer: the stream is damaged here",
                        offset);
        if (n < 6) {
            cut(offset, piece::packet, -1);
            break;
        }
        const std::size_t length = 6 + ((static_cast<std::size_t>(p[4]) << 8) | p[5]);
        n = in_.ensure(length);
        if (n < length) {
            if (!in_.fault().message.empty()) return fail(in_.fault().message, in_.fault().offset);
            cut(offset, piece::packet, static_cast<long long>(length));
            break;
        }
        p = in_.data();
        const bool ok = id == formats::system_header_code ? system_header(p, length) : pes_packet(p, length);
        if (!ok) return false;
        in_.consume(length);
        if (in_pack_) pack_end_ = in_.offset();
    }
    if (!in_.fault().message.empty()) return fail(in_.fault().message, in_.fault().offset);
    if (r_.cut && r_.streams.empty()) return fail(r_.oddities.back(), r_.cut_offset);
    if (r_.packs == 0) return fail("the input is empty: no program stream", 0);
    finish();
    return true;
}

}  // namespace

bool read_program_stream(byte_source &source, probe_result &result, read_error &error, walk_listener *listener,
                         std::span<const std::uint64_t> cell_starts) {
    result = probe_result{};
    error = read_error{};
    reader r(source, result, error, listener, cell_starts);
    return r.run();
}

}  // namespace program_stream
