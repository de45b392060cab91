// The mux rate real multiplexers of each format need, stream by stream: a
// VCD, SVCD or DVD multiplex has the format's own packs whatever the job's
// record says, so each kind of stream costs its multiplexers a share of
// its own rate more than the stream carries (pack and packet headers as
// they write them, padded audio sectors, VCD's 2352-byte sectors, SVCD's
// alignment), never less than its own bytes and headers nor less than a
// bit of video; a format may add a fixed cost (DVD's navigation packs); and
// a job may need a floor whatever its video carries: the pace of a muxer
// that writes the format's sectors at a fixed rate, or the start-up of
// first pictures that must arrive within a muxer's preload beside their
// audio. The costs are fitted to the needs measured by
// scripts/measure-margins.sh over several kinds of picture and two lengths
// (the table programs/vetro-check/margins.tsv, fitted by scripts/fit-margins.py).
#ifndef VETRO_CHECK_MARGIN_MODEL_H
#define VETRO_CHECK_MARGIN_MODEL_H

#include <cstdint>
#include <string>

#include "extra_streams.h"
#include "vetro.h"

namespace vetro_check {

struct format_margin {
    std::int32_t mux_type;
    const char *name;
    // Multiplexed bits per million bits of each kind of stream, with the
    // format's own packs; 0 where the rules' need carries every job.
    std::int64_t video_ppm, mpeg_audio_ppm, ac3_ppm, pcm_ppm, dts_ppm;
    std::int64_t fixed_units;  // added whatever the rates, units of 400 bit/s
    std::int64_t floor_units;  // the least any job of the format needs, 0 for none
    std::int64_t floor_audio_ppm;  // what the floor grows by per million bits of audio
    std::int32_t ceiling;      // the format's standard mux rate, units; 0 for none
    const char *why;           // where the margin goes, for the advice
};

// The model of a multiplex type; null for one without (the cross-check
// switched off, codes no format has).
const format_margin *margin_of(std::int32_t mux_type);

// The recommended mux rate for `job`, whose rules' need is `need` units:
// what its streams cost the format's multiplexers, rounded up to a whole
// unit, plus the fixed cost; never below the floor (grown by its share of
// the audio), nor below the need itself (a rate the rules refuse is no advice). It grows with each rate.
// The video rate is the one the library counts, and a negative rate counts
// as none. With `extra`, its audio streams pay their kinds' costs too
// (subpictures are not counted: their cost in a multiplex was not
// measured). Integer arithmetic throughout; at most INT32_MAX. With no
// model, the need.
std::int32_t recommended_rate(const mpeg_all_settings &job, std::int64_t need, const format_margin *margin,
                              const extra_streams *extra = nullptr);

// Whether the format's multiplexers cost more than the rules count.
bool measured_costs(const format_margin &margin);

// What the recommended rate spends beyond the need, in words: "about
// 1.2 % more than the rule counts (where it goes)", to a tenth of a percent,
// or "no more than the rule counts".
std::string margin_text(const format_margin &margin, std::int64_t need, std::int64_t recommended);

}  // namespace vetro_check

#endif
