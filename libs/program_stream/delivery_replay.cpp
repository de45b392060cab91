// The delivery replay: bytes into each stream's buffer as the packs deliver
// them, access units out at their decode times.
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "program_stream.h"

namespace program_stream {
namespace {

constexpr double clock_hz = formats::clock_hz;  // in double, as the replay counts time
constexpr long long scr_field_end = 8;  // the pack header's byte that ends the SCR base
constexpr double tolerance = 300;       // one 90 kHz tick: time stamps are rounded to it

// Payload bytes of one packet, and the pack that delivers them: its byte
// `pack_offset` arrives at `start`, each byte after it `per_byte` later.
struct chunk {
    long long position = 0, length = 0, offset = 0;
    long long pack_offset = 0;
    double start = 0, per_byte = 0;
};

struct waiting_unit {
    long long start, decode;
};

// A packet judged before any bound was known: its peak and when.
struct unbounded_packet {
    long long peak;
    double seconds;
};

struct stream_replay {
    static constexpr std::size_t kept = 256;  // a power of two: the pictures held before a first stamp reach back
    std::array<chunk, kept> recent{};  // the latest payloads, newest at `newest`
    std::size_t used = 0, newest = 0;
    bool has_open = false;
    long long open_start = 0, open_decode = 0;
    long long part_position = -1;      // the stream's first byte in this part, -1 before it
    std::deque<waiting_unit> waiting;  // units not yet decoded, in decode order
    bool has_pending = false;          // the newest payload's buffer check waits for its units
    long long bound = 0;
    std::vector<unbounded_packet> unbounded;  // while `bound` is 0
    stream_delivery out;
    double watched_until = -1;         // 27 MHz: a watcher has been told of this second's peak up to here
    long long watched_peak = -1;
};

}  // namespace

struct delivery_replay::state {
    int pace = 0;
    bool capped = false;
    bool off_sectors = false;  // at the disc's pace: a pack that is not in a sector of its own
    long long packs = 0, last_pack_offset = 0;
    long long sector_bytes = 2324;
    // The part being replayed: its first SCR and sector, and the file's
    // time at its start (the parts before, summed).
    long long first_scr = -1, first_sector = 0;
    double part_base_seconds = 0;
    long long last_scr = 0;
    double last_fixed = 0;     // at the disc's pace: when the fixed pace reads the latest pack
    double previous_end = -1;  // capped: when the latest pack's sector has been read
    long long previous_sector = 0;
    double drift = 0;          // seconds, the parts before
    chunk pack;  // the current pack's fields
    std::vector<stream_replay> streams;
    std::vector<stream_delivery> results;
    arrival_listener *observer = nullptr;
    buffer_listener *watcher = nullptr;

    stream_replay &stream(std::size_t index) {
        if (index >= streams.size()) streams.resize(index + 1);
        return streams[index];
    }

    // When the last bit of the byte at `offset`, delivered by `c`'s pack, has arrived.
    static double arrival(const chunk &c, long long offset) {
        return c.start + static_cast<double>(offset - c.pack_offset) * c.per_byte;
    }

    // The pack's timing: from its SCR at the mux rate (50 bytes a second a
    // unit), counted from the byte that ends the SCR field; or the disc's
    // sectors one after another from the part's first SCR; or, capped, the
    // later of the two.
    void time_pack(long long offset, long long scr, long long mux_rate, long long sector) {
        const double mux_per_byte = mux_rate > 0 ? clock_hz / (50.0 * static_cast<double>(mux_rate)) : 0;
        const double scr_start = static_cast<double>(scr) - static_cast<double>(scr_field_end) * mux_per_byte;
        pack.per_byte = mux_per_byte;
        pack.start = scr_start;
        if (pace > 0) {
            const double sector_time = clock_hz / pace;
            const double disc_per_byte = sector_time / static_cast<double>(sector_bytes);
            last_fixed = static_cast<double>(first_scr) + static_cast<double>(sector - first_sector) * sector_time;
            if (!capped) {
                pack.per_byte = disc_per_byte;
                pack.start = last_fixed + disc_per_byte;
            } else {
                pack.per_byte = std::max(disc_per_byte, mux_per_byte);
                // Zero sectors between take their time too.
                if (previous_end >= 0)
                    pack.start = std::max(scr_start, previous_end + pack.per_byte +
                                                         static_cast<double>(sector - previous_sector - 1) * sector_time);
                previous_end = pack.start + static_cast<double>(sector_bytes - 1) * pack.per_byte;
                previous_sector = sector;
            }
        }
        last_scr = scr;
        if (observer != nullptr) observer->arrived({offset, pack.start, pack.per_byte, scr_start, mux_per_byte});
    }

