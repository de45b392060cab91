// Durations, discs and how a multiplexed stream fills them: the arithmetic
// behind --duration, --disc and --disc-reserve. Exact integers throughout;
// nothing here asks the library.
#ifndef VETRO_CHECK_DISC_H
#define VETRO_CHECK_DISC_H

#include <cstdint>
#include <optional>
#include <string>

#include "disc_formats.h"

namespace vetro_check {

// The longest duration taken, 1000 hours, in microseconds.
inline constexpr std::int64_t max_duration_us = std::int64_t{1000} * 3600 * 1000000;
// The largest size taken, 10^15 bytes.
inline constexpr std::int64_t max_size_bytes = 1000000000000000;

// "5400", "5400.25", "90:00", "1:30:00.5": seconds with a fraction, or
// [H:]MM:SS[.frac] (MM below 60 when H is given, SS always below 60), to
// whole microseconds. Above 0 and at most max_duration_us; more than six
// decimals, or anything else, gives nullopt with `error` saying why.
std::optional<std::int64_t> parse_duration(const std::string &text, std::string &error);

// A size in bytes: digits with an optional fraction and an optional SI (k,
// M, G: powers of 1000) or IEC (Ki, Mi, Gi: powers of 1024) suffix, a B
// allowed after it, any case. A fraction of a byte rounds up when
// `round_up`, else down. At most max_size_bytes.
std::optional<std::int64_t> parse_size(const std::string &text, bool round_up, std::string &error);

// H:MM:SS and seconds, each with the fraction of a second that is not 0:
// "1:13:52 (4432 s)", "0:00:30.5 (30.5 s)".
std::string duration_text(std::int64_t microseconds);

// How a multiplex of `format` fills its sectors: VCD's 2324-byte Form 2
// sectors at a mux rate that counts the disc's raw sectors; SVCD's 2324
// and DVD's 2048-byte sectors at a variable rate, the mux rate a ceiling;
// any other, a file of the mux rate's bytes at a constant rate.
using formats::disc_format;
const char *kind_name(disc_format format);  // "VCD", "SVCD", "DVD", "MPEG"
bool variable_rate(disc_format format);

// The bytes a stream of `format` takes for `duration_us` at `pace_units`
// (of 400 bit/s): whole sectors of its own for VCD, SVCD and DVD.
std::int64_t stream_bytes(disc_format format, std::int64_t pace_units, std::int64_t duration_us);

enum class medium { cd, dvd, size };

// A disc as --disc names it: a named one has a sector count, a size holds
// its bytes.
struct disc_spec {
    std::string name;  // "cd74", or the size as typed
    medium kind = medium::size;
    std::int64_t sectors = 0;  // named discs
    std::int64_t bytes = 0;    // a size
    std::string read_as;       // how a label or a size was read: "the 80-minute CD-R, cd80"; empty for a name
};

// cd74, cd80, cd90, cd99, dvd5, dvd9 (any case); a CD-R's label, 650MB,
// 700MB, 800MB or 870MB, as the disc it names; or a size.
std::optional<disc_spec> parse_disc(const std::string &text, std::string &error);

// The room a disc has for one stream.
struct disc_room {
    std::int64_t sector_bytes = 0;       // stream bytes one disc sector holds
    std::int64_t capacity_sectors = 0;   // the whole disc, in those sectors
    std::int64_t reserve_sectors = 0;    // kept back for the disc's own structure
    std::int64_t available_sectors = 0;  // capacity less reserve, never below 0
    const char *reserve_why = nullptr;   // what the reserve holds
};

// The room on `disc` for a stream of `format`, with the disc's own reserve or
// `reserve_bytes` instead (rounded up to whole sectors).
disc_room room_on(const disc_spec &disc, disc_format format, std::optional<std::int64_t> reserve_bytes);

// The disc sectors `bytes` of stream take.
std::int64_t disc_sectors(const disc_room &room, std::int64_t bytes);

// The longest duration, in whole microseconds, whose stream fits `room` at
// `pace_units`: 0 when not even a microsecond fits, max_duration_us at most.
std::int64_t longest_duration_us(const disc_room &room, disc_format format, std::int64_t pace_units);

}  // namespace vetro_check

#endif
