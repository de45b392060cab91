// The disc formats, by the library's own codes, and every limit the tool,
// the file judge, the replays, the remedies and the conformance modules
// hold a job or a file to: one row per format, each number with its source.
#ifndef VETRO_FORMATS_DISC_FORMATS_H
#define VETRO_FORMATS_DISC_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "stream_ids.h"
#include "vetro.h"

namespace formats {

// A job's video_type and mux_type share these codes.
enum class disc_format : std::int32_t {
    mpeg1 = VETRO_VIDEO_MPEG1,
    vcd = VETRO_VIDEO_VCD,
    mpeg2 = VETRO_VIDEO_MPEG2,
    svcd = VETRO_VIDEO_SVCD,
    dvd = VETRO_VIDEO_DVD,
};
static_assert(VETRO_MUX_MPEG1 == VETRO_VIDEO_MPEG1 && VETRO_MUX_VCD == VETRO_VIDEO_VCD &&
              VETRO_MUX_MPEG2 == VETRO_VIDEO_MPEG2 && VETRO_MUX_SVCD == VETRO_VIDEO_SVCD &&
              VETRO_MUX_DVD == VETRO_VIDEO_DVD);

constexpr std::int32_t code_of(disc_format f) { return static_cast<std::int32_t>(f); }

// The format of a video_type or mux_type; MPEG-2 for a code no format has
// (VETRO_MUX_CROSS_CHECK_OFF among them).
constexpr disc_format format_of_code(std::int32_t code) {
    switch (code) {
        case VETRO_VIDEO_MPEG1: return disc_format::mpeg1;
        case VETRO_VIDEO_VCD: return disc_format::vcd;
        case VETRO_VIDEO_SVCD: return disc_format::svcd;
        case VETRO_VIDEO_DVD: return disc_format::dvd;
        default: return disc_format::mpeg2;
    }
}

// Audio the format allows.
enum class audio_rule { any_table_rate, layer2_224_only, layer2_up_to_384 };

// A picture size a format takes, with its frame rate as num/den.
struct picture_size {
    int width, height;
    long long rate_num, rate_den;
    bool mpeg1, mpeg2;   // the video standards the size is taken in
    bool wide_allowed;   // 16:9 (aspect code 3) besides 4:3 (code 2)
};

// The bytes a mux rate unit stands for each second (ISO/IEC 11172-1 and
// 13818-1: mux_rate counts 50 bytes/s), and a CD's raw sector.
inline constexpr long long mux_unit_bytes = 50;
inline constexpr long long cd_raw_sector_bytes = 2352;
static_assert(mux_unit_bytes * 8 == VETRO_MUX_RATE_UNIT_BITS);

// The bits a vbv_buffer_size unit stands for (ISO/IEC 11172-2 and
// 13818-2: vbv_buffer_size counts 16384 bits).
inline constexpr long long vbv_unit_bits = 16384;

struct format_limits {
    disc_format format;
    const char *name;  // as the messages say it: "DVD", "MPEG-2"
    const char *word;  // as --as and the JSON say it: "dvd"
    bool disc;         // a disc format, not a program stream of its own

    // Pictures.
    const picture_size *pictures;  // none: any size
    std::size_t picture_count;
    const picture_size *narrow_pictures;  // taken by the disc tools with a warning
    std::size_t narrow_picture_count;
    bool aspect_judged;          // MPEG-1's pel aspect codes are not judged
    int max_gop_frames_25;       // coded frames per GOP at 25 Hz (0: none)
    int max_gop_frames_30;       // and at 29.97 Hz
    bool sequence_header_per_gop;
    long long max_vbv_units;     // of vbv_unit_bits (0: none)

    // Rates.
    double max_video_bit_s;      // 0: none beyond "positive and finite"
    std::int32_t max_mux_units;  // 50 bytes/s; 0: none
    long long max_mux_bit_s;     // the same ceiling in bit/s
    bool mux_units_exact;        // the one rate is the ceiling (or 0)
    bool mux_rate_failure;       // a file's mux rate off the format's is a failure (else a warning)

    // Packs and sectors.
    std::uint32_t pack_size;     // 0: any pack larger than its overhead
    long long sector_bytes;      // of the stream, as the disc stores it
    int pace_sectors_s;          // the disc's fixed pace (0: none)