    // The arrival of a stream's byte at `position`, from the payloads kept.
    double arrival_of(const stream_replay &s, long long position) const {
        const chunk *oldest = nullptr;
        for (std::size_t k = 0; k < s.used; ++k) {
            const chunk &c = s.recent[(s.newest - k) & (stream_replay::kept - 1)];
            if (position >= c.position && position < c.position + c.length)
                return arrival(c, c.offset + (position - c.position));
            oldest = &c;
        }
        return oldest ? arrival(*oldest, oldest->offset) : static_cast<double>(first_scr);
    }

    // Told at a stream's first packet of each second, and at each higher;
    // the second's end kept in ticks of the part's clock.
    void watch_peak(stream_replay &s, double at_ticks, long long peak) {
        if (at_ticks < s.watched_until && peak <= s.watched_peak) return;
        const double at = seconds(at_ticks);
        if (at_ticks >= s.watched_until)
            s.watched_until = static_cast<double>(first_scr) + (std::floor(at) + 1 - part_base_seconds) * clock_hz;
        s.watched_peak = peak;
        watcher->buffer(index_of(s), at, peak, s.bound);
    }

    std::size_t index_of(const stream_replay &s) const { return static_cast<std::size_t>(&s - streams.data()); }

    // The file's time: the parts before, and this part's from its first SCR.
    double seconds(double ticks) const {
        return part_base_seconds + (ticks - static_cast<double>(first_scr)) / clock_hz;
    }

    void judge(stream_replay &s, long long last_position) {
        if (last_position < s.open_start) return;  // an empty unit
        const double last = arrival_of(s, last_position);
        const double decode = static_cast<double>(s.open_decode);
        if (last <= decode + tolerance) return;
        stream_delivery &o = s.out;
        if (o.late_units++ == 0) o.first_late_seconds = seconds(decode);
        if (watcher != nullptr) watcher->late(index_of(s), seconds(decode));
        o.worst_late_ms = std::max(o.worst_late_ms, (last - decode) / 27000.0);
        if (decode > static_cast<double>(first_scr) + clock_hz && o.late_after_startup++ == 0)
            o.first_late_after_startup_seconds = seconds(decode);
    }

    static void overflow(stream_delivery &o, double at) {
        if (o.overflows++ == 0 || at < o.first_overflow_seconds) o.first_overflow_seconds = at;
    }

    // The buffer while `c` arrives: each unit leaves at its decode time
    // with every byte before the next waiting unit's start.
    void check_buffer(stream_replay &s, const chunk &c) {
        if (c.length <= 0) return;
        const double begin = arrival(c, c.offset), end = arrival(c, c.offset + c.length - 1);
        long long peak = 0;
        double peak_at = end, over_at = -1;
        const auto fullness = [&](long long arrived, double at) {
            const long long held = s.waiting.empty() ? 0 : std::max(0LL, arrived - s.waiting.front().start);
            if (held > peak) peak = held, peak_at = at;
            if (s.bound > 0 && held > s.bound && over_at < 0) over_at = at;
        };
        while (!s.waiting.empty() && static_cast<double>(s.waiting.front().decode) <= end) {
            const double decode = static_cast<double>(s.waiting.front().decode);
            if (decode >= begin) {  // just before it leaves
                const double part = end > begin ? (decode - begin) / (end - begin) : 1.0;
                fullness(c.position + static_cast<long long>(part * static_cast<double>(c.length)), decode);
            }
            s.waiting.pop_front();
        }
        fullness(c.position + c.length, end);
        s.out.max_fullness = std::max(s.out.max_fullness, peak);
        if (watcher != nullptr) watch_peak(s, peak_at, peak);
        if (over_at >= 0) overflow(s.out, seconds(over_at));
        if (s.bound > 0) return;
        ++s.out.unbounded_packets;
        if (s.unbounded.size() < max_unbounded_packets)
            s.unbounded.push_back({peak, seconds(peak_at)});
        else
            s.out.unbounded_judged = false;
    }

    // The packets that came before a bound was known, against `bound`.
    static void judge_unbounded(stream_replay &s, long long bound) {
        for (const unbounded_packet &p : s.unbounded)
            if (p.peak > bound) overflow(s.out, p.seconds);
        s.unbounded.clear();
        s.unbounded.shrink_to_fit();
    }

