// Each rule on worked layouts: the code of the first failure and its message.
#include <gtest/gtest.h>

#include <string>

#include "support/jobs.h"
#include "vetro.h"

namespace {

using vetro_test::job;
using vetro_test::with;

struct rule_case {
    const char *name;
    job settings;
    std::int32_t code;
    const char *message;
};

std::ostream &operator<<(std::ostream &out, const rule_case &c) { return out << c.name; }

class CrossCheckRule : public ::testing::TestWithParam<rule_case> {};

TEST_P(CrossCheckRule, ReportsFirstFailure) {
    const rule_case &c = GetParam();
    const mpeg_all_settings record = c.settings.record();
    EXPECT_EQ(vetroAllCrossCheck(&record), c.code);
    EXPECT_STREQ(vetroGetLastErrString(), c.message);
}

constexpr char c000[] = "C000:Invalid multiplex type for MPEG2 video, must be MPEG2";
constexpr char c002[] = "C002:Invalid multiplex type for VCD video, should be VCD";
constexpr char c003[] = "C003:Invalid multiplex type for SVCD video, should be SVCD";
constexpr char c005[] = "C005:Invalid multiplex type for DVD, should be DVD";

const rule_case rule_cases[] = {
    {"dvd_at_25200", vetro_test::dvd_job(), 0, ""},
    {"dvd_at_required_21498", with(vetro_test::dvd_job(), [](job &j) { j.user_mux_rate = 21498; }), 0, ""},
    {"dvd_one_below_required", with(vetro_test::dvd_job(), [](job &j) { j.user_mux_rate = 21497; }),
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (8000000) and audio (448000) bitrates are too high for the User mux rate (8598800)"},
    {"vcd_at_3528", vetro_test::vcd_job(), 0, ""},
    {"vcd_one_below_required", with(vetro_test::vcd_job(), [](job &j) { j.user_mux_rate = 3479; }),
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (1150000) and audio (224000) bitrates are too high for the User mux rate (1391600)"},
    {"svcd_aligned_over_ceiling", vetro_test::svcd_job(), VETRO_RESULT_BITRATE_TOO_HIGH,
     "C004:Video (2424000) and audio (224000) bitrates are too high for the SVCD mux rate with "
     "aligned sequence headers"},
    {"svcd_not_aligned", with(vetro_test::svcd_job(), [](job &j) { j.align_sequence_headers = 0; }), 0, ""},
    {"svcd_other_mux_rate", with(vetro_test::svcd_job(), [](job &j) { j.user_mux_rate = 7000; }), 0, ""},
    {"svcd_ceiling_minus_one", with(vetro_test::svcd_job(), [](job &j) { j.video_rate = 2646855.0 - 224000; }),
     0, ""},
    {"svcd_ceiling", with(vetro_test::svcd_job(), [](job &j) { j.video_rate = 2646856.0 - 224000; }),
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C004:Video (2422856) and audio (224000) bitrates are too high for the SVCD mux rate with "
     "aligned sequence headers"},
    {"no_mux_rate_disables_c001_and_c004",
     with(vetro_test::svcd_job(), [](job &j) { j.user_mux_rate = 0; j.video_rate = 9e6; }), 0, ""},
    {"svcd_in_vcd_mux_is_c000_first", with(vetro_test::svcd_job(), [](job &j) { j.mux_type = 1; }),
     VETRO_RESULT_MPEG2_MUX_REQUIRED, c000},
    {"svcd_in_mpeg2_mux", with(vetro_test::svcd_job(), [](job &j) { j.mux_type = 2; }),
     VETRO_RESULT_SVCD_MUX_REQUIRED, c003},
    {"mpeg2_in_negative_mux", with(vetro_test::dvd_job(), [](job &j) { j.video_type = 2; j.mux_type = -1; }),
     VETRO_RESULT_MPEG2_MUX_REQUIRED, c000},
    {"mpeg2_in_mux_5", with(vetro_test::dvd_job(), [](job &j) { j.video_type = 2; j.mux_type = 5; }), 0, ""},
    {"dvd_in_mpeg1_mux", with(vetro_test::dvd_job(), [](job &j) { j.mux_type = 0; }),
     VETRO_RESULT_MPEG2_MUX_REQUIRED, c000},
    {"dvd_in_svcd_mux", with(vetro_test::dvd_job(), [](job &j) { j.mux_type = 3; }),
     VETRO_RESULT_DVD_MUX_REQUIRED, c005},
    {"vcd_in_svcd_mux", with(vetro_test::vcd_job(), [](job &j) { j.mux_type = 3; }),
     VETRO_RESULT_VCD_MUX_REQUIRED, c002},
    {"vcd_in_mpeg1_mux", with(vetro_test::vcd_job(), [](job &j) { j.mux_type = 0; }),
     VETRO_RESULT_VCD_MUX_REQUIRED, c002},
    {"mpeg1_in_dvd_mux_passes", with(vetro_test::vcd_job(), [](job &j) { j.video_type = 0; j.mux_type = 4; }),
     0, ""},
    {"mux_type_7_switches_off",
     with(vetro_test::vcd_job(), [](job &j) { j.mux_type = 7; j.packets_per_pack = 0; j.user_mux_rate = 1; }),
     0, ""},
    {"negative_mux_rate_prints_minus_400",
     {0, 1000000.0, 0, 0, 0, 2048, 1, 0, 0, -1}, VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (1000000) and audio (0) bitrates are too high for the User mux rate (-400)"},
    // 20 - 18 - 12 wraps: the payload is 4294967286 and 1 unit is required.
    {"wrapped_pack_payload_needs_1", {0, 1000000.0, 0, 0, 0, 20, 1, 0, 0, 1}, 0, ""},
    {"wrapped_pack_payload_negative_rate", {0, 1000000.0, 0, 0, 0, 20, 1, 0, 0, -1},
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (1000000) and audio (0) bitrates are too high for the User mux rate (-400)"},
    {"payload_0_cannot_fail", {0, 1000000.0, 0, 0, 0, 30, 1, 0, 0, INT32_MIN}, 0, ""},
    {"no_packets_per_pack_cannot_fail",
     with(vetro_test::dvd_job(), [](job &j) { j.packets_per_pack = 0; j.user_mux_rate = INT32_MIN; }), 0, ""},
    {"mux_rate_times_400_wraps", {0, 1000000.0, 0, 0, 0, 2048, 1, 0, 0, INT32_MIN},
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (1000000) and audio (0) bitrates are too high for the User mux rate (0)"},
    // A need that is a whole number exactly: 1054 / 1024 x 51200 / 50 is
    // 1054, so 1054 units are enough and 1053 are not.
    {"exact_need_at", {0, 409600.0, 0, 0, 0, 1054, 1, 0, 0, 1054}, 0, ""},
    {"exact_need_below", {0, 409600.0, 0, 0, 0, 1054, 1, 0, 0, 1053}, VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (409600) and audio (0) bitrates are too high for the User mux rate (421200)"},
    // More than one packet per pack: the payload is divided among them, and
    // each packet has its own header (MPEG-1 18 bytes, MPEG-2 22).
    {"vcd_two_packets_at_required", with(vetro_test::vcd_job(), [](job &j) { j.packets_per_pack = 2; j.user_mux_rate = 3508; }),
     0, ""},
    {"vcd_two_packets_below", with(vetro_test::vcd_job(), [](job &j) { j.packets_per_pack = 2; j.user_mux_rate = 3507; }),
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (1150000) and audio (224000) bitrates are too high for the User mux rate (1402800)"},
    // 2049 - 54 - 12 = 1983 bytes among three packets: 661 each.
    {"mpeg1_three_packets_at_required",
     with(vetro_test::vcd_job(), [](job &j) { j.video_type = 0; j.mux_type = 0; j.pack_size = 2049; j.packets_per_pack = 3; j.user_mux_rate = 3550; }),
     0, ""},
    {"mpeg1_three_packets_below",
     with(vetro_test::vcd_job(), [](job &j) { j.video_type = 0; j.mux_type = 0; j.pack_size = 2049; j.packets_per_pack = 3; j.user_mux_rate = 3549; }),
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (1150000) and audio (224000) bitrates are too high for the User mux rate (1419600)"},
    {"dvd_two_packets_at_required", with(vetro_test::dvd_job(), [](job &j) { j.packets_per_pack = 2; j.user_mux_rate = 21736; }),
     0, ""},
    {"dvd_two_packets_below", with(vetro_test::dvd_job(), [](job &j) { j.packets_per_pack = 2; j.user_mux_rate = 21735; }),
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (8000000) and audio (448000) bitrates are too high for the User mux rate (8694000)"},
    // 2049 - 66 - 14 = 1969 bytes among three packets: 656 each, truncated.
    {"mpeg2_three_packets_at_required",
     {2, 6000000.0, 2, 14, 0, 2049, 3, 2, 0, 16617}, 0, ""},
    {"mpeg2_three_packets_below", {2, 6000000.0, 2, 14, 0, 2049, 3, 2, 0, 16616}, VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (6000000) and audio (384000) bitrates are too high for the User mux rate (6646400)"},
    // The rates are added in 32 bits: 2147483647 + 224000 wraps negative, so
    // the rate needed is negative too.
    {"wrapped_sum_needs_nothing", {4, 2147483647.0, 2, 11, 0, 2048, 1, 4, 0, 1}, 0, ""},
    {"wrapped_sum_at_its_negative_need", {4, 2147483647.0, 2, 11, 0, 2048, 1, 4, 0, -5464199}, 0, ""},
    {"wrapped_sum_below_its_negative_need", {4, 2147483647.0, 2, 11, 0, 2048, 1, 4, 0, -5464200},
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (2147483647) and audio (224000) bitrates are too high for the User mux rate (2109287296)"},
    // user_mux_rate x 400 wraps past INT32_MAX.
    {"mux_rate_times_400_wraps_positive", {4, 2147483647.0, 0, 0, 0, 2048, 1, 4, 0, 5368710},
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (2147483647) and audio (0) bitrates are too high for the User mux rate (-2147483296)"},
    // A need beyond 32 bits (a pack of 4294967295 bytes carrying 1) counts as
    // INT32_MIN, so C001 cannot fail even at the lowest rate.
    {"need_beyond_32_bits_cannot_fail", {9, 1.0, 5, 0, 15, 4294967295u, 1, 1, 0, INT32_MIN + 1}, 0, ""},
    // The need's upper end. With an unknown video type the payload is the
    // video rate, 401, and 2206392177 packets of it wrap to a pack payload of
    // 1 byte: a pack of 2147483647 bytes carrying 50 bytes a second needs
    // 2147483647 units exactly, the most there can be.
    {"need_of_int32_max_at", {9, 401.0, 0, 0, 0, 2147483647u, 2206392177u, 1, 0, 2147483647}, 0, ""},
    {"need_of_int32_max_below", {9, 401.0, 0, 0, 0, 2147483647u, 2206392177u, 1, 0, 2147483646},
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (401) and audio (0) bitrates are too high for the User mux rate (-800)"},
    // Past it, up to 2^31 itself, a need is none: even the lowest rate passes.
    // 117817058 packets wrap to a pack payload of 2 bytes: 2147483647.5 units.
    {"need_just_past_int32_max_is_none", {9, 401.0, 0, 0, 0, 4294967295u, 117817058u, 1, 0, INT32_MIN}, 0, ""},
    {"need_of_2_to_the_31_is_none", {9, 401.0, 0, 0, 0, 2147483648u, 2206392177u, 1, 0, INT32_MIN}, 0, ""},
    // A negative sum of video and audio: -1776385 bit/s are -222049 bytes a
    // second (toward minus infinity, not -222048), which need -4507.0005
    // units: -4507 is enough, -4508 is not.
    {"negative_sum_at_its_need", {0, -2000385.0, 2, 11, 0, 2048, 1, 0, 0, -4507}, 0, ""},
    {"negative_sum_below_its_need", {0, -2000385.0, 2, 11, 0, 2048, 1, 0, 0, -4508},
     VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (-2000385) and audio (224000) bitrates are too high for the User mux rate (-1803200)"},
    // Unknown video type: the payload is the video rate, so 2048 / 1000000 x
    // 125000 / 50 = 5.12 needs 6 units.
    {"unknown_video_type_needs_6", {9, 1000000.0, 0, 0, 0, 2048, 1, 1, 0, 6}, 0, ""},
    {"unknown_video_type_below", {9, 1000000.0, 0, 0, 0, 2048, 1, 1, 0, 5}, VETRO_RESULT_BITRATE_TOO_HIGH,
     "C001:Video (1000000) and audio (0) bitrates are too high for the User mux rate (2000)"},
};

INSTANTIATE_TEST_SUITE_P(WorkedLayouts, CrossCheckRule, ::testing::ValuesIn(rule_cases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