    // The buffers a stream that declares none is held to (bytes; 0: none).
    long long video_buffer_bytes, mpeg_audio_buffer_bytes, private1_buffer_bytes;

    // Audio.
    std::int32_t mpeg_audio_hz;  // 0: 32, 44.1 or 48 kHz
    audio_rule mpeg_audio;
    bool pcm_allowed;
    bool ac3_allowed;
    std::int32_t max_ac3_kbit;   // 0: the whole table
    int lpcm_timed_bits;         // the LPCM a disc tool times right (0: any)
    std::int32_t lpcm_timed_hz;

    // Streams carried at most, the job's own audio among them.
    long long max_audio_streams, max_subpicture_streams;
    bool subpictures_read;       // the reader tells the format's subpictures apart
    long long max_menu_audio_streams, max_menu_subpicture_streams;  // of a menu (0: the format has none)
    long long max_entry_points;  // a Video CD's entries table (0: none)

    // Navigation.
    bool navigation;             // a navigation pack starts every VOBU
    long long max_vobu_ticks;    // 27 MHz (0: none)
};

// White Book (Video CD 2.0): MPEG-1 at 352x240, 29.97 or 23.976 Hz, and at
// 352x288, 25 Hz.
inline constexpr picture_size vcd_pictures[] = {
    {352, 240, 30000, 1001, true, false, false},
    {352, 240, 24000, 1001, true, false, false},
    {352, 288, 25, 1, true, false, false},
};

// IEC 62107: MPEG-2 at 480x480 (29.97 Hz) and 480x576 (25 Hz), 4:3 or
// 16:9; vcdimager takes the 352-wide sizes with a warning.
inline constexpr picture_size svcd_pictures[] = {
    {480, 480, 30000, 1001, false, true, true},
    {480, 576, 25, 1, false, true, true},
};
inline constexpr picture_size svcd_narrow_pictures[] = {
    {352, 480, 30000, 1001, false, true, true},
    {352, 576, 25, 1, false, true, true},
};

// DVD Book, part 3: 720, 704 and 352 x 480 (29.97 Hz) or 576 (25 Hz) in
// MPEG-2, and 352 x 240 or 288 in MPEG-1 or MPEG-2; 16:9 at 720 and 704
// wide only. 24p is carried as 29.97 Hz with repeat_first_field.
inline constexpr picture_size dvd_pictures[] = {
    {720, 480, 30000, 1001, false, true, true}, {704, 480, 30000, 1001, false, true, true},
    {352, 480, 30000, 1001, false, true, false}, {352, 240, 30000, 1001, true, true, false},
    {720, 576, 25, 1, false, true, true},        {704, 576, 25, 1, false, true, true},
    {352, 576, 25, 1, false, true, false},        {352, 288, 25, 1, true, true, false},
};

// MPEG-1 and MPEG-2 without a disc format (ISO/IEC 11172, 13818): any
// positive video rate, any sample rate of the audio type, any table rate,
// any pack that carries a payload; a data sector of a file system; a
// program stream's 32 MPEG audio stream numbers and private stream 1's 32
// subpicture numbers.
constexpr format_limits generic(disc_format f, const char *name, const char *word) {
    return {.format = f, .name = name, .word = word, .disc = false,
            .pictures = nullptr, .picture_count = 0, .narrow_pictures = nullptr, .narrow_picture_count = 0,
            .aspect_judged = false, .max_gop_frames_25 = 0, .max_gop_frames_30 = 0,
            .sequence_header_per_gop = false, .max_vbv_units = 0,
            .max_video_bit_s = 0.0, .max_mux_units = 0, .max_mux_bit_s = 0, .mux_units_exact = false,
            .mux_rate_failure = false,
            .pack_size = 0, .sector_bytes = 2048, .pace_sectors_s = 0,
            .video_buffer_bytes = 0, .mpeg_audio_buffer_bytes = 0, .private1_buffer_bytes = 0,
            .mpeg_audio_hz = 0, .mpeg_audio = audio_rule::any_table_rate, .pcm_allowed = true,
            .ac3_allowed = true, .max_ac3_kbit = 0, .lpcm_timed_bits = 0, .lpcm_timed_hz = 0,
            .max_audio_streams = 32, .max_subpicture_streams = 32, .subpictures_read = true,
            .max_menu_audio_streams = 0, .max_menu_subpicture_streams = 0, .max_entry_points = 0,
            .navigation = false, .max_vobu_ticks = 0};
}
inline constexpr format_limits mpeg1 = generic(disc_format::mpeg1, "MPEG-1", "mpeg1");
inline constexpr format_limits mpeg2 = generic(disc_format::mpeg2, "MPEG-2", "mpeg2");

// VCD: the White Book (Video CD 2.0).
inline constexpr format_limits vcd = {
    .format = disc_format::vcd, .name = "VCD", .word = "vcd", .disc = true,
    .pictures = vcd_pictures, .picture_count = std::size(vcd_pictures),
    .narrow_pictures = nullptr, .narrow_picture_count = 0,
    .aspect_judged = false, .max_gop_frames_25 = 0, .max_gop_frames_30 = 0, .sequence_header_per_gop = false,
    .max_vbv_units = 20,            // 40 KiB
    .max_video_bit_s = 1151929.0,   // of MPEG-1 video
    .max_mux_units = 3528,          // 75 raw sectors a second: 1,411,200 bit/s
    .max_mux_bit_s = 1411200,
    .mux_units_exact = true,
    .mux_rate_failure = false,      // a player reads at its own pace whatever the packs declare
    .pack_size = 2324,              // one packet each, a Form 2 sector's payload
    .sector_bytes = 2324,
    .pace_sectors_s = 75,           // a single-speed CD
    // What ffmpeg's multiplexer declares for the format: 46 KiB of video,
    // 4 KiB of MPEG audio.
    .video_buffer_bytes = 46 * 1024, .mpeg_audio_buffer_bytes = 4096, .private1_buffer_bytes = 0,
    .mpeg_audio_hz = 44100, .mpeg_audio = audio_rule::layer2_224_only,  // Layer II at 224 kbit/s
    .pcm_allowed = false, .ac3_allowed = false, .max_ac3_kbit = 0, .lpcm_timed_bits = 0, .lpcm_timed_hz = 0,
    .max_audio_streams = 1, .max_subpicture_streams = 0, .subpictures_read = false,
    .max_menu_audio_streams = 0, .max_menu_subpicture_streams = 0,
    .max_entry_points = 500,        // ENTRIES.VCD
    .navigation = false, .max_vobu_ticks = 0};

// SVCD: the Super Video CD standard (IEC 62107).
inline constexpr format_limits svcd = {
    .format = disc_format::svcd, .name = "SVCD", .word = "svcd", .disc = true,
    .pictures = svcd_pictures, .picture_count = std::size(svcd_pictures),
    .narrow_pictures = svcd_narrow_pictures, .narrow_picture_count = std::size(svcd_narrow_pictures),
    .aspect_judged = true, .max_gop_frames_25 = 0, .max_gop_frames_30 = 0, .sequence_header_per_gop = false,
    .max_vbv_units = 112,           // 224 KiB
    .max_video_bit_s = 2600000.0,   // of MPEG-2 video
    .max_mux_units = 6972,          // at most: 2,788,800 bit/s
    .max_mux_bit_s = 2788800,
    .mux_units_exact = false,
    .mux_rate_failure = false,      // as VCD; vcdimager takes ffmpeg's 7218 units
    .pack_size = 2324,              // one packet each, a Form 2 sector's payload
    .sector_bytes = 2324,
    .pace_sectors_s = 150,          // a double-speed CD
    // What ffmpeg's multiplexer declares: 230 KiB of video, 4 KiB of MPEG
    // audio.
    .video_buffer_bytes = 230 * 1024, .mpeg_audio_buffer_bytes = 4096, .private1_buffer_bytes = 0,
    .mpeg_audio_hz = 44100, .mpeg_audio = audio_rule::layer2_up_to_384,  // Layer II, 32 to 384 kbit/s
    .pcm_allowed = false, .ac3_allowed = false, .max_ac3_kbit = 0, .lpcm_timed_bits = 0, .lpcm_timed_hz = 0,
    // Two audio streams, four subtitle streams, which the reader does not
    // tell apart from other private data.
    .max_audio_streams = 2, .max_subpicture_streams = 4, .subpictures_read = false,
    .max_menu_audio_streams = 0, .max_menu_subpicture_streams = 0,
    .max_entry_points = 500,        // ENTRIES.SVD
    .navigation = false, .max_vobu_ticks = 0};

// DVD-Video: the DVD Book (DVD Forum, part 3).
inline constexpr format_limits dvd = {
    .format = disc_format::dvd, .name = "DVD", .word = "dvd", .disc = true,
    .pictures = dvd_pictures, .picture_count = std::size(dvd_pictures),
    .narrow_pictures = nullptr, .narrow_picture_count = 0,
    .aspect_judged = true,
    .max_gop_frames_25 = 15, .max_gop_frames_30 = 18,  // coded frames
    .sequence_header_per_gop = true,  // one starts every VOBU
    .max_vbv_units = 112,           // 224 KiB
    .max_video_bit_s = 9800000.0,
    .max_mux_units = 25200,         // at most: 10,080,000 bit/s
    .max_mux_bit_s = 10080000,
    .mux_units_exact = false,
    .mux_rate_failure = true,       // above the book's ceiling
    .pack_size = 2048,              // one packet each, a sector
    .sector_bytes = 2048,
    .pace_sectors_s = 0,
    // What ffmpeg's multiplexer declares: 232 KiB of video, 4 KiB of MPEG
    // audio, 58 KiB of private stream 1.
    .video_buffer_bytes = 232 * 1024, .mpeg_audio_buffer_bytes = 4096, .private1_buffer_bytes = 58 * 1024,
    // 48 kHz (LPCM also 96 kHz), MPEG audio Layer II up to 384 kbit/s,
    // AC-3 up to 448 kbit/s.
    .mpeg_audio_hz = 48000, .mpeg_audio = audio_rule::layer2_up_to_384,
    .pcm_allowed = true, .ac3_allowed = true, .max_ac3_kbit = 448,
    // dvdauthor times LPCM as 16-bit samples at 48 kHz.
    .lpcm_timed_bits = 16, .lpcm_timed_hz = 48000,
    .max_audio_streams = 8, .max_subpicture_streams = 32, .subpictures_read = true,
    // A menu's information file describes one of each.
    .max_menu_audio_streams = 1, .max_menu_subpicture_streams = 1,
    .max_entry_points = 0,
    .navigation = true,
    .max_vobu_ticks = clock_hz};    // a VOBU lasts one second at most

inline constexpr const format_limits *all_formats[] = {&mpeg1, &vcd, &mpeg2, &svcd, &dvd};

constexpr const format_limits &limits_of(disc_format f) {
    switch (f) {
        case disc_format::mpeg1: return mpeg1;
        case disc_format::vcd: return vcd;
        case disc_format::svcd: return svcd;
        case disc_format::dvd: return dvd;
        case disc_format::mpeg2: break;
    }
    return mpeg2;
}

// The row of a video_type or mux_type.
constexpr const format_limits &limits_of(std::int32_t code) { return limits_of(format_of_code(code)); }

// DVD-Video's LPCM sample rates (the DVD Book): 48 and 96 kHz.
constexpr bool dvd_pcm_rate(std::int32_t hz) { return hz == 48000 || hz == 96000; }

// The sample rates MPEG-1 audio and AC-3 have (ISO/IEC 11172-3, ATSC A/52).
constexpr bool standard_sample_rate(std::int32_t hz) { return hz == 32000 || hz == 44100 || hz == 48000; }

// Pack and packet header allowances of the two multiplex layouts, as the
// cross-check counts them: MPEG-1 for codes below 2, MPEG-2 from 2 on.
constexpr long long pack_overhead(std::int32_t mux_type, std::uint32_t packets_per_pack) {
    return mux_type < VETRO_MUX_MPEG2 ? 12 + 18LL * packets_per_pack : 14 + 22LL * packets_per_pack;
}

// The first audio time stamp may lie at most this far from the first video
// stamp (a choice; the disc tools set none): one second, the longest VOBU,
// so that no VOBU of the start is without its sound.
inline constexpr long long max_start_gap_ticks = clock_hz;

}  // namespace formats

#endif
