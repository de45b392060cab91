// vetro-check --fit with --duration and --disc: the typed durations and
// sizes, the room a disc leaves, and the answers the library gives for
// whole jobs on real discs (the core linked in, as a host would load it).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "disc.h"
#include "fit.h"
#include "job_options.h"
#include "support/tool_fit.h"
#include "vetro.h"

namespace {

using vetro_check::disc_room;
using formats::disc_format;

constexpr std::int64_t us = 1000000;

struct parse_case {
    const char *text;
    std::optional<std::int64_t> expected;  // nullopt: refused, with `error` in the reason
    const char *error;
};

std::ostream &operator<<(std::ostream &out, const parse_case &c) { return out << "'" << c.text << "'"; }

class Duration : public ::testing::TestWithParam<parse_case> {};

TEST_P(Duration, ParsesExactlyOrSaysWhy) {
    const parse_case &c = GetParam();
    std::string error;
    const auto value = vetro_check::parse_duration(c.text, error);
    EXPECT_EQ(value, c.expected) << error;
    if (!c.expected) {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, Duration,
    ::testing::Values(parse_case{"5400", 5400 * us, ""}, parse_case{"5400.25", 5400 * us + 250000, ""},
                      parse_case{"90:00", 5400 * us, ""}, parse_case{"1:30:00.5", 5400 * us + 500000, ""},
                      parse_case{"0:00:30", 30 * us, ""}, parse_case{"0.000001", 1, ""},
                      parse_case{"1000:00:00", 3600000 * us, ""},
                      parse_case{"1000:00:00.000001", std::nullopt, "longer than 1000 hours"},
                      parse_case{"1:60:00", std::nullopt, "60 minutes or more"},
                      parse_case{"90:60", std::nullopt, "60 seconds or more"},
                      parse_case{"1:2:3:4", std::nullopt, "more than three fields"},
                      parse_case{"0", std::nullopt, "no time at all"},
                      parse_case{"1.1234567", std::nullopt, "more than 6 decimals"},
                      parse_case{"-5", std::nullopt, "not a number"}, parse_case{"", std::nullopt, "not a number"},
                      parse_case{"1:", std::nullopt, "not a number"}, parse_case{"1h", std::nullopt, "not a number"}));

class Size : public ::testing::TestWithParam<parse_case> {};

TEST_P(Size, ParsesExactlyOrSaysWhy) {
    const parse_case &c = GetParam();
    std::string error;
    const auto value = vetro_check::parse_size(c.text, false, error);
    EXPECT_EQ(value, c.expected) << error;
    if (!c.expected) {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, Size,
    ::testing::Values(parse_case{"4.7G", 4700000000, ""}, parse_case{"4.7Gi", 5046586572, ""},  // 5046586572.8
                      parse_case{"4.7gb", 4700000000, ""}, parse_case{"700M", 700000000, ""},
                      parse_case{"700Mi", 734003200, ""}, parse_case{"1k", 1000, ""}, parse_case{"1KiB", 1024, ""},
                      parse_case{"2324", 2324, ""}, parse_case{"0", 0, ""},
                      parse_case{"1000000000000000", 1000000000000000, ""},
                      parse_case{"1000000000000001", std::nullopt, "not a size"},
                      parse_case{"1000000000G", std::nullopt, "above 10^15 bytes"},
                      parse_case{"4.7T", std::nullopt, "not a size"}, parse_case{"-1", std::nullopt, "not a size"},
                      parse_case{"1e3", std::nullopt, "not a size"}, parse_case{"G", std::nullopt, "not a size"}));

TEST(Duration, SaidInBothForms) {
    EXPECT_EQ(vetro_check::duration_text(4432 * us), "1:13:52 (4432 s)");
    EXPECT_EQ(vetro_check::duration_text(30 * us + 500000), "0:00:30.5 (30.5 s)");
    EXPECT_EQ(vetro_check::duration_text(3600000 * us + 1), "1000:00:00.000001 (3600000.000001 s)");
}

TEST(Size, AReserveRoundsUpADiscDown) {
    std::string error;
    EXPECT_EQ(vetro_check::parse_size("4.7Gi", true, error), 5046586573);
    EXPECT_EQ(vetro_check::parse_size("4.7Gi", false, error), 5046586572);
}

struct room_case {
    const char *disc;
    disc_format kind;
    std::optional<std::int64_t> reserve_bytes;
    disc_room expected;  // the text is not compared
};

std::ostream &operator<<(std::ostream &out, const room_case &c) { return out << c.disc; }

class Room : public ::testing::TestWithParam<room_case> {};

TEST_P(Room, SectorsOfTheStreamsOwnSize) {
    const room_case &c = GetParam();
    std::string error;
    const auto disc = vetro_check::parse_disc(c.disc, error);
    ASSERT_TRUE(disc) << error;
    const disc_room room = vetro_check::room_on(*disc, c.kind, c.reserve_bytes);
    EXPECT_EQ(room.sector_bytes, c.expected.sector_bytes);
    EXPECT_EQ(room.capacity_sectors, c.expected.capacity_sectors);
    EXPECT_EQ(room.reserve_sectors, c.expected.reserve_sectors);
    EXPECT_EQ(room.available_sectors, c.expected.available_sectors);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, Room,
    ::testing::Values(room_case{"cd74", disc_format::vcd, std::nullopt, {2324, 333000, 600, 332400, nullptr}},
                      room_case{"CD80", disc_format::svcd, std::nullopt, {2324, 360000, 600, 359400, nullptr}},
                      room_case{"cd74", disc_format::mpeg2, std::nullopt, {2048, 333000, 300, 332700, nullptr}},
                      room_case{"dvd5", disc_format::dvd, std::nullopt, {2048, 2295104, 2048, 2293056, nullptr}},
                      room_case{"dvd9", disc_format::dvd, std::nullopt, {2048, 4171712, 2048, 4169664, nullptr}},
                      room_case{"dvd5", disc_format::vcd, std::nullopt, {2048, 2295104, 512, 2294592, nullptr}},
                      // 4,700,000,000 / 2048 = 2,294,921.875 and 5,046,586,572 / 2048 = 2,464,153.6
                      room_case{"4.7G", disc_format::dvd, std::nullopt, {2048, 2294921, 0, 2294921, nullptr}},
                      room_case{"4.7Gi", disc_format::dvd, std::nullopt, {2048, 2464153, 0, 2464153, nullptr}},
                      room_case{"dvd5", disc_format::dvd, 1000000, {2048, 2295104, 489, 2294615, nullptr}},
                      room_case{"1M", disc_format::vcd, 2000000, {2324, 430, 861, 0, nullptr}}));

TEST(Stream, AVcdFillsSeventyFiveSectorsASecondAt3528Units) {
    EXPECT_EQ(vetro_check::stream_bytes(disc_format::vcd, 3528, 30 * us), 30 * 75 * 2324);
    // Half a sector's time still takes a whole sector.
    EXPECT_EQ(vetro_check::stream_bytes(disc_format::vcd, 3528, us / 150), 2324);
    EXPECT_EQ(vetro_check::stream_bytes(disc_format::dvd, 25200, us), 616 * 2048);  // 1,260,000 bytes
    EXPECT_EQ(vetro_check::stream_bytes(disc_format::mpeg2, 4500, us), 225000);
    EXPECT_EQ(vetro_check::stream_bytes(disc_format::mpeg2, 0, us), 0);
    // The largest of each: no overflow.
    EXPECT_EQ(vetro_check::stream_bytes(disc_format::mpeg2, INT32_MAX, vetro_check::max_duration_us),
              std::int64_t{INT32_MAX} * 50 * 3600000);
}

// The whole answer for a job as typed, whose --duration or --disc asks it.
vetro_check::fit_answer fit_of(const std::vector<std::string> &args) {
    std::string error;
    const auto req = vetro_check::read_request(args, error);
    EXPECT_TRUE(req && req->fit) << error;
    return vetro_test::fit_of(args);
}

TEST(DiscFit, SeventyTwoMinutesOfVcdFitACd74AndSeventyFourDoNot) {
    // 75 sectors a second: 72 minutes are 324,000 sectors of the 332,400
    // left by 600 kept back; 74 minutes are 333,000, 600 too many.
    const auto fits = fit_of({"--preset", "vcd", "--duration", "72:00", "--disc", "cd74"});
    ASSERT_TRUE(fits.stream && fits.disc);
    EXPECT_EQ(fits.stream->sectors, 324000);
    EXPECT_EQ(fits.stream->bytes, std::int64_t{324000} * 2324);
    EXPECT_EQ(fits.disc->fits, true);
    EXPECT_EQ(fits.disc->left_sectors, 8400);
    EXPECT_EQ(fits.disc->longest_duration_us, 4432 * us);
    EXPECT_EQ(fits.disc->most_video_rate, fits.real_max_video_rate);

    const auto over = fit_of({"--preset", "vcd", "--duration", "1:14:00", "--disc", "cd74"});
    ASSERT_TRUE(over.disc);
    EXPECT_EQ(over.disc->fits, false);
    EXPECT_EQ(over.disc->left_sectors, -600);
    EXPECT_EQ(over.disc->most_video_rate, std::nullopt);  // the pace is the mux rate's, whatever the video
}

TEST(DiscFit, NinetyMinutesOfDvdWithAc3At448OnADvd5) {
    // dvd5 less 2048 sectors kept back: 2,293,056 sectors, 4,696,178,688
    // bytes. 5400 s at R units take ceil(R * 50 * 5400 / 2048) sectors:
    // R = 17393 takes 2,293,023, R = 17394 takes 2,293,155, too many. R is
    // what a DVD multiplex's streams cost, ceil((video * 1,017,300 +
    // 448,000 * 1,017,300) / 400,000,000) + 122 units (above the rules'
    // need there): R <= 17393 holds while video * 1,017,300 <= 17271 *
    // 400,000,000 - 455,750,400,000 = 6,452,649,600,000, so up to
    // 6,342,917 bit/s.
    const auto answer = fit_of({"--preset", "dvd", "--audio", "ac3:448", "--duration", "90:00", "--disc", "dvd5"});
    ASSERT_TRUE(answer.disc && answer.stream);
    EXPECT_EQ(answer.disc->room.available_sectors, 2293056);
    EXPECT_EQ(answer.disc->fits, false);  // 8 Mbit/s of video would not
    EXPECT_EQ(answer.disc->most_video_rate, 6342917);

    // The answer is a boundary: it fits, one bit/s more does not.
    const auto at = fit_of({"--preset", "dvd", "--video-rate", "6342917", "--duration", "90:00", "--disc", "dvd5"});
    const auto above = fit_of({"--preset", "dvd", "--video-rate", "6342918", "--duration", "90:00", "--disc", "dvd5"});
    ASSERT_TRUE(at.disc && above.disc && at.stream);
    EXPECT_EQ(at.recommended_mux_rate, 17393);
    EXPECT_EQ(at.stream->sectors, 2293023);
    EXPECT_EQ(at.disc->fits, true);
    EXPECT_EQ(above.recommended_mux_rate, 17394);
    EXPECT_EQ(above.disc->fits, false);
}

// The worked example: an English AC-3 track at 448 kbit/s and a commentary
// at 192, 90 minutes on a DVD-5. The rules count the first track alone
// (21498 units for 8 Mbit/s of video); a real multiplex of both needs
// ceil((8,000,000 * 1,017,300 + 640,000 * 1,017,300) / 400,000,000) + 122 =
// 22096. Within the ceiling, video * 1,017,300 <= 25078 * 400,000,000 -
// 651,072,000,000 leaves 9,220,611 bit/s; on the disc, R <= 17393 as
// above leaves video * 1,017,300 <= 6,908,400,000,000 - 651,072,000,000:
// 6,150,917 bit/s, 192,000 less than with one track: the commentary's
// own rate, never less.
TEST(DiscFit, TheCommentaryTrackCounts) {
    const auto two = fit_of({"--preset", "dvd", "--audio", "ac3:448", "--extra-audio", "ac3:192", "--duration",
                             "90:00", "--disc", "dvd5"});
    ASSERT_TRUE(two.disc && two.stream);
    EXPECT_EQ(two.needed_mux_rate, 21498);
    EXPECT_EQ(two.recommended_mux_rate, 22096);
    EXPECT_EQ(two.max_video_rate, 9454815);  // the rules' maximum, one track counted
    EXPECT_EQ(two.real_max_video_rate, 9220611);
    EXPECT_EQ(two.real_cap_units, 25200);
    EXPECT_EQ(two.stream->pace_units, 22096);
    EXPECT_EQ(two.stream->sectors, 2913047);
    EXPECT_EQ(two.disc->left_sectors, -619991);
    EXPECT_EQ(two.disc->longest_duration_us, INT64_C(4250704822));
    EXPECT_EQ(two.disc->most_video_rate, 6150917);

    // Boundaries: at the answers the stream fits and the multiplex is
    // carried, a bit/s more it is not.
    const auto at = fit_of({"--preset", "dvd", "--video-rate", "6150917", "--extra-audio", "ac3:192", "--duration",
                            "90:00", "--disc", "dvd5"});
    const auto above = fit_of({"--preset", "dvd", "--video-rate", "6150918", "--extra-audio", "ac3:192",
                               "--duration", "90:00", "--disc", "dvd5"});
    ASSERT_TRUE(at.disc && above.disc);
    EXPECT_EQ(at.disc->fits, true);
    EXPECT_EQ(above.disc->fits, false);
    const auto ceiling = fit_of({"--preset", "dvd", "--video-rate", "9220611", "--extra-audio", "ac3:192", "--fit"});
    const auto past = fit_of({"--preset", "dvd", "--video-rate", "9220612", "--extra-audio", "ac3:192", "--fit"});
    EXPECT_EQ(ceiling.recommended_mux_rate, 25200);
    EXPECT_EQ(past.recommended_mux_rate, 25201);
}

// Subpictures are counted on the disc at their rate, not in the mux rate:
// two at 15565 bit/s add ceil(31130 / 400) = 78 units to the pace.
TEST(DiscFit, SubpicturesTakeRoomNotMuxRate) {
    const auto none = fit_of({"--preset", "dvd", "--duration", "90:00", "--disc", "dvd5"});
    const auto two = fit_of({"--preset", "dvd", "--subpictures", "2", "--duration", "90:00", "--disc", "dvd5"});
    const auto given = fit_of({"--preset", "dvd", "--subpictures", "2:40k", "--duration", "90:00", "--disc", "dvd5"});
    ASSERT_TRUE(none.stream && two.stream && given.stream && none.disc && two.disc);
    EXPECT_EQ(two.recommended_mux_rate, none.recommended_mux_rate);
    EXPECT_EQ(two.stream->pace_units, none.stream->pace_units + 78);
    EXPECT_EQ(given.stream->pace_units, none.stream->pace_units + 200);
    // The room the two streams take comes off the video: (17393 - 78 -
    // 122) * 400,000,000 - 455,750,400,000 over 1,017,300.
    EXPECT_EQ(two.disc->most_video_rate, 6312247);
}

TEST(DiscFit, SiAndIecGigabytesDiffer) {
    // 4.7G holds 2,294,921 sectors: R <= 2294921 * 2048 / 270000 = 17407.4;
    // 4.7Gi holds 2,464,153: R <= 18691.2. More room, more video: as
    // above, video * 1,017,300 <= (R - 122) * 400,000,000 - 455,750,400,000.
    const auto si = fit_of({"--preset", "dvd", "--duration", "90:00", "--disc", "4.7G"});
    const auto iec = fit_of({"--preset", "dvd", "--duration", "90:00", "--disc", "4.7Gi"});
    ASSERT_TRUE(si.disc && iec.disc);
    EXPECT_EQ(si.disc->room.available_sectors, 2294921);
    EXPECT_EQ(iec.disc->room.available_sectors, 2464153);
    EXPECT_EQ(si.disc->most_video_rate, 6348421);
    EXPECT_EQ(iec.disc->most_video_rate, 6853287);
    EXPECT_EQ(iec.disc->longest_duration_us > si.disc->longest_duration_us, true);
}

TEST(DiscFit, AReserveReplacesTheDiscsOwn) {
    const auto own = fit_of({"--preset", "vcd", "--disc", "cd74"});
    const auto none = fit_of({"--preset", "vcd", "--disc", "cd74", "--disc-reserve", "0"});
    ASSERT_TRUE(own.disc && none.disc);
    EXPECT_EQ(own.disc->room.reserve_sectors, 600);
    EXPECT_EQ(none.disc->room.available_sectors, 333000);
    EXPECT_EQ(none.disc->longest_duration_us, 4440 * us);
    EXPECT_EQ(none.disc->fits, std::nullopt);  // no duration, no verdict
}

// A stream in sectors other than the disc's takes the disc's sectors its
// bytes fill, rounded up; a stream that fills the room exactly fits with 0
// sectors left, and one byte or sector more does not.
struct rounding_case {
    std::vector<std::string> args;
    std::int64_t stream_sectors;  // in the stream's own sectors
    std::int64_t left_sectors;    // of the disc's
};

std::ostream &operator<<(std::ostream &out, const rounding_case &c) {
    for (const std::string &a : c.args) out << a << ' ';
    return out;
}

class DiscRounding : public ::testing::TestWithParam<rounding_case> {};

TEST_P(DiscRounding, CountsTheDiscsSectors) {
    const rounding_case &c = GetParam();
    const auto answer = fit_of(c.args);
    ASSERT_TRUE(answer.stream && answer.disc);
    EXPECT_EQ(answer.stream->sectors, c.stream_sectors);
    EXPECT_EQ(answer.disc->left_sectors, c.left_sectors);
    EXPECT_EQ(answer.disc->fits, c.left_sectors >= 0);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DiscRounding,
    ::testing::Values(
        // 30 s of VCD, 2250 sectors of 2324 bytes (5,229,000 bytes), on a
        // DVD's 2048-byte sectors: 2553.2, so 2554 of dvd5's 2,294,592.
        rounding_case{{"--preset", "vcd", "--duration", "30", "--disc", "dvd5"}, 2250, 2294592 - 2554},
        // A generic MPEG-2 stream at 20000 units, 1,000,000 bytes a second:
        // a minute is 29,296.9 CD sectors of 2048 bytes, so 29,297 of 332,700.
        rounding_case{{"--preset", "mpeg2", "--duration", "60", "--disc", "cd74"}, 29297, 332700 - 29297},
        rounding_case{{"--preset", "mpeg2", "--duration", "1", "--disc", "dvd5"}, 489, 2294592 - 489},
        // 4432 s of VCD are cd74's 332,400 sectors to the last; a hundredth
        // of a second more needs one more.
        rounding_case{{"--preset", "vcd", "--duration", "4432", "--disc", "cd74"}, 332400, 0},
        rounding_case{{"--preset", "vcd", "--duration", "4432.01", "--disc", "cd74"}, 332401, -1},
        // A disc of exactly the stream's bytes, and one byte less.
        rounding_case{{"--preset", "vcd", "--duration", "60", "--disc", "10458000"}, 4500, 0},
        rounding_case{{"--preset", "vcd", "--duration", "60", "--disc", "10457999"}, 4500, -1},
        rounding_case{{"--preset", "mpeg2", "--duration", "1", "--disc", "1001472"}, 489, 0},
        rounding_case{{"--preset", "mpeg2", "--duration", "1", "--disc", "1001471"}, 489, -1}));

TEST(DiscFit, NoMuxRateNoPace) {
    const auto answer = fit_of({"--preset", "mpeg1", "--mux-units", "0", "--duration", "60", "--disc", "cd74"});
    EXPECT_FALSE(answer.stream);
    ASSERT_TRUE(answer.disc);
    EXPECT_EQ(answer.disc->fits, std::nullopt);
    EXPECT_EQ(answer.disc->longest_duration_us, std::nullopt);
}

TEST(Steadiness, VideoTypeFiveHasNoMaxVideoRate) {
    // The rule then takes the video rate as its payload: 0 bit/s passes, 1
    // fails, the top passes again, so no bisection answer is true.
    const auto answer = fit_of({"--preset", "dvd", "--video-type", "5", "--duration", "60", "--disc", "dvd5"});
    EXPECT_EQ(answer.max_video_rate, std::nullopt);
    EXPECT_NE(std::find(answer.not_steady.begin(), answer.not_steady.end(), "max_video_rate"), answer.not_steady.end());
    ASSERT_TRUE(answer.disc);
    EXPECT_EQ(answer.disc->most_video_rate, std::nullopt);
    const bool said = std::any_of(answer.advice.begin(), answer.advice.end(), [](const std::string &line) {
        return line.rfind("max video rate: none: the verdict does not grow steadily with the video rate", 0) == 0;
    });
    EXPECT_TRUE(said);
}

TEST(Options, DiscOptionsSayWhatIsWrong) {
    struct bad {
        std::vector<std::string> args;
        const char *error;
    };
    for (const bad &b : {bad{{"--disc-reserve", "1M"}, "--disc-reserve needs --disc"},
                         bad{{"--disc", "cd100"}, "--disc: 'cd100' is not a size"},
                         bad{{"--disc", "dvd5", "--disc-reserve", "x"}, "--disc-reserve: 'x' is not a size"},
                         bad{{"--duration", "1:60:00"}, "--duration: '1:60:00' has 60 minutes"}}) {
        std::string error;
        EXPECT_FALSE(vetro_check::read_request(b.args, error));
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}

}  // namespace
