// The ids a program stream names its parts by (ISO/IEC 11172-1, 13818-1,
// and the DVD Book's private stream 1 substreams), its clock, which ids
// carry audio or video, and how the reports name a stream.
#ifndef VETRO_FORMATS_STREAM_IDS_H
#define VETRO_FORMATS_STREAM_IDS_H

#include <cstdio>
#include <string>

namespace formats {

// Time stamps tick at 90 kHz; the system clock ticks 300 times for each.
inline constexpr long long stamp_hz = 90000;
inline constexpr long long clock_hz = stamp_hz * 300;

// Start codes: the byte after 00 00 01.
inline constexpr int picture_start_code = 0x00;
inline constexpr int user_data_start_code = 0xB2;
inline constexpr int sequence_header_code = 0xB3;
inline constexpr int extension_start_code = 0xB5;
inline constexpr int group_start_code = 0xB8;
inline constexpr int program_end_code = 0xB9;
inline constexpr int pack_start_code = 0xBA;
inline constexpr int system_header_code = 0xBB;

// Stream ids.
inline constexpr int private_stream_1 = 0xBD;
inline constexpr int padding_stream = 0xBE;
inline constexpr int private_stream_2 = 0xBF;  // DVD: navigation packets

struct id_range {
    unsigned first, last;
    constexpr bool holds(unsigned id) const { return id >= first && id <= last; }
};
inline constexpr id_range video_ids = {0xE0, 0xEF};
inline constexpr id_range mpeg_audio_ids = {0xC0, 0xDF};
// Private stream 1's substreams.
inline constexpr id_range subpicture_substreams = {0x20, 0x3F};
inline constexpr id_range ac3_substreams = {0x80, 0x87};
inline constexpr id_range dts_substreams = {0x88, 0x8F};
inline constexpr id_range lpcm_substreams = {0xA0, 0xA7};

constexpr bool is_video(unsigned id) { return video_ids.holds(id); }
constexpr bool is_audio(unsigned id, unsigned substream) {
    return mpeg_audio_ids.holds(id) ||
           (id == private_stream_1 && (ac3_substreams.holds(substream) || dts_substreams.holds(substream) ||
                                       lpcm_substreams.holds(substream)));
}

// "0xE0": a byte as the reports write it.
inline std::string hex(unsigned byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte & 0xFFu);
    return text;
}

// "0xE0", "0xBD/0x80": a stream, private stream 1's by its substream
// where one is known (a negative substream: none).
inline std::string stream_name(unsigned id, int substream) {
    return id == private_stream_1 && substream >= 0 ? hex(id) + "/" + hex(static_cast<unsigned>(substream)) : hex(id);
}

}  // namespace formats

#endif
