// The delivery replay: bytes into each stream's buffer as the packs deliver
// them, access units out at their decode times.
#include <algorithm>
#include <array>
#include <deque>
#include <utility>

#include "program_stream.h"

namespace program_stream {
namespace {

constexpr double ticks_per_second = 27000000.0;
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

struct stream_replay {
    static constexpr std::size_t kept = 8;  // a power of two
    std::array<chunk, kept> recent{};  // the latest payloads, newest at `newest`
    std::size_t used = 0, newest = 0;
    bool has_open = false;
    long long open_start = 0, open_decode = 0;
    std::deque<waiting_unit> waiting;  // units not yet decoded, in decode order
    bool has_pending = false;          // the newest payload's buffer check waits for its units
    long long bound = 0;
    stream_delivery out;
};

}  // namespace

struct delivery_replay::state {
    int pace = 0;
    bool off_sectors = false;  // at the disc's pace: a pack that is not in a sector of its own
    long long packs = 0, last_pack_offset = 0;
    long long sector_bytes = 2324;
    long long first_scr = -1;
    chunk pack;  // the current pack's fields
    std::vector<stream_replay> streams;
    std::vector<stream_delivery> results;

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
    // sectors one after another from the first SCR.
    void time_pack(long long scr, long long mux_rate, long long sector) {
        if (pace > 0) {
            const double sector_time = ticks_per_second / pace;
            pack.per_byte = sector_time / static_cast<double>(sector_bytes);
            pack.start = static_cast<double>(first_scr) + static_cast<double>(sector) * sector_time + pack.per_byte;
            return;
        }
        pack.per_byte = mux_rate > 0 ? ticks_per_second / (50.0 * static_cast<double>(mux_rate)) : 0;
        pack.start = static_cast<double>(scr) - static_cast<double>(scr_field_end) * pack.per_byte;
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

    double seconds(double ticks) const { return (ticks - static_cast<double>(first_scr)) / ticks_per_second; }

    void judge(stream_replay &s, long long last_position) {
        if (last_position < s.open_start) return;  // an empty unit
        const double last = arrival_of(s, last_position);
        const double decode = static_cast<double>(s.open_decode);
        if (last <= decode + tolerance) return;
        stream_delivery &o = s.out;
        if (o.late_units++ == 0) o.first_late_seconds = seconds(decode);
        o.worst_late_ms = std::max(o.worst_late_ms, (last - decode) / 27000.0);
        if (decode > static_cast<double>(first_scr) + ticks_per_second && o.late_after_startup++ == 0)
            o.first_late_after_startup_seconds = seconds(decode);
    }

    // The buffer while `c` arrives: each unit leaves at its decode time
    // with every byte before the next waiting unit's start.
    void check_buffer(stream_replay &s, const chunk &c) {
        if (c.length <= 0) return;
        const double begin = arrival(c, c.offset), end = arrival(c, c.offset + c.length - 1);
        bool overflowed = false;
        const auto fullness = [&](long long arrived, double at) {
            const long long held = s.waiting.empty() ? 0 : std::max(0LL, arrived - s.waiting.front().start);
            s.out.max_fullness = std::max(s.out.max_fullness, held);
            if (s.bound > 0 && held > s.bound && !overflowed) {
                overflowed = true;
                if (s.out.overflows++ == 0) s.out.first_overflow_seconds = seconds(at);
            }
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
    }
};

delivery_replay::delivery_replay(int disc_sectors_per_second, long long sector_bytes) : state_(new state) {
    state_->pace = disc_sectors_per_second;
    state_->sector_bytes = sector_bytes > 0 ? sector_bytes : 2324;
}

delivery_replay::~delivery_replay() = default;

void delivery_replay::pack(long long offset, long long scr, long long mux_rate, long long sector) {
    // A disc reads sectors: packs that are not one a sector have no pace.
    if (state_->pace > 0 && state_->packs++ > 0 && (offset - state_->last_pack_offset) % state_->sector_bytes != 0)
        state_->off_sectors = true;
    state_->last_pack_offset = offset;
    if (state_->off_sectors) return;
    if (state_->first_scr < 0) state_->first_scr = scr;
    state_->pack.pack_offset = offset;
    state_->time_pack(scr, mux_rate, sector);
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
    s.bound = buffer_bound;
    s.out.buffer_bound = buffer_bound;
}

void delivery_replay::unit(std::size_t stream, long long position, long long decode_time) {
    if (state_->off_sectors) return;
    stream_replay &s = state_->stream(stream);
    if (s.has_open) state_->judge(s, position - 1);
    // The first unit holds whatever of its stream came before it.
    const long long start = s.has_open ? position : 0;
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
        if (s.has_pending) state_->check_buffer(s, s.recent[s.newest]);
        s.has_pending = false;
        if (s.has_open && s.used > 0) {
            const chunk &last = s.recent[s.newest];
            state_->judge(s, last.position + last.length - 1);
        }
        s.has_open = false;
        s.out.judged = s.out.units > 0;
        state_->results.push_back(s.out);
    }
}

const std::vector<stream_delivery> &delivery_replay::streams() const { return state_->results; }

bool delivery_replay::in_sectors() const { return !state_->off_sectors; }

void walk_fanout::pack(long long offset, long long scr, long long mux_rate, long long sector) {
    for (walk_listener *l : listeners_) l->pack(offset, scr, mux_rate, sector);
}

void walk_fanout::data(std::size_t stream, long long offset, long long position, long long length,
                       long long buffer_bound) {
    for (walk_listener *l : listeners_) l->data(stream, offset, position, length, buffer_bound);
}

void walk_fanout::unit(std::size_t stream, long long position, long long decode_time) {
    for (walk_listener *l : listeners_) l->unit(stream, position, decode_time);
}

void walk_fanout::end() {
    for (walk_listener *l : listeners_) l->end();
}

void walk_fanout::stamps(std::size_t stream, long long offset, long long pts, long long dts) {
    for (walk_listener *l : listeners_) l->stamps(stream, offset, pts, dts);
}

}  // namespace program_stream
