// What a file must be to be the disc it is for: the limits the file judge
// holds a stream to, beyond those the conformance modules share with it
// (conformance/limits.h: video rate, pack size, mux rate, audio types and
// rates), which are taken from there.
#ifndef VETRO_FILE_JUDGE_FORMAT_LIMITS_H
#define VETRO_FILE_JUDGE_FORMAT_LIMITS_H

#include <cstddef>

#include "conformance/limits.h"

namespace file_judge {

// A picture size a format takes, with its frame rate as num/den; the
// frames of film (24000/1001) are taken only where `film` is set.
struct picture_format {
    int width, height;
    long long rate_num, rate_den;
    bool mpeg1, mpeg2;   // the video standards the size is taken in
    bool wide_allowed;   // 16:9 (aspect code 3) besides 4:3 (code 2)
};

struct disc_limits {
    const conformance::format_limits &shared;
    const picture_format *pictures;
    std::size_t picture_count;
    bool aspect_judged;         // MPEG-1's pel aspect codes are not judged
    int max_gop_frames_25;      // coded frames per GOP at 25 Hz (0: none)
    int max_gop_frames_30;      // and at 29.97 Hz
    bool sequence_header_per_gop;
    long long max_vbv_units;    // 16384 bits
    long long max_audio_streams;
    long long max_subpicture_streams;  // 0: not judged
    bool navigation;            // DVD: a navigation pack starts every VOBU
    long long max_vobu_ticks;   // 27 MHz
    bool mux_rate_failure;      // a mux rate off the format's refuses (else warns)
};

// DVD-Video book: 720, 704 and 352 x 480 (29.97 Hz) or 576 (25 Hz) in
// MPEG-2, and 352 x 240 or 288 in MPEG-1 or MPEG-2; 16:9 at 720 and 704
// wide only. 24p is carried as 29.97 Hz with repeat_first_field.
inline constexpr picture_format dvd_pictures[] = {
    {720, 480, 30000, 1001, false, true, true}, {704, 480, 30000, 1001, false, true, true},
    {352, 480, 30000, 1001, false, true, false}, {352, 240, 30000, 1001, true, true, false},
    {720, 576, 25, 1, false, true, true},        {704, 576, 25, 1, false, true, true},
    {352, 576, 25, 1, false, true, false},        {352, 288, 25, 1, true, true, false},
};

// White Book (Video CD 2.0): MPEG-1 at 352x240, 29.97 or 23.976 Hz, and at
// 352x288, 25 Hz.
inline constexpr picture_format vcd_pictures[] = {
    {352, 240, 30000, 1001, true, false, false},
    {352, 240, 24000, 1001, true, false, false},
    {352, 288, 25, 1, true, false, false},
};

// IEC 62107: MPEG-2 at 480x480 (29.97 Hz) and 480x576 (25 Hz), 4:3 or
// 16:9. The 352-wide sizes vcdimager takes with a warning are judged
// apart (F019).
inline constexpr picture_format svcd_pictures[] = {
    {480, 480, 30000, 1001, false, true, true},
    {480, 576, 25, 1, false, true, true},
};
inline constexpr picture_format svcd_narrow_pictures[] = {
    {352, 480, 30000, 1001, false, true, true},
    {352, 576, 25, 1, false, true, true},
};

constexpr long long ticks_per_second = 27000000;

// VBV buffers: 40 KiB for VCD (20 units), 224 KiB for SVCD and DVD (112).
// GOPs: 15 coded frames at 25 Hz, 18 at 29.97 Hz on DVD; a sequence header
// starts every VOBU there. The stream counts are the shared ones; the
// reader tells DVD subpictures alone, so an SVCD's subtitles are not
// counted here.
inline constexpr disc_limits dvd = {conformance::dvd, dvd_pictures, std::size(dvd_pictures), true, 15, 18, true,
                                    112, conformance::dvd_streams.audio, conformance::dvd_streams.subpictures, true,
                                    ticks_per_second, true};
inline constexpr disc_limits svcd = {conformance::svcd, svcd_pictures, std::size(svcd_pictures), true, 0, 0, false,
                                     112, conformance::svcd_streams.audio, 0, false, 0, false};
inline constexpr disc_limits vcd = {conformance::vcd, vcd_pictures, std::size(vcd_pictures), false, 0, 0, false,
                                    20, conformance::vcd_streams.audio, 0, false, 0, false};

// The first audio time stamp may lie at most this far from the first video
// stamp (a choice; the disc tools set none): one second, the longest VOBU,
// so that no VOBU of the start is without its sound.
constexpr long long max_start_gap_ticks = ticks_per_second;

}  // namespace file_judge

#endif
