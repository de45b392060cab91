// A walk listener that keeps every event, for tests that compare one
// reading of a stream with another.
#ifndef VETRO_TESTS_PROBE_WALK_RECORDER_H
#define VETRO_TESTS_PROBE_WALK_RECORDER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "program_stream.h"

// Keeps what the reader tells a listener, so that a test can look at a walk after it ends or set
// it beside another. Each vector holds its own kind of event in the order told, but the order
// between vectors is lost; the three kinds of header share one vector and so stay in order among
// themselves. The read functions run the reader once with a fresh recorder and return a `reading`
// with outcome, error and events together, and the overload taking a second listener sends the
// same walk to both.
struct walk_recorder final : program_stream::walk_listener {
    struct pack_event {
        long long offset, scr, mux_rate, sector;
        bool operator==(const pack_event &) const = default;
    };
    struct data_event {
        std::size_t stream;
        // `position` counts the stream's own bytes, where `offset` is a place in the file. A
        // `buffer_bound` of 0 means that none is known.
        long long offset, position, length, buffer_bound;
        bool operator==(const data_event &) const = default;
    };
    struct unit_event {
        std::size_t stream;
        long long position, decode_time;
        bool operator==(const unit_event &) const = default;
    };
    struct stamp_event {
        std::size_t stream;
        long long offset, pts, dts;
        bool operator==(const stamp_event &) const = default;
    };
    std::vector<pack_event> packs;
    std::vector<data_event> data_events;
    std::vector<unit_event> units;
    std::vector<stamp_event> stamp_events;
    // A video header (0xB3, 0xB8) or a system header (0xBB, at a byte offset).
    struct header_event {
        int code;
        std::size_t stream;
        long long at;
        bool operator==(const header_event &) const = default;
    };
    std::vector<program_stream::picture_info> pictures;
    std::vector<header_event> headers;
    std::vector<program_stream::part> part_starts;
    // A count, not a flag, so an end told twice shows as 2.
    int ends = 0;

    void pack(long long offset, long long scr, long long mux_rate, long long sector) override {
        packs.push_back({offset, scr, mux_rate, sector});
    }
    void data(std::size_t stream, long long offset, long long position, long long length,
              long long buffer_bound) override {
        data_events.push_back({stream, offset, position, length, buffer_bound});
    }
    void unit(std::size_t stream, long long position, long long decode_time) override {
        units.push_back({stream, position, decode_time});
    }
    void stamps(std::size_t stream, long long offset, long long pts, long long dts) override {
        stamp_events.push_back({stream, offset, pts, dts});
    }
    // No single stream owns a system header, so the 0 is only a filler: look at `code` before
    // `stream`.
    void system_header(long long offset) override { headers.push_back({0xBB, 0, offset}); }
    void sequence_header(std::size_t stream, long long position) override {
        headers.push_back({0xB3, stream, position});
    }
    void gop(std::size_t stream, long long position) override { headers.push_back({0xB8, stream, position}); }
    // The stream's index is dropped here, so pictures of two video streams would stand mixed in
    // one vector.
    void picture(std::size_t, const program_stream::picture_info &p) override { pictures.push_back(p); }
    void part_start(const program_stream::part &p) override { part_starts.push_back(p); }
    void end() override { ++ends; }
};

// One whole reading: what it found, or why it failed, and every event.
struct reading {
    bool ok = false;
    program_stream::probe_result result;
    program_stream::read_error error;
    walk_recorder walk;
};

// A failed reading is returned like any other, with `ok` false and the events told up to the
// failure, so callers check `ok` first.
inline reading read_from(program_stream::byte_source &source, std::span<const std::uint64_t> cell_starts = {}) {
    reading r;
    r.ok = program_stream::read_program_stream(source, r.result, r.error, &r.walk, cell_starts);
    return r;
}

inline reading read(const std::vector<std::uint8_t> &data) {
    program_stream::memory_source source(data.data(), data.size());
    return read_from(source);
}

// The same, telling `also` of every event too.
inline reading read(const std::vector<std::uint8_t> &data, program_stream::walk_listener *also) {
    program_stream::memory_source source(data.data(), data.size());
    reading r;
    // The fanout holds the address of `r.walk` and ends with this call, before the caller uses the
    // returned reading.
    program_stream::walk_fanout both({&r.walk, also});
    r.ok = program_stream::read_program_stream(source, r.result, r.error, &both);
    return r;
}

#endif
