// The streams a job carries beyond the record's one video and one audio
// stream: further audio tracks (--extra-audio) and subpicture or subtitle
// streams (--subpictures). The library's record cannot hold them; --fit and
// the disc answers count them by the margin model's measured costs.
#ifndef VETRO_CHECK_EXTRA_STREAMS_H
#define VETRO_CHECK_EXTRA_STREAMS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json_writer.h"
#include "program_stream.h"
#include "vetro.h"

namespace vetro_check {

enum class audio_kind { mpeg_audio, ac3, pcm, dts };

struct extra_audio {
    audio_kind kind = audio_kind::mpeg_audio;
    std::int64_t bit_s = 0;   // as the stream carries it
    int period_bits = 0;      // pcm and pcm32: bits a sample period at the job's sample rate, until resolved
    std::string name;         // "ac3:192", as typed or read
};

// What one subpicture stream costs on the disc when its rate is not given:
// 57 packs of 2048 bytes in 60 s, the multiplex spumux made of 19 two-line
// subtitles, one every 3 s (scripts/measure-subpictures.sh), rounded up.
inline constexpr std::int64_t default_subpicture_bit_s = 15565;

struct extra_streams {
    std::vector<extra_audio> audio;
    std::int64_t subpictures = 0;
    std::int64_t subpicture_bit_s = default_subpicture_bit_s;  // each
    // A probed file's streams that no option has added to: the file is what
    // it is, so its counts are no usage error (--as judges them: F020, F023,
    // F024).
    bool read_from_file = false;
    // The first of `audio` is the file's first audio stream, which the
    // record could not carry: an --audio takes its place.
    bool first_left_out = false;
};

// The --extra-audio forms --audio does not have: lpcm:RATE:CHANNELS:BITS
// (a DVD's LPCM: 48 or 96 kHz, 1 to 8 channels, 16, 20 or 24 bits, at most
// 6.144 Mbit/s) and dts:KBIT (32 to 6144 kbit/s). False, with `error`
// empty, for any other form; with `error` set, for a bad one of these.
bool parse_lpcm_or_dts(const std::string &text, extra_audio &audio, std::string &error);

// --subpictures N[:RATE].
bool parse_subpictures(const std::string &text, extra_streams &streams, std::string &error);

// The pcm forms' rates from the job's sample rate, and each format's limits
// on its streams: usage errors naming the format.
bool settle_extra_streams(const mpeg_all_settings &job, extra_streams &streams, std::string &error);

// The streams of a probed file beyond its first audio stream.
extra_streams extra_streams_of(const program_stream::probe_result &file, bool first_audio_in_record);

// "the video and 2 audio streams, and 1 subpicture stream at 15565 bit/s".
std::string streams_text(const mpeg_all_settings &job, const extra_streams &streams);

// The JSON object of the "streams" key.
void extra_streams_json(json_writer &j, const extra_streams &streams);

}  // namespace vetro_check

#endif
