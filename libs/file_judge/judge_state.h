// The judge's state during a walk, and the tallies its findings come
// from. Plain data in fixed arrays: nothing grows with the file.
#ifndef VETRO_FILE_JUDGE_JUDGE_STATE_H
#define VETRO_FILE_JUDGE_JUDGE_STATE_H

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "file_judge.h"
#include "vbv_model.h"

namespace file_judge::detail {

// One kind of fault, in one stream or the file: how often, and the first.
struct tally {
    long long count = 0;
    long long offset = -1;
    double time_s = -1;
    std::string found;  // of the first
    // The first is rare and costly (its text), the rest a count: the walk
    // keeps only the count inline.
    template <typename Found>
    void add(long long at, double time, Found &&make_found) {
        if (count++ == 0) first(at, time, make_found);
    }
    template <typename Found>
    [[gnu::cold, gnu::noinline]] void first(long long at, double time, Found &make_found) {
        offset = at, time_s = time, found = make_found();
    }
};

struct stream_state {
    long long data_offset = -1, data_position = 0;  // the latest payload
    long long prev_offset = -1, prev_position = 0;  // the one before
    long long first_offset = -1;
    double first_time = -1;
    long long last_decode = -1;  // 27 MHz, in this segment
    long long end_position = 0;
    bool navigation = false;     // private stream 2, told at its first payload
    tally stamp_order;           // F032
};

constexpr std::size_t none = static_cast<std::size_t>(-1);

struct walk_state {
    formats::disc_format format;
    const formats::format_limits &limits;
    const program_stream::probe_result &result;
    std::array<stream_state, program_stream::max_streams> streams{};

    // The limits every pack meets, at hand.
    long long pack_bytes, mux_low, mux_high;

    // Packs and the clock.
    long long packs = 0, pack_offset = -1, pack_sector = 0, pack_packets = 0;
    long long zero_sectors_between = 0;
    double end_time = 0;  // the stream time of the last pack, once the walk has ended
    long long first_scr = -1, scr = -1;
    long long time_origin = 0;  // 27 MHz: stream time runs on across a clock that goes back
    bool back_pending = false;
    long long back_offset = 0, back_from = 0, back_to = 0;
    tally pack_size, packets_per_pack, mux_rate, scr_back, scr_reset;

    // The video stream and its GOPs, VOBUs and buffer.
    std::size_t video = none;
    bool sequence_pending = false;
    bool in_gop = false;
    long long gop_fields = 0, gop_offset = 0, gops = 0;
    double gop_time = 0;
    bool vobu_awaits_video = false;  // a navigation pack, and no video since
    long long nav_pack = -1;     // the pack of the latest navigation packet
    long long nav_packets = 0, nav_offset = 0;  // its private stream 2 packets, where it starts
    double nav_time = 0;
    bool in_vobu = false;
    long long vobu_fields = 0, vobu_offset = 0, vobus = 0;
    double vobu_time = 0;
    tally gop_long, sequence_missing, nav_missing, nav_half, vobu_long, vbv_underflow, off_field;
    long long first_video_stamp = -1;  // 27 MHz, in this segment
    long long rate_num = 0, rate_den = 1;  // the video's frames per second, once known
    program_stream::vbv_model vbv;
    long long vbv_position = 0, vbv_offset = 0, vbv_decode = -1;

    walk_state(formats::disc_format f, const program_stream::probe_result &r)
        : format(f), limits(formats::limits_of(f)), result(r), pack_bytes(limits.pack_size),
          mux_low(limits.mux_units_exact ? limits.max_mux_units : 0), mux_high(limits.max_mux_units) {}
    // The stream time of the latest pack, from the first SCR.
    double now() const { return first_scr < 0 ? 0 : static_cast<double>(scr - time_origin) / formats::clock_hz; }
    // A time on the file's own clock.
    static double clock(long long ticks) { return static_cast<double>(ticks) / formats::clock_hz; }
    long long offset_of(std::size_t stream, long long position) const;
};

// Text pieces the findings share.
std::string seconds(double value);

// A finding from a tally, when it counted any.
void add_finding(std::vector<finding> &out, findings::tag tag, bool failure, const std::string &what,
                 const tally &t, const program_stream::stream_info *stream, const std::string &limit);

// The findings that the stream headers settle, after the walk.
void judge_headers(const walk_state &w, std::vector<finding> &out);

// The findings of how the file reads as a whole: blank sectors, a cut.
void judge_reading(const walk_state &w, std::vector<finding> &out);

}  // namespace file_judge::detail

#endif
