// vetro-check's streams beyond the record's: --extra-audio and
// --subpictures as typed, each format's limits at their boundaries, and a
// generic layout's extra audio counted as the rules count video.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fit.h"
#include "job_options.h"
#include "support/tool_fit.h"
#include "vetro.h"

namespace {

using vetro_check::audio_kind;

// Takes the arguments by value, so the shared preset lists below stay as they are and each row
// gets a longer copy. Seven repeats on the dvd list give 2 + 7 * 2 = 16 arguments; zero repeats
// would give the list back unchanged.
std::vector<std::string> repeated(std::vector<std::string> args, const std::string &option, const std::string &value,
                                  int times) {
    // Option and value go in as a pair, so each repeat reads as one more option typed at the end
    // of the line.
    for (int i = 0; i < times; ++i) args.insert(args.end(), {option, value});
    return args;
}

// One command line and the verdict expected of it, paired in the table so that a count at the
// limit is accepted and the next one up is refused.
struct limit_case {
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // there and hold only letters, digits and underscores, as GoogleTest demands.
    const char *name;
    std::vector<std::string> args;
    // Any part of the message will do, since the test searches for it. Never null: the test builds
    // a std::string from it.
    const char *error;  // empty: accepted
};

// GoogleTest prints a parameter with this; without it a failing row would be shown as the raw
// bytes of the struct.
std::ostream &operator<<(std::ostream &out, const limit_case &c) { return out << c.name; }

class StreamLimit : public ::testing::TestWithParam<limit_case> {};

// Only reading the request is tested: the limits have to be refused there, before any fit is
// computed.
TEST_P(StreamLimit, AtItsBoundary) {
    const limit_case &c = GetParam();
    std::string error;
    const auto req = vetro_check::read_request(c.args, error);
    // Compared as a string, by content; comparing the pointers would not reliably recognise an
    // empty text.
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(req) << error;
    } else {
        EXPECT_FALSE(req);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

const std::vector<std::string> dvd{"--preset", "dvd"}, svcd{"--preset", "svcd"}, vcd{"--preset", "vcd"},
    mpeg2{"--preset", "mpeg2"};

// The job's own audio stream counts towards the limit, so a DVD reaches 8 with 7 extra streams and
// a program stream 32 with 31. With --audio none the extras have the whole limit: 8 on a DVD, 1 on
// a VCD. The last row is accepted only if the preset really drops what came before it, as a VCD
// would refuse the 3 subpictures.
INSTANTIATE_TEST_SUITE_P(
    Formats, StreamLimit,
    ::testing::Values(
        limit_case{"dvd_8_audio", repeated(dvd, "--extra-audio", "ac3:192", 7), ""},
        limit_case{"dvd_9_audio", repeated(dvd, "--extra-audio", "ac3:192", 8),
                   "--extra-audio: A DVD carries 8 audio streams at most; this job has 9 (the job's own and 8 more)"},
        limit_case{"dvd_8_extra_without_its_own",
                   repeated({"--preset", "dvd", "--audio", "none"}, "--extra-audio", "mp2:224", 8), ""},
        limit_case{"dvd_32_subpictures", {"--preset", "dvd", "--subpictures", "32"}, ""},
        limit_case{"dvd_33_subpictures", {"--preset", "dvd", "--subpictures", "33"},
                   "--subpictures: A DVD carries 32 subpicture streams at most; 33 given"},
        limit_case{"svcd_2_audio", {"--preset", "svcd", "--extra-audio", "mp2:224"}, ""},
        limit_case{"svcd_3_audio", repeated(svcd, "--extra-audio", "mp2:224", 2),
                   "An SVCD carries 2 audio streams at most; this job has 3"},
        limit_case{"svcd_4_subtitles", {"--preset", "svcd", "--subpictures", "4"}, ""},
        limit_case{"svcd_5_subtitles", {"--preset", "svcd", "--subpictures", "5"},
                   "An SVCD carries 4 subtitle streams at most; 5 given"},
        limit_case{"svcd_ac3", {"--preset", "svcd", "--extra-audio", "ac3:192"}, "an SVCD carries MPEG audio alone"},
        limit_case{"vcd_1_audio", {"--preset", "vcd", "--audio", "none", "--extra-audio", "mp2:224"}, ""},
        limit_case{"vcd_2_audio", {"--preset", "vcd", "--extra-audio", "mp2:224"},
                   "A VCD carries 1 audio stream at most; this job has 2"},
        limit_case{"vcd_no_subpictures", {"--preset", "vcd", "--subpictures", "0"}, ""},
        limit_case{"vcd_1_subpicture", {"--preset", "vcd", "--subpictures", "1"},
                   "A VCD carries no subpicture or subtitle streams; 1 given"},
        limit_case{"program_stream_32_audio", repeated(mpeg2, "--extra-audio", "mp2:224", 31), ""},
        limit_case{"program_stream_33_audio", repeated(mpeg2, "--extra-audio", "mp2:224", 32),
                   "A program stream carries 32 audio streams at most; this job has 33"},
        // The job as it ends: a later mux type judges them, a preset drops them.
        limit_case{"judged_by_the_last_mux_type", {"--preset", "dvd", "--extra-audio", "ac3:192", "--mux-type", "vcd"},
                   "A VCD carries 1 audio stream at most"},
        limit_case{"a_preset_replaces_them", {"--extra-audio", "ac3:192", "--subpictures", "3", "--preset", "vcd"},
                   ""}),
    [](const auto &info) { return std::string(info.param.name); });

// One way of typing --extra-audio, with either the rate it must come to or part of the message
// that refuses it.
struct form_case {
    const char *name;
    std::vector<std::string> args;
    std::optional<std::int64_t> bit_s;  // the last extra stream's; nullopt: refused
    // Read only when bit_s is empty; accepted rows leave it blank.
    const char *error;
};

std::ostream &operator<<(std::ostream &out, const form_case &c) { return out << c.name; }

class ExtraAudioForm : public ::testing::TestWithParam<form_case> {};

TEST_P(ExtraAudioForm, RateOrReason) {
    const form_case &c = GetParam();
    std::string error;
    const auto req = vetro_check::read_request(c.args, error);
    // Tests whether a rate is expected at all, not whether it is zero. A refused request has no
    // streams to look at, so the test ends here.
    if (!c.bit_s) {
        EXPECT_FALSE(req);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        return;
    }
    // ASSERT rather than EXPECT, here and on the next line: the request is dereferenced below, and
    // back() on an empty vector is undefined.
    ASSERT_TRUE(req) << error;
    ASSERT_FALSE(req->streams.audio.empty());
    EXPECT_EQ(req->streams.audio.back().bit_s, *c.bit_s);
}

// Uncompressed rates are sample rate times channels times bits: lpcm:96k:4:16 is 96000 * 4 * 16 =
// 6144000, exactly the most allowed, while 96k:6:24 comes to 13824000 and is refused. The pcm32
// row types its sample rate after the stream and still gets 96000 * 32 = 3072000, so the rate
// can't be fixed while --extra-audio is being read.
INSTANTIATE_TEST_SUITE_P(
    Typed, ExtraAudioForm,
    ::testing::Values(
        form_case{"ac3", {"--preset", "dvd", "--extra-audio", "AC3:192k"}, 192000, ""},
        form_case{"mp2", {"--preset", "dvd", "--extra-audio", "mp2:224"}, 224000, ""},
        form_case{"layer1", {"--preset", "dvd", "--extra-audio", "layer1:448"}, 448000, ""},
        // pcm and pcm32 at the job's sample rate as it ends.
        form_case{"pcm", {"--preset", "dvd", "--extra-audio", "pcm"}, 768000, ""},
        form_case{"pcm32_later_rate", {"--preset", "dvd", "--extra-audio", "pcm32", "--sample-rate", "96k"}, 3072000,
                  ""},
        form_case{"lpcm_layout", {"--preset", "dvd", "--extra-audio", "lpcm:48k:2:16"}, 1536000, ""},
        form_case{"lpcm_96k_24", {"--preset", "dvd", "--extra-audio", "LPCM:96000:2:24"}, 4608000, ""},
        form_case{"lpcm_at_its_top", {"--preset", "dvd", "--extra-audio", "lpcm:96k:4:16"}, 6144000, ""},
        form_case{"dts", {"--preset", "dvd", "--extra-audio", "dts:768"}, 768000, ""},
        form_case{"dts_top", {"--preset", "dvd", "--extra-audio", "dts:6144"}, 6144000, ""},
        form_case{"lpcm_too_much", {"--preset", "dvd", "--extra-audio", "lpcm:96k:6:24"}, std::nullopt,
                  "is 13824000 bit/s; LPCM on a DVD carries 6144000 at most"},
        form_case{"lpcm_44k", {"--preset", "dvd", "--extra-audio", "lpcm:44.1k:2:16"}, std::nullopt,
                  "is not an LPCM track"},
        form_case{"lpcm_9_channels", {"--preset", "dvd", "--extra-audio", "lpcm:48k:9:16"}, std::nullopt,
                  "is not an LPCM track"},
        form_case{"lpcm_18_bits", {"--preset", "dvd", "--extra-audio", "lpcm:48k:2:18"}, std::nullopt,
                  "is not an LPCM track"},
        form_case{"dts_past_its_top", {"--preset", "dvd", "--extra-audio", "dts:6145"}, std::nullopt,
                  "DTS takes its rate as dts:KBIT"},
        form_case{"dts_no_rate", {"--preset", "dvd", "--extra-audio", "dts"}, std::nullopt, "dts:KBIT"},
        form_case{"ac3_off_the_table", {"--preset", "dvd", "--extra-audio", "ac3:191"}, std::nullopt,
                  "--extra-audio: AC-3 has no 191 kbit/s"},
        form_case{"none", {"--preset", "dvd", "--extra-audio", "none"}, std::nullopt, "'none' is no stream"},
        form_case{"pcm_without_a_sample_rate", {"--preset", "dvd", "--sample-rate", "0", "--extra-audio", "pcm"},
                  std::nullopt, "PCM's rate follows from the job's sample rate, and it has none"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Subpictures, CountAndRate) {
    std::string error;
    const auto given = vetro_check::read_request({"--preset", "dvd", "--subpictures", "2:20k"}, error);
    ASSERT_TRUE(given) << error;
    EXPECT_EQ(given->streams.subpictures, 2);
    EXPECT_EQ(given->streams.subpicture_bit_s, 20000);
    const auto measured = vetro_check::read_request({"--preset", "dvd", "--subpictures", "3"}, error);
    ASSERT_TRUE(measured) << error;
    // With no rate typed, the default stands in for it.
    EXPECT_EQ(measured->streams.subpicture_bit_s, vetro_check::default_subpicture_bit_s);
    // A zero rate and a colon with nothing after it are refused like a malformed count. 1001 is
    // refused for its form too, with a different message from the one that 33 gets for passing the
    // DVD limit.
    for (const char *bad : {"x", "1:0", "-1", "2:", "1001"}) {
        EXPECT_FALSE(vetro_check::read_request({"--preset", "dvd", "--subpictures", bad}, error)) << bad;
        EXPECT_NE(error.find("is not N[:RATE]"), std::string::npos) << error;
    }
}

using vetro_test::fit_of;

// A generic layout's multiplexes were carried by the rules' own count: an
// extra stream there is counted as the rules count video of its rate.
TEST(GenericLayout, ExtraAudioCountedAsTheRulesCountVideo) {
    // The 224,000 bit/s of the extra stream are added to the video instead: 6,224,000 less 224,000
    // is 6,000,000, which must stay the preset's own video rate for the two jobs to be comparable.
    const auto folded = fit_of({"--preset", "mpeg2", "--video-rate", "6224000", "--fit"});
    const auto extra = fit_of({"--preset", "mpeg2", "--extra-audio", "mp2:224", "--fit"});
    // Both are optional and must hold a value, or the dereference below would be undefined.
    ASSERT_TRUE(folded.needed_mux_rate && extra.recommended_mux_rate);
    EXPECT_EQ(extra.recommended_mux_rate, *folded.needed_mux_rate);
    // The needed rate leaves the extra stream out, so the recommended one has to be strictly
    // higher.
    EXPECT_GT(*extra.recommended_mux_rate, *extra.needed_mux_rate);
}

// Every extra kind pays its cost, DTS its format's video's: a DVD with AC-3
// 448 and 8 Mbit/s of video, and a DTS track of 768 kbit/s, costs
// ceil((8,000,000 + 448,000 + 768,000) * 1,017,300 / 400,000,000) + 122.
TEST(ExtraAudio, EachKindPaysItsCost) {
    const auto dts = fit_of({"--preset", "dvd", "--extra-audio", "dts:768", "--fit"});
    // The formula worked out: 9,216,000 * 1,017,300 / 400,000,000 is 23438.59, rounded up to
    // 23439, plus 122. An empty recommendation compares unequal and fails the test.
    EXPECT_EQ(dts.recommended_mux_rate, 23561);
    // Both phrases must stand in the same line of advice, wherever it comes in the list. The 2
    // audio streams are the job's own AC-3 and the DTS track.
    const auto said = std::any_of(dts.advice.begin(), dts.advice.end(), [](const std::string &line) {
        return line.find("for a real DVD multiplex of the video and 2 audio streams needs that by each stream's "
                         "measured cost") != std::string::npos &&
               line.find("the rules count the first audio stream alone") != std::string::npos;
    });
    EXPECT_TRUE(said) << ::testing::PrintToString(dts.advice);
}

}  // namespace