    // The stream's last unit in this part ends at its last byte so far.
    void close(stream_replay &s) {
        if (s.has_pending) check_buffer(s, s.recent[s.newest]);
        s.has_pending = false;
        if (s.has_open && s.used > 0) {
            const chunk &last = s.recent[s.newest];
            judge(s, last.position + last.length - 1);
        }
        s.has_open = false;
        s.waiting.clear();
        s.part_position = -1;
        s.watched_until = -1;
    }

    void end_part() {
        if (first_scr >= 0) {
            part_base_seconds += static_cast<double>(last_scr - first_scr) / clock_hz;
            if (pace > 0) drift += (static_cast<double>(last_scr) - last_fixed) / clock_hz;
        }
        first_scr = -1;
        previous_end = -1;
    }
};

delivery_replay::delivery_replay(int disc_sectors_per_second, long long sector_bytes, pacing how)
    : state_(new state) {
    hear_no_stamps();  // a replay times payloads by the clock, not by their stamps
    state_->pace = disc_sectors_per_second;
    state_->capped = how == pacing::capped;
    state_->sector_bytes = sector_bytes > 0 ? sector_bytes : 2324;
}

delivery_replay::~delivery_replay() = default;

void delivery_replay::pack(long long offset, long long scr, long long mux_rate, long long sector) {
    // A disc reads sectors: packs that are not one a sector have no pace.
    if (state_->pace > 0 && state_->packs++ > 0 && (offset - state_->last_pack_offset) % state_->sector_bytes != 0)
        state_->off_sectors = true;
    state_->last_pack_offset = offset;
    if (state_->off_sectors) {
        fall_quiet();
        return;
    }
    if (state_->first_scr < 0) {
        state_->first_scr = scr;
        state_->first_sector = sector;
    }
    state_->pack.pack_offset = offset;
    state_->time_pack(offset, scr, mux_rate, sector);
}

void delivery_replay::part_start(const part & /*p*/) {
    if (state_->off_sectors) return;
    for (stream_replay &s : state_->streams) state_->close(s);
    state_->end_part();
}

void delivery_replay::data(std::size_t stream, long long offset, long long position, long long length,
                           long long buffer_bound) {
    if (state_->off_sectors) return;
    stream_replay &s = state_->stream(stream);
    if (s.has_pending) state_->check_buffer(s, s.recent[s.newest]);
    chunk c = state_->pack;
    c.position = position;
    c.length = length;
    c.offset = offset;
    s.newest = (s.newest + 1) & (stream_replay::kept - 1);
    s.recent[s.newest] = c;
    s.used = std::min(s.used + 1, s.recent.size());
    s.has_pending = true;
    if (s.part_position < 0) s.part_position = position;
    // The first bound known judges the packets before it too.
    if (s.bound == 0 && buffer_bound > 0) state::judge_unbounded(s, buffer_bound);
    s.bound = buffer_bound;
    s.out.buffer_bound = buffer_bound;
}

void delivery_replay::unit(std::size_t stream, long long position, long long decode_time) {
    if (state_->off_sectors) return;
    stream_replay &s = state_->stream(stream);
    if (s.has_open) state_->judge(s, position - 1);
    // The part's first unit holds whatever of its stream came before it.
    const long long start = s.has_open ? position : std::max(0LL, std::min(position, s.part_position));
    if (s.waiting.size() >= max_waiting_units) s.waiting.pop_front();
    s.waiting.push_back({start, decode_time});
    s.has_open = true;
    s.open_start = start;
    s.open_decode = decode_time;
    ++s.out.units;
}

void delivery_replay::end() {
    state_->results.clear();
    if (state_->off_sectors) {
        state_->streams.clear();
        return;
    }
    for (stream_replay &s : state_->streams) {
        state_->close(s);
        s.out.judged = s.out.units > 0;
        state_->results.push_back(s.out);
    }
    state_->end_part();
}

void delivery_replay::judge_unbounded(std::size_t stream, long long bound) {
    if (stream >= state_->results.size() || stream >= state_->streams.size() || bound <= 0) return;
    stream_replay &s = state_->streams[stream];
    if (s.bound > 0) return;
    s.out = state_->results[stream];
    state::judge_unbounded(s, bound);
    s.out.buffer_bound = bound;
    s.bound = bound;
    state_->results[stream] = s.out;
}

void delivery_replay::observe(arrival_listener *listener) { state_->observer = listener; }
void delivery_replay::watch(buffer_listener *listener) { state_->watcher = listener; }

double delivery_replay::file_seconds(long long ticks) const { return state_->seconds(static_cast<double>(ticks)); }

const std::vector<stream_delivery> &delivery_replay::streams() const { return state_->results; }

bool delivery_replay::in_sectors() const { return !state_->off_sectors; }

double delivery_replay::drift_seconds() const { return state_->drift; }

walk_fanout::walk_fanout(std::vector<walk_listener *> listeners) : listeners_(std::move(listeners)), told_(listeners_) {
    for (walk_listener *l : listeners_) {
        if (l->hears_payloads()) heard_.push_back(l);
        if (l->hears_stamps()) stamped_.push_back(l);
    }
    if (stamped_.empty()) hear_no_stamps();
}

void walk_fanout::pack(long long offset, long long scr, long long mux_rate, long long sector) {
    if (heard_.size() == 1) {  // the one left: no loop kept across its call
        walk_listener *only = heard_.front();
        only->pack(offset, scr, mux_rate, sector);
        if (only->quiet()) [[unlikely]]
            forget_quiet();
        return;
    }
    pack_to_all(offset, scr, mux_rate, sector);
}

void walk_fanout::pack_to_all(long long offset, long long scr, long long mux_rate, long long sector) {
    bool fell_quiet = false;
    for (walk_listener *l : heard_) {
        l->pack(offset, scr, mux_rate, sector);
        fell_quiet = fell_quiet || l->quiet();
    }
    if (fell_quiet) forget_quiet();
}

void walk_fanout::forget_quiet() {
    std::erase_if(told_, [](const walk_listener *l) { return l->quiet(); });
    std::erase_if(heard_, [](const walk_listener *l) { return l->quiet(); });
    std::erase_if(stamped_, [](const walk_listener *l) { return l->quiet(); });
}

// Once the others fall quiet, one listener is most often left, and one
// that hears stamps: the events of every packet go straight on to it, the
// loop kept apart so that the call keeps nothing for after it.
namespace {

[[gnu::noinline]] void data_to_all(const std::vector<walk_listener *> &heard, std::size_t stream, long long offset,
                                   long long position, long long length, long long buffer_bound) {
    for (walk_listener *l : heard) l->data(stream, offset, position, length, buffer_bound);
}

[[gnu::noinline]] void stamps_to_all(const std::vector<walk_listener *> &stamped, std::size_t stream, long long offset,
                                     long long pts, long long dts) {
    for (walk_listener *l : stamped) l->stamps(stream, offset, pts, dts);
}

[[gnu::noinline]] void unit_to_all(const std::vector<walk_listener *> &heard, std::size_t stream, long long position,
                                   long long decode_time) {
    for (walk_listener *l : heard) l->unit(stream, position, decode_time);
}

}  // namespace

void walk_fanout::data(std::size_t stream, long long offset, long long position, long long length,
                       long long buffer_bound) {
    if (heard_.size() == 1) return heard_.front()->data(stream, offset, position, length, buffer_bound);
    data_to_all(heard_, stream, offset, position, length, buffer_bound);
}

void walk_fanout::unit(std::size_t stream, long long position, long long decode_time) {
    if (told_.size() == 1) return told_.front()->unit(stream, position, decode_time);
    unit_to_all(told_, stream, position, decode_time);
}

void walk_fanout::end() {
    for (walk_listener *l : listeners_) l->end();
}

void walk_fanout::part_start(const part &p) {
    for (walk_listener *l : told_) l->part_start(p);
}

void walk_fanout::system_header(long long offset) {
    for (walk_listener *l : told_) l->system_header(offset);
}

void walk_fanout::sequence_header(std::size_t stream, long long position) {
    for (walk_listener *l : told_) l->sequence_header(stream, position);
}

void walk_fanout::navigation(long long offset, const std::uint8_t *payload, std::size_t size) {
    for (walk_listener *l : heard_) l->navigation(offset, payload, size);
}

void walk_fanout::gop(std::size_t stream, long long position) {
    for (walk_listener *l : told_) l->gop(stream, position);
}

void walk_fanout::picture(std::size_t stream, const picture_info &p) {
    for (walk_listener *l : told_) l->picture(stream, p);
}

void walk_fanout::stamps(std::size_t stream, long long offset, long long pts, long long dts) {
    if (stamped_.size() == 1) return stamped_.front()->stamps(stream, offset, pts, dts);
    stamps_to_all(stamped_, stream, offset, pts, dts);
}

}  // namespace program_stream
