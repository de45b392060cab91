#include "program_stream.h"

namespace program_stream {

const char *codec_name(codec c, int layer) {
    switch (c) {
        case codec::mpeg1_video: return "mpeg1video";
        case codec::mpeg2_video: return "mpeg2video";
        case codec::mpeg_audio: return layer == 1 ? "mp1" : layer == 3 ? "mp3" : "mp2";
        case codec::ac3: return "ac3";
        case codec::lpcm: return "lpcm";
        case codec::dts: return "dts";
        case codec::subpicture: return "subpicture";
        case codec::navigation: return "nav";
        default: return "other";
    }
}

const stream_info *probe_result::first_video() const {
    for (const stream_info &s : streams)
        if (s.kind == codec::mpeg1_video || s.kind == codec::mpeg2_video) return &s;
    return nullptr;
}

const stream_info *probe_result::first_audio() const {
    for (const stream_info &s : streams)
        if (s.kind == codec::mpeg_audio || s.kind == codec::ac3 || s.kind == codec::lpcm) return &s;
    return nullptr;
}

double probe_result::duration_seconds() const {
    return scr_span > 0 ? static_cast<double>(scr_span) / 27000000.0 : 0;
}

double probe_result::measured_mux_rate_bit_s() const {
    const double span = duration_seconds();
    return span > 0 ? static_cast<double>(span_bytes) * 8 / span : 0;
}

}  // namespace program_stream
