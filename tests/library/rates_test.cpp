// The audio and video rates the cross-check counts: table look-ups, PCM,
// the rate_mode choice and the truncation of doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "crosscheck/cross_check_pass.h"
#include "support/jobs.h"

namespace {

using vetro::crosscheck::audio_rate_of;
using vetro::crosscheck::video_rate_of;

struct audio_case {
    const char *name;
    std::int32_t audio_type, bitrate_index, ac3_rate_index, channel_flag, sample_rate;
    std::int32_t expected;
};

class AudioRate : public ::testing::TestWithParam<audio_case> {};

TEST_P(AudioRate, FromRecord) {
    const audio_case &c = GetParam();
    mpeg_all_settings r = vetro_test::zeroed_record();
    r.audio.audio_type = c.audio_type;
    r.audio.bitrate_index = c.bitrate_index;
    r.audio.ac3_rate_index = c.ac3_rate_index;
    r.audio.channel_flag = c.channel_flag;
    r.sample_rate = c.sample_rate;
    EXPECT_EQ(audio_rate_of(&r), c.expected);
}

const audio_case audio_cases[] = {
    {"layer1_top", 1, 14, 0, 0, 0, 448000},
    {"layer2_224", 2, 11, 0, 0, 0, 224000},
    {"layer2_top", 2, 14, 0, 0, 0, 384000},
    {"layer3_second", 3, 2, 0, 0, 0, 40000},
    {"layer3_top", 3, 14, 0, 0, 0, 320000},
    {"free_format_is_0", 2, 0, 0, 0, 0, 0},
    {"index_15_outside", 1, 15, 0, 0, 0, 0},
    {"layer2_index_15_outside", 2, 15, 0, 0, 0, 0},
    {"layer3_index_15_outside", 3, 15, 0, 0, 0, 0},
    {"layer1_index_14_inside", 1, 14, 0, 0, 0, 448000},
    {"layer1_negative_outside", 1, -1, 0, 0, 0, 0},
    {"layer3_negative_outside", 3, -1, 0, 0, 0, 0},
    {"negative_index_outside", 2, -1, 0, 0, 0, 0},
    {"pcm_32_bits", 4, 0, 0, 1, 48000, 1536000},
    {"pcm_16_bits", 4, 0, 0, 0, 48000, 768000},
    {"pcm_any_nonzero_flag", 4, 0, 0, -7, 44100, 1411200},
    {"pcm_wraps", 4, 0, 0, 1, 100000000, -1094967296},
    {"ac3_448", 5, 0, 15, 0, 0, 448000},
    {"ac3_first", 5, 0, 0, 0, 0, 32000},
    {"ac3_last", 5, 0, 18, 0, 0, 640000},
    {"ac3_19_outside", 5, 0, 19, 0, 0, 0},
    {"ac3_negative_outside", 5, 0, -1, 0, 0, 0},
    {"no_audio_0", 0, 5, 5, 1, 48000, 0},
    {"no_audio_6", 6, 5, 5, 1, 48000, 0},
    {"no_audio_negative", -1, 5, 5, 1, 48000, 0},
};

INSTANTIATE_TEST_SUITE_P(Selection, AudioRate, ::testing::ValuesIn(audio_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct video_case {
    const char *name;
    std::int32_t rate_mode;
    double bit_rate, alt_bit_rate;
    std::int32_t expected;
};

class VideoRate : public ::testing::TestWithParam<video_case> {};

TEST_P(VideoRate, FromRecord) {
    const video_case &c = GetParam();
    mpeg_all_settings r = vetro_test::zeroed_record();
    r.video.rate_mode = c.rate_mode;
    r.video.bit_rate = c.bit_rate;
    r.video.alt_bit_rate = c.alt_bit_rate;
    EXPECT_EQ(video_rate_of(&r), c.expected);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const video_case video_cases[] = {
    {"mode_1_bit_rate", 1, 8000000.0, 1.0, 8000000},
    {"mode_0_alt", 0, 1.0, 2424000.0, 2424000},
    {"mode_2_alt", 2, 1.0, 2424000.0, 2424000},
    {"mode_minus_1_alt", -1, 1.0, 2424000.0, 2424000},
    {"truncates_fraction", 1, 1150000.9, 0.0, 1150000},
    {"truncates_toward_zero", 1, -0.5, 0.0, 0},
    {"negative_truncates_up", 1, -1150000.9, 0.0, -1150000},
    {"largest", 1, 2147483647.9, 0.0, INT32_MAX},
    {"just_too_large", 1, 2147483648.0, 0.0, INT32_MIN},
    {"smallest", 1, -2147483648.9, 0.0, INT32_MIN},
    {"just_too_small", 1, -2147483649.0, 0.0, INT32_MIN},
    {"not_a_number", 1, nan, 0.0, INT32_MIN},
    {"infinite", 0, 0.0, inf, INT32_MIN},
    {"minus_infinite", 0, 0.0, -inf, INT32_MIN},
};

INSTANTIATE_TEST_SUITE_P(Selection, VideoRate, ::testing::ValuesIn(video_cases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
