/*
 * Turns the findings of a probe into what a caller shows or chooses by: codec names, the first
 * usable video and audio stream, and the duration and mux rate, both worked out from the SCR span.
 */
#include "program_stream.h"

namespace program_stream {

const char *codec_name(codec c, int layer) {
    switch (c) {
        case codec::mpeg1_video: return "mpeg1video";
        case codec::mpeg2_video: return "mpeg2video";
        // Only layers 1 and 3 are told apart; any other value, an unset 0 included, gives "mp2".
        case codec::mpeg_audio: return layer == 1 ? "mp1" : layer == 3 ? "mp3" : "mp2";
        case codec::ac3: return "ac3";
        case codec::lpcm: return "lpcm";
        case codec::dts: return "dts";
        case codec::subpicture: return "subpicture";
        case codec::navigation: return "nav";
        case codec::h264: return "h264";
        case codec::hevc: return "hevc";
        case codec::mpeg4_video: return "mpeg4";
        case codec::vc1: return "vc1";
        default: return "other";
    }
}

const char *codec_title(codec c) {
    switch (c) {
        case codec::mpeg1_video: return "MPEG-1 video";
        case codec::mpeg2_video: return "MPEG-2 video";
        case codec::mpeg_audio: return "MPEG audio";
        case codec::ac3: return "AC-3";
        case codec::lpcm: return "LPCM";
        case codec::dts: return "DTS";
        case codec::subpicture: return "subpictures";
        case codec::navigation: return "navigation";
        case codec::h264: return "H.264";
        case codec::hevc: return "HEVC";
        case codec::mpeg4_video: return "MPEG-4 Part 2 video";
        case codec::vc1: return "VC-1";
        default: return "a stream this reader does not decode";
    }
}

bool foreign_video(codec c) {
    return c == codec::h264 || c == codec::hevc || c == codec::mpeg4_video || c == codec::vc1;
}

// The pointer is into `streams`, so it holds only while that element stays in place; null when no
// stream matches.
const stream_info *probe_result::first_video() const {
    for (const stream_info &s : streams)
        if (s.kind == codec::mpeg1_video || s.kind == codec::mpeg2_video) return &s;
    return nullptr;
}

// DTS does not count here, so an input whose only audio is DTS gives null.
const stream_info *probe_result::first_audio() const {
    for (const stream_info &s : streams)
        if (s.kind == codec::mpeg_audio || s.kind == codec::ac3 || s.kind == codec::lpcm) return &s;
    return nullptr;
}

// A span of zero or less gives 0, which callers must take as unknown.
double probe_result::duration_seconds() const {
    return scr_span > 0 ? static_cast<double>(scr_span) / static_cast<double>(formats::clock_hz) : 0;
}

// The product is taken in double, so large byte counts cannot overflow: 2,520,000 bytes over 4 s
// give 5,040,000 bit/s. Without a duration it is 0, not a division by zero.
double probe_result::measured_mux_rate_bit_s() const {
    const double span = duration_seconds();
    return span > 0 ? static_cast<double>(span_bytes) * 8 / span : 0;
}

}  // namespace program_stream
