// vetro-check's command line: the units rates are typed in, how options set
// the record and in what order, the bad inputs and what they say, saved
// records, and the warnings for values no real job has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit.h"
#include "job_options.h"
#include "job_report.h"
#include "rates.h"
#include "record_file.h"
#include "support/test_directories.h"
#include "vetro.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

// The JSON objects as the answer writes them.
std::string job_text_json(const mpeg_all_settings &record) {
    vetro_check::json_writer j;
    vetro_check::job_json(j, record);
    return j.text();
}

std::string fit_text_json(const vetro_check::fit_answer &answer) {
    vetro_check::json_writer j;
    vetro_check::fit_json(j, answer);
    return j.text();
}

namespace fs = std::filesystem;
using vetro_check::read_request;
using vetro_check::request;

// One typed rate. A null error means it must parse to expected; otherwise error is a piece of the
// refusal and expected is not looked at.
struct rate_case {
    const char *text;
    double expected;     // the value, when it parses
    const char *error;   // part of the reason, when it does not
    // -1 leaves the exact parts unchecked; no parsed rate can have it, since negative rates are
    // refused. When units is given, fraction must be too, because both are then compared.
    std::int64_t units = -1;           // the exact parts, when given
    const char *fraction = nullptr;
};

// Without this gtest would print a failing parameter as raw bytes; the quotes keep an empty text
// or a leading space visible.
std::ostream &operator<<(std::ostream &out, const rate_case &c) { return out << "'" << c.text << "'"; }

class TypedRate : public ::testing::TestWithParam<rate_case> {};

// The double is compared exactly, not within a tolerance, so a rate that went through a binary
// fraction on its way would show: 1.005 times a million falls just short of 1005000 in doubles.
TEST_P(TypedRate, ParsesExactlyOrSaysWhy) {
    const rate_case &c = GetParam();
    std::string error;
    const auto rate = vetro_check::parse_rate(c.text, error);
    if (c.error == nullptr) {
        ASSERT_TRUE(rate) << error;
        EXPECT_EQ(rate->to_double(), c.expected);
        if (c.units >= 0) {
            EXPECT_EQ(rate->units, c.units);
            EXPECT_EQ(rate->fraction, c.fraction);
        }
    } else {
        EXPECT_FALSE(rate);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The huge inputs catch a 64-bit overflow during scaling: 534955578137577M is 29 times 2^64 plus
// 3136, so a wrapped product would look like a rate of 3136, and 9223372036854.775808M is exactly
// 2^63. The limit applies to the whole part alone: 2147483647.99999999999999999999 parses, with
// units 2147483647, though as a double it becomes 2147483648.
INSTANTIATE_TEST_SUITE_P(
    Units, TypedRate,
    ::testing::Values(rate_case{"9.8M", 9800000.0, nullptr}, rate_case{"448k", 448000.0, nullptr},
                      rate_case{"10.08m", 10080000.0, nullptr}, rate_case{"2500K", 2500000.0, nullptr},
                      // Exactly in decimal, never through a binary fraction.
                      rate_case{"1.005M", 1005000.0, nullptr}, rate_case{"44.1k", 44100.0, nullptr},
                      rate_case{"0.000001M", 1.0, nullptr}, rate_case{"1150000.9", 1150000.9, nullptr},
                      rate_case{".5k", 500.0, nullptr}, rate_case{"+7", 7.0, nullptr}, rate_case{"0", 0.0, nullptr},
                      rate_case{"2147483647", 2147483647.0, nullptr},
                      rate_case{"2147.483647M", 2147483647.0, nullptr},
                      rate_case{"2147483648", 0, "2^31"}, rate_case{"2147.483648M", 0, "2^31"},
                      rate_case{"99999999999999999999999", 0, "2^31"}, rate_case{"-5", 0, "negative"},
                      rate_case{"-0.5k", 0, "negative"}, rate_case{"nan", 0, "not a number"},
                      rate_case{"NaN", 0, "not a number"}, rate_case{"inf", 0, "infinite"},
                      rate_case{"-Infinity", 0, "infinite"}, rate_case{"1e6", 0, "not a rate"},
                      rate_case{"", 0, "empty"}, rate_case{"12x", 0, "not a rate"}, rate_case{"k", 0, "not a rate"},
                      rate_case{"1.2.3", 0, "not a rate"}, rate_case{"0x10", 0, "not a rate"},
                      rate_case{" 5", 0, "not a rate"},
                      // Exactly, however many digits: none is lost, none overflows.
                      rate_case{"12000000.000000000001", 12000000.0, nullptr, 12000000, "000000000001"},
                      rate_case{"0.0000000000000000000001M", 1e-16, nullptr, 0, "0000000000000001"},
                      rate_case{"1.50000000000000000000000000k", 1500.0, nullptr, 1500, ""},
                      rate_case{"000000000000000000002147483647", 2147483647.0, nullptr, 2147483647, ""},
                      rate_case{"2147483647.99999999999999999999", 2147483648.0, nullptr, 2147483647,
                                "99999999999999999999"},
                      rate_case{"534955578137577M", 0, "2^31"}, rate_case{"10000000000000M", 0, "2^31"},
                      rate_case{"9223372036854.775808M", 0, "2^31"},
                      rate_case{"18446744073709551616.5", 0, "2^31"}));

// One option's effect on the record.
struct field_case {
    // Used as the test's name, which gtest wants unique within the suite and made of letters,
    // digits and underscores only.
    const char *name;
    std::vector<std::string> args;
    std::function<bool(const mpeg_all_settings &)> holds;
};

std::ostream &operator<<(std::ostream &out, const field_case &c) { return out << c.name; }

class OptionSetsField : public ::testing::TestWithParam<field_case> {};

// Runs the arguments through read_request, so parsing, unit conversion and the store into the
// record are checked as one.
TEST_P(OptionSetsField, AsTyped) {
    std::string error;
    const auto req = read_request(GetParam().args, error);
    ASSERT_TRUE(req) << error;
    EXPECT_TRUE(GetParam().holds(req->record));
}

const field_case field_cases[] = {
    {"video_rate_mega", {"--video-rate", "9.8M"},
     [](const mpeg_all_settings &r) { return r.video.bit_rate == 9800000.0 && r.video.rate_mode == 1; }},
    {"video_rate_fraction", {"--video-rate=1150000.9"}, [](const mpeg_all_settings &r) { return r.video.bit_rate == 1150000.9; }},
    {"sample_rate_kilo", {"--sample-rate", "48k"}, [](const mpeg_all_settings &r) { return r.sample_rate == 48000; }},
    {"sample_rate_fraction", {"--sample-rate", "44.1k"}, [](const mpeg_all_settings &r) { return r.sample_rate == 44100; }},
    {"mux_rate_exact", {"--mux-rate", "10.08M"}, [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == 25200; }},
    {"mux_rate_rounds_up", {"--mux-rate", "10.0799M"}, [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == 25200; }},
    {"mux_rate_one_bit", {"--mux-rate", "1"}, [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == 1; }},
    {"mux_rate_bare_is_bit_s", {"--mux-rate", "10080000"}, [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == 25200; }},
    {"mux_rate_tiny_fraction_rounds_up", {"--mux-rate", "10.080000000000000000000001M"},
     [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == 25201; }},
    {"video_rate_twelve_decimals", {"--video-rate", "12000000.000000000001"},
     [](const mpeg_all_settings &r) { return r.video.bit_rate == 12000000.0; }},
    {"sample_rate_trailing_zeros", {"--sample-rate", "48.000000000000000000000k"},
     [](const mpeg_all_settings &r) { return r.sample_rate == 48000; }},
    {"mux_units_as_stored", {"--mux-units", "-2147483648"},
     [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == INT32_MIN; }},
    {"ac3_any_case_with_k", {"--audio", "AC3:448k"},
     [](const mpeg_all_settings &r) { return r.audio.audio_type == 5 && r.audio.ac3_rate_index == 15; }},
    {"ac3_in_mbit", {"--audio", "ac3:0.448M"}, [](const mpeg_all_settings &r) { return r.audio.ac3_rate_index == 15; }},
    {"mp2_alias", {"--audio", "mp2:224"},
     [](const mpeg_all_settings &r) { return r.audio.audio_type == 2 && r.audio.bitrate_index == 11; }},
    {"mp1_alias", {"--audio", "MP1:448"},
     [](const mpeg_all_settings &r) { return r.audio.audio_type == 1 && r.audio.bitrate_index == 14; }},
    {"mp3_alias", {"--audio", "mp3:320k"},
     [](const mpeg_all_settings &r) { return r.audio.audio_type == 3 && r.audio.bitrate_index == 14; }},
    {"lpcm_alias", {"--audio", "LPCM"},
     [](const mpeg_all_settings &r) { return r.audio.audio_type == 4 && r.audio.channel_flag == 0; }},
    {"pcm32", {"--audio", "pcm32"}, [](const mpeg_all_settings &r) { return r.audio.channel_flag == 1; }},
    {"types_by_name_any_case", {"--video-type", "DVD", "--mux-type", "Off"},
     [](const mpeg_all_settings &r) { return r.video.video_type == 4 && r.mux.mux_type == 7; }},
    {"types_by_code", {"--video-type", "9", "--mux-type", "-1"},
     [](const mpeg_all_settings &r) { return r.video.video_type == 9 && r.mux.mux_type == -1; }},
    {"pack_layout", {"--pack-size", "4294967295", "--packets-per-pack", "2"},
     [](const mpeg_all_settings &r) { return r.mux.pack_size == 4294967295u && r.mux.packets_per_pack == 2; }},
    {"alignment_on_then_off", {"--preset", "svcd", "--no-align-sequence-headers"},
     [](const mpeg_all_settings &r) { return r.mux.align_sequence_headers == 0; }},
    // Options apply in order; a preset replaces the whole job where it stands.
    {"preset_then_option", {"--preset", "dvd", "--mux-units", "1"},
     [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == 1; }},
    {"option_then_preset", {"--mux-units", "1", "--preset", "dvd"},
     [](const mpeg_all_settings &r) { return r.mux.user_mux_rate == 25200; }},
    {"preset_any_case", {"--preset=DVD"}, [](const mpeg_all_settings &r) { return r.video.video_type == 4; }},
    {"double_dash_ends_the_options", {"--preset", "dvd", "--"}, [](const mpeg_all_settings &r) { return r.video.video_type == 4; }},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionSetsField, ::testing::ValuesIn(field_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct usage_case {
    const char *name;
    std::vector<std::string> args;
    // A piece the message must contain, not the whole of it, so a case can leave out the list or
    // hint that follows.
    std::string error;
};

std::ostream &operator<<(std::ostream &out, const usage_case &c) { return out << c.name; }

class UsageError : public ::testing::TestWithParam<usage_case> {};

TEST_P(UsageError, NamesTheReason) {
    std::string error;
    EXPECT_FALSE(read_request(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    // Two cases pass 131072 bytes in one argument. The bound is on the message as a whole, so the
    // long text cannot slip in uncut at a second place.
    EXPECT_LT(error.size(), 300u) << "a message repeats a long value whole";
}

std::string repeated(const std::string &piece, std::size_t times) {
    std::string text;
    while (times-- > 0) text += piece;
    return text;
}

// Long text is quoted up to 48 bytes, with its full size after it: the option of two dashes and
// 131070 letters keeps the dashes and 46 letters. The cut does not split a character: 'a' and 23
// two-byte characters make 47 bytes, the next would end at byte 49, so it is left out whole. The
// rate 2147483647.9999999999 passes the parser, which looks at its whole part, and is refused
// because the double made from it rounds up to 2^31.
INSTANTIATE_TEST_SUITE_P(
    Inputs, UsageError,
    ::testing::Values(
        usage_case{"nan_video", {"--video-rate", "nan"}, "--video-rate: 'nan' is not a number"},
        usage_case{"infinite_mux", {"--mux-rate", "inf"}, "--mux-rate: 'inf' is infinite"},
        usage_case{"negative_video", {"--video-rate", "-5"}, "--video-rate: '-5' is negative"},
        usage_case{"too_fast_video", {"--video-rate", "2147483648"}, "--video-rate: '2147483648' is 2^31"},
        usage_case{"too_fast_mux", {"--mux-rate", "3G"}, "--mux-rate: '3G' is not a rate"},
        usage_case{"sample_rate_overflows_64_bits", {"--sample-rate", "10000000000000M"}, "is 2^31 (2147483648) or more"},
        usage_case{"video_rate_overflows_64_bits", {"--video-rate", "534955578137577M"}, "is 2^31 (2147483648) or more"},
        usage_case{"video_rate_rounds_to_2_31", {"--video-rate", "2147483647.9999999999"}, "is 2147483648 as a double"},
        usage_case{"sample_rate_fraction", {"--sample-rate", "44.1005k"}, "not a whole number of Hz"},
        usage_case{"mux_units_range", {"--mux-units", "2147483648"}, "--mux-units: '2147483648' is not a 32-bit"},
        usage_case{"ac3_rate", {"--audio", "ac3:450"}, "AC-3 has no 450 kbit/s; valid: 32, 40"},
        usage_case{"ac3_fraction", {"--audio", "ac3:447.5"}, "not a whole number of kbit/s"},
        usage_case{"audio_needs_rate", {"--audio", "mp2"}, "needs its rate, as mp2:KBIT"},
        usage_case{"audio_unknown", {"--audio", "opus:128"}, "unknown audio 'opus'"},
        usage_case{"video_type_name", {"--video-type", "bluray"}, "'bluray' is not a video type"},
        usage_case{"preset_typo", {"--preset", "dvdd"}, "unknown preset 'dvdd' (vcd, svcd, dvd, mpeg1, mpeg2); did you mean dvd?"},
        usage_case{"option_typo", {"--vidoe-rate", "5"}, "unknown option '--vidoe-rate'; did you mean --video-rate?"},
        usage_case{"no_guess_when_far", {"--colour"}, "unknown option '--colour' (see --help)"},
        usage_case{"flag_with_value", {"--json=yes"}, "--json takes no value"},
        usage_case{"needs_value", {"--preset"}, "--preset needs a value"},
        usage_case{"pack_size_range", {"--pack-size", "-1"}, "--pack-size: '-1' is not a whole number"},
        usage_case{"pcm_takes_no_rate", {"--audio", "pcm:48"}, "--audio: 'pcm:48': pcm takes no rate"},
        usage_case{"none_takes_no_rate", {"--audio", "None:5"}, "--audio: 'None:5': None takes no rate"},
        usage_case{"no_operands", {"--preset", "dvd", "--", "--json"}, "'--json' after --: vetro-check takes no operands"},
        usage_case{"long_value_cut", {"--video-rate", repeated("9", 131072)}, "'" + repeated("9", 48) + "...' (131072 bytes) is 2^31"},
        usage_case{"long_option_cut", {"--" + repeated("x", 131070)}, "unknown option '--" + repeated("x", 46) + "...' (131072 bytes)"},
        usage_case{"cut_between_characters", {"--preset", "a" + repeated("\xC3\xA9", 1000)},
                   "unknown preset 'a" + repeated("\xC3\xA9", 23) + "...' (2001 bytes)"}),
    [](const auto &info) { return std::string(info.param.name); });

// Walks the tool's own list of names, so a preset added there is tested without a change here. 0
// from vetroAllCrossCheck means that no rule is broken; job_warnings, the tool's own check, must
// be silent as well.
TEST(Presets, EveryPresetIsAJobTheLibraryAccepts) {
    for (const std::string &name : vetro_check::preset_names()) {
        std::string error;
        const auto req = read_request({"--preset", name}, error);
        ASSERT_TRUE(req) << error;
        EXPECT_EQ(vetroAllCrossCheck(&req->record), 0) << name << ": " << vetroGetLastErrString();
        EXPECT_TRUE(vetro_check::job_warnings(req->record).empty()) << name;
    }
}

// 1k is 2.5 units, so 3 are stored, which make 1200 bit/s; 10.08M is 25200 units exactly and
// leaves no note. The last case pins the singular, "1 unit".
TEST(Notes, RoundingIsSaidAndExactRatesAreNot) {
    std::string error;
    EXPECT_TRUE(read_request({"--mux-rate", "10.08M"}, error)->notes.empty());
    const auto rounded = read_request({"--mux-rate", "1k"}, error);
    ASSERT_EQ(rounded->notes.size(), 1u);
    EXPECT_EQ(rounded->notes[0], "--mux-rate 1k: rounded up to 3 units of 400 bit/s (1200 bit/s)");
    EXPECT_EQ(read_request({"--mux-rate", "1"}, error)->notes[0],
              "--mux-rate 1: rounded up to 1 unit of 400 bit/s (400 bit/s)");
}

TEST(Usage, HelpFitsEightyColumns) {
    // Below, end - start leaves out the newline, so 80 is the length of the line itself, counted
    // in bytes.
    std::string text = vetro_check::usage_text();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
}

struct json_text_case {
    const char *name;
    // A std::string, not a char pointer, because one case carries a NUL inside its text and is
    // built with an explicit length of 4.
    std::string text, literal;
};

std::ostream &operator<<(std::ostream &out, const json_text_case &c) { return out << c.name; }

class JsonText : public ::testing::TestWithParam<json_text_case> {};

// The whole literal is compared, quotes included, so a byte escaped without need fails as surely
// as one that should have been escaped and was not.
TEST_P(JsonText, KeepsTextAndEscapesEveryOtherByte) {
    EXPECT_EQ(vetro_check::json_string(GetParam().text), GetParam().literal);
}

// Valid UTF-8 as it is; any other byte high or low as \u00XX, its Latin-1
// reading (never a sign-extended \uffff...).
INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonText,
    ::testing::Values(
        json_text_case{"plain", "C001:a \"b\" \\ c\n\t", "\"C001:a \\\"b\\\" \\\\ c\\n\\t\""},
        json_text_case{"utf8_two_bytes", "Vid\xC3\xA9o", "\"Vid\xC3\xA9o\""},
        json_text_case{"utf8_three_and_four_bytes", "\xE2\x82\xAC \xF0\x9F\x8E\xAC", "\"\xE2\x82\xAC \xF0\x9F\x8E\xAC\""},
        json_text_case{"latin1_letter", "Vid\xE9o", "\"Vid\\u00e9o\""},
        json_text_case{"top_byte", "\xFF", "\"\\u00ff\""},
        json_text_case{"control_and_nul", std::string("a\x01\0b", 4), "\"a\\u0001\\u0000b\""},
        json_text_case{"overlong", "\xC0\xAF", "\"\\u00c0\\u00af\""},
        json_text_case{"surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
        json_text_case{"above_u10ffff", "\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
        json_text_case{"cut_short", "\xE2\x82", "\"\\u00e2\\u0082\""},
        json_text_case{"lone_continuation", "\x80\xC3\xA9", "\"\\u0080\xC3\xA9\""}),
    [](const auto &info) { return std::string(info.param.name); });

// Each end of each range: the first and last control bytes, DEL (text, so
// as it is), the smallest and largest character of every length, and the
// bytes just outside.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, JsonText,
    ::testing::Values(
        json_text_case{"unit_separator_space_del", "\x1F \x7F", "\"\\u001f \x7F\""},
        json_text_case{"carriage_return", "\r", "\"\\u000d\""},
        json_text_case{"smallest_two_bytes", "\xC2\x80", "\"\xC2\x80\""},
        json_text_case{"largest_two_bytes", "\xDF\xBF", "\"\xDF\xBF\""},
        json_text_case{"lead_c1", "\xC1\xBF", "\"\\u00c1\\u00bf\""},
        json_text_case{"smallest_three_bytes", "\xE0\xA0\x80", "\"\xE0\xA0\x80\""},
        json_text_case{"overlong_three_bytes", "\xE0\x9F\xBF", "\"\\u00e0\\u009f\\u00bf\""},
        json_text_case{"last_before_surrogates", "\xED\x9F\xBF", "\"\xED\x9F\xBF\""},
        json_text_case{"largest_three_bytes", "\xEF\xBF\xBF", "\"\xEF\xBF\xBF\""},
        json_text_case{"smallest_four_bytes", "\xF0\x90\x80\x80", "\"\xF0\x90\x80\x80\""},
        json_text_case{"overlong_four_bytes", "\xF0\x8F\xBF\xBF", "\"\\u00f0\\u008f\\u00bf\\u00bf\""},
        json_text_case{"largest_four_bytes", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        json_text_case{"lead_f5", "\xF5\x80\x80\x80", "\"\\u00f5\\u0080\\u0080\\u0080\""},
        json_text_case{"second_byte_ascii", "\xC3" "A", "\"\\u00c3A\""},
        json_text_case{"third_byte_ascii", "\xE2\x82" "A", "\"\\u00e2\\u0082A\""}),
    [](const auto &info) { return std::string(info.param.name); });

struct warning_case {
    const char *name;
    std::vector<std::string> args;
    const char *warning;  // nullptr: none
};

std::ostream &operator<<(std::ostream &out, const warning_case &c) { return out << c.name; }

class JobWarning : public ::testing::TestWithParam<warning_case> {};

// Exactly one warning is allowed, so a case also fails when its value sets off a second, unrelated
// one.
TEST_P(JobWarning, SaysWhatTheLibraryDoes) {
    std::string error;
    const auto req = read_request(GetParam().args, error);
    ASSERT_TRUE(req) << error;
    const auto warnings = vetro_check::job_warnings(req->record);
    // With no warning named, the list must be empty; the return keeps the null pointer out of find
    // below.
    if (GetParam().warning == nullptr) {
        EXPECT_TRUE(warnings.empty());
        return;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(GetParam().warning), std::string::npos) << warnings[0];
}

// The pack size is tried on both sides of its limit: with the VCD preset the overhead is 30 bytes,
// so 30 leaves no room for data and 31 leaves one byte. In the DVD pack with 2 packets the
// overhead is 58. With the mux type off, even 0 packets per pack draws no warning.
INSTANTIATE_TEST_SUITE_P(
    Values, JobWarning,
    ::testing::Values(
        warning_case{"no_packets", {"--preset", "dvd", "--packets-per-pack", "0"}, "0 packets per pack"},
        warning_case{"tiny_pack", {"--preset", "vcd", "--pack-size", "30"}, "a pack of 30 bytes is no larger than its own overhead (30 bytes"},
        warning_case{"tiny_mpeg2_pack", {"--preset", "dvd", "--packets-per-pack", "2", "--pack-size", "58"}, "(58 bytes with 2 packets)"},
        warning_case{"pack_just_large_enough", {"--preset", "vcd", "--pack-size", "31"}, nullptr},
        warning_case{"unknown_video", {"--preset", "dvd", "--video-type", "9"}, "video type 9 is none the library knows"},
        warning_case{"unnamed_mux", {"--preset", "mpeg2", "--mux-type", "5"}, "counts it as an MPEG-2 multiplex"},
        warning_case{"negative_mux", {"--preset", "mpeg1", "--mux-type", "-3"}, "counts it as an MPEG-1 multiplex"},
        warning_case{"cross_check_off", {"--preset", "vcd", "--mux-type", "off", "--packets-per-pack", "0"}, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// The tests count the entries of this directory to see whether a save left something beside the
// record, so they must account for each file they put there themselves.
class RecordFile : public ::testing::Test {
protected:
    vetro_test::scoped_directory dir{"records"};
    fs::path file(const char *name) const { return dir.path() / name; }
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the next call looks at it.
    void write_bytes(const fs::path &path, std::size_t count, char fill) const {
        std::ofstream(path, std::ios::binary) << std::string(count, fill);
    }
};

// Four bytes of 0x01 read as 0x01010101 in either byte order, so the check does not depend on the
// machine.
TEST_F(RecordFile, ReadsExactlyARecord) {
    write_bytes(file("job.rec"), 1033, '\x01');
    mpeg_all_settings r;
    std::string error;
    ASSERT_TRUE(vetro_check::read_record(file("job.rec").string(), r, error)) << error;
    // Copied out because EXPECT_EQ takes its arguments by reference, and a member of the packed
    // record may lie at an address not aligned for an int32.
    const std::int32_t sample_rate = r.sample_rate;
    EXPECT_EQ(sample_rate, 0x01010101);
}

// One byte too few and one too many sit on both sides of the 1033 a record holds. A size test that
// only asked for enough bytes would take the longer file.
TEST_F(RecordFile, RefusesWhatIsNotARecord) {
    write_bytes(file("short.rec"), 1032, 0);
    write_bytes(file("long.rec"), 1034, 0);
    const std::pair<fs::path, const char *> cases[] = {
        {file("short.rec"), "holds 1032 bytes, not 1033"},
        {file("long.rec"), "holds more than 1033 bytes"},
        {dir.path(), "is a directory"},
        {file("none.rec"), "'"},
    };
    for (const auto &[path, reason] : cases) {
        mpeg_all_settings r;
        // New for each case, so a message left from the case before cannot pass for this one.
        std::string error;
        EXPECT_FALSE(vetro_check::read_record(path.string(), r, error)) << path;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        // rfind from position 0 matches only at the start, so the message must begin with the
        // option and the path as given.
        EXPECT_EQ(error.rfind("--record '" + path.string() + "': ", 0), 0u) << error;
    }
}

TEST_F(RecordFile, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
    // The old file is longer than a record: writing over it in place without cutting it would
    // leave 5000 bytes, not 1033.
    write_bytes(file("job.rec"), 5000, 'x');
    mpeg_all_settings r;
    std::memset(&r, 0x7E, sizeof r);
    std::string error;
    ASSERT_TRUE(vetro_check::write_record(file("job.rec").string(), r, error)) << error;
    EXPECT_EQ(fs::file_size(file("job.rec")), 1033u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(RecordFile, FailedWriteLeavesTheOldFile) {
    // old.rec is a bystander here: the refused paths are a directory, a file in a folder that does
    // not exist, and an empty path.
    write_bytes(file("old.rec"), 10, 'o');
    fs::create_directory(file("a-directory"));
    mpeg_all_settings r{};
    std::string error;
    EXPECT_FALSE(vetro_check::write_record(file("a-directory").string(), r, error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    EXPECT_FALSE(vetro_check::write_record((dir.path() / "missing" / "job.rec").string(), r, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_FALSE(vetro_check::write_record("", r, error));
    EXPECT_EQ(error, "--dump: an empty path");
    EXPECT_EQ(fs::file_size(file("old.rec")), 10u);
    // The two are old.rec and a-directory; a temporary file left by a refused write would add to
    // them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Every existing thing that is not a regular file is refused and stays as
// it was; a name Windows reads as a device is refused there and is a file
// like any other elsewhere.
struct dump_target_case {
    const char *name;
    std::function<bool(const fs::path &dir)> make;   // false: cannot be made here, skip
    const char *target;                               // what --dump is given, in the directory
    std::function<bool(const fs::path &dir)> intact;  // still as it was
    const char *reason;
};

std::ostream &operator<<(std::ostream &out, const dump_target_case &c) { return out << c.name; }

// make and intact take the directory as an argument because the case tables are built before a
// fixture, and so its directory, exists.
class DumpTarget : public ::testing::TestWithParam<dump_target_case> {
protected:
    vetro_test::scoped_directory dir{"dump-targets"};
};

// make puts the thing in place, the write must then be refused with the reason, and intact looks
// at the thing again, since an error alone does not prove it was left in place. Opening a FIFO to
// write blocks while nobody reads it, so a save that simply opened its target could hang here.
TEST_P(DumpTarget, IsRefusedAndLeftAsItWas) {
    const dump_target_case &c = GetParam();
    // Making a device node needs root, for one; a case that cannot be set up is reported as
    // skipped, not as passed.
    if (!c.make(dir.path())) GTEST_SKIP() << "cannot make it here";
    mpeg_all_settings r{};
    std::string error;
    EXPECT_FALSE(vetro_check::write_record((dir.path() / c.target).string(), r, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(c.intact(dir.path()));
    // Nothing else is left in the directory.
    for (const auto &entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}

#if defined(_WIN32)
// The Windows cases create nothing, so "as it was" means an empty directory: a file made under one
// of the device names would show up here.
bool nothing_there(const fs::path &dir) { return fs::is_empty(dir); }

// The names vary in letter case, carry an extension or end in a dot and a space: a comparison with
// the bare device names alone would let "Aux.rec" or "COM1. " through.
const dump_target_case dump_target_cases[] = {
    {"nul", [](const fs::path &) { return true; }, "NUL", nothing_there, "names a device"},
    {"con_any_case", [](const fs::path &) { return true; }, "con", nothing_there, "names a device"},
    {"aux_with_extension", [](const fs::path &) { return true; }, "Aux.rec", nothing_there, "names a device"},
    {"com1_trailing_dot_and_space", [](const fs::path &) { return true; }, "COM1. ", nothing_there, "names a device"},
    {"lpt9", [](const fs::path &) { return true; }, "lpt9.job.rec", nothing_there, "names a device"},
    {"conout", [](const fs::path &) { return true; }, "CONOUT$", nothing_there, "names a device"},
};
#else
// Asks symlink_status, which does not follow links, so a link put in the FIFO's place would not
// pass as the FIFO.
bool still_a_fifo(const fs::path &path) { return fs::is_fifo(fs::symlink_status(path)); }

// Where a link leads to something refused, both must survive: the link still a link, its target
// still what it was. link_loop points at itself, so following it has to end in the error about
// more than 40 links and not go on for ever.
const dump_target_case dump_target_cases[] = {
    {"fifo", [](const fs::path &d) { return mkfifo((d / "pipe").c_str(), 0600) == 0; }, "pipe",
     [](const fs::path &d) { return still_a_fifo(d / "pipe"); }, "'" /* the path */},
    {"link_to_fifo",
     [](const fs::path &d) {
         // The link may come before the FIFO, since a symbolic link holds only a name; this
         // relative one is read from the link's own directory.
         fs::create_symlink("pipe", d / "link");
         return mkfifo((d / "pipe").c_str(), 0600) == 0;
     },
     "link", [](const fs::path &d) { return fs::is_symlink(d / "link") && still_a_fifo(d / "pipe"); },
     "leads to '"},
    // A device node of its own (root only): never the system's.
    {"device_node", [](const fs::path &d) { return mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
     "null", [](const fs::path &d) { return fs::is_character_file(fs::symlink_status(d / "null")); },
     "is not a regular file (a device, a FIFO or a socket) and is left as it is"},
    {"directory_through_link",
     [](const fs::path &d) {
         // The folder is checked for emptiness afterwards, which catches a record or temporary
         // file written into it through the link.
         fs::create_directory(d / "folder");
         fs::create_symlink(d / "folder", d / "link");
         return true;
     },
     "link", [](const fs::path &d) { return fs::is_symlink(d / "link") && fs::is_empty(d / "folder"); },
     "is a directory"},
    {"link_loop", [](const fs::path &d) { fs::create_symlink("loop", d / "loop"); return true; }, "loop",
     [](const fs::path &d) { return fs::is_symlink(d / "loop"); }, "more than 40 symbolic links"},
};
#endif

INSTANTIATE_TEST_SUITE_P(NotAFile, DumpTarget, ::testing::ValuesIn(dump_target_cases),
                         [](const auto &info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// The write goes from second over first to real/job.rec. The rename must hit that last path: done
// on second, it would put a plain file where the link was. The old mode, 0600, has to be carried
// over, because the saved record is a new file that takes the old one's place.
TEST_F(RecordFile, FollowsLinksAndKeepsTheMode) {
    fs::create_directory(file("real"));
    write_bytes(file("real") / "job.rec", 10, 'o');
    fs::permissions(file("real") / "job.rec", fs::perms::owner_read | fs::perms::owner_write);
    // A relative target counts from the link's directory, not from the working directory, so the
    // save has to resolve it there.
    fs::create_symlink("real/job.rec", file("first"));
    fs::create_symlink(file("first"), file("second"));  // absolute, then relative
    mpeg_all_settings r{};
    std::string error;
    ASSERT_TRUE(vetro_check::write_record(file("second").string(), r, error)) << error;
    EXPECT_TRUE(fs::is_symlink(file("second")) && fs::is_symlink(file("first")));
    EXPECT_EQ(fs::file_size(file("real") / "job.rec"), 1033u);
    EXPECT_EQ(fs::status(file("real") / "job.rec").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Counted beside the real file, not beside the links: a rename works only within one file
    // system, so the target's own directory is where a temporary file would be left.
    EXPECT_EQ(std::distance(fs::directory_iterator(file("real")), fs::directory_iterator()), 1);

    // A link to nothing yet: the record goes where it leads.
    fs::create_symlink("real/new.rec", file("dangling"));
    // Nothing exists at the target, so there is no old file to replace or mode to keep; the link
    // itself must still stand afterwards.
    ASSERT_TRUE(vetro_check::write_record(file("dangling").string(), r, error)) << error;
    EXPECT_TRUE(fs::is_symlink(file("dangling")));
    EXPECT_EQ(fs::file_size(file("real") / "new.rec"), 1033u);
}

TEST_F(RecordFile, KeepsPermissionsButNotSetUserId) {
    write_bytes(file("job.rec"), 10, 'o');
    // The old file gets mode 04640, set-user-ID on top of 0640, so that the two parts can be told
    // apart after the save.
    ASSERT_EQ(chmod(file("job.rec").c_str(), S_ISUID | 0640), 0);
    mpeg_all_settings r{};
    std::string error;
    ASSERT_TRUE(vetro_check::write_record(file("job.rec").string(), r, error)) << error;
    struct stat after {};
    ASSERT_EQ(stat(file("job.rec").c_str(), &after), 0);
    // The mask 07777 takes in the set-user-ID, set-group-ID and sticky bits along with the nine
    // permission bits, so 0640 here means that the first is gone and the permissions are kept.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}
#endif

// The outcome depends on the platform the test is built for: refused on Windows, where NUL is a
// device, and a plain file of 1033 bytes elsewhere.
TEST_F(RecordFile, ADeviceNameIsAFileWhereTheSystemHasNone) {
    mpeg_all_settings r{};
    std::string error;
    const bool written = vetro_check::write_record(file("NUL").string(), r, error);
#if defined(_WIN32)
    EXPECT_FALSE(written);
#else
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(fs::file_size(file("NUL")), 1033u);
#endif
    // Names that only look like one are files everywhere.
    for (const char *name : {"NULL", "CONSOLE", "COM10", "xnul", "nul_job.rec"}) {
        // These only begin or end like a device name: COM10 has a digit too many, and nul_job.rec
        // goes on before its dot. A check by prefix would refuse them.
        EXPECT_TRUE(vetro_check::write_record(file(name).string(), r, error)) << name << ": " << error;
        EXPECT_EQ(fs::file_size(file(name)), 1033u) << name;
    }
}

}  // namespace

// --fit, asked of the library's own exports (here the core, linked in).
namespace {

// The core, linked in, as the tool binds the library's entries.
const vetro_check::library_entries core_library{vetroSettings, vetroGetLastErrString, vetroAllCrossCheck,
                                                vetroAllCrossCheckFirst, vetroAllCrossCheckNext};

// --fit's answers for the job these arguments describe.
::testing::AssertionResult fit_for(const std::vector<std::string> &args, vetro_check::fit_answer &answer) {
    // The result is an AssertionResult, so a failed ASSERT_TRUE around this call prints the tool's
    // own error.
    std::string error;
    const auto req = read_request(args, error);
    if (!req) return ::testing::AssertionFailure() << error;
    if (!vetro_check::compute_fit(core_library, req->record, {}, answer, error))
        return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

struct fit_case {
    const char *name;
    std::vector<std::string> args;
    std::int32_t needed, recommended;
    // Empty when no video rate fits at the job's mux rate, as for one of -1 units.
    std::optional<std::int32_t> max_video;
    std::vector<std::int32_t> audio_rates;  // empty: not checked
    // Whether a rule on the types fails. It is told apart from the rate rules, so the needed rate
    // is answered all the same.
    bool type_rules_fail;
};

std::ostream &operator<<(std::ostream &out, const fit_case &c) { return out << c.name; }

class Fit : public ::testing::TestWithParam<fit_case> {};

// Checks the figures against the table, then puts the needed rate into the job and asks the
// library itself, so the answer is tied to the rules and not only to numbers written here.
TEST_P(Fit, AnswersFromTheLibrary) {
    const fit_case &c = GetParam();
    std::string error;
    // fit_for parses the same arguments again; this copy is kept for its record, which the second
    // half changes.
    const auto req = read_request(c.args, error);
    ASSERT_TRUE(req) << error;
    vetro_check::fit_answer answer;
    ASSERT_TRUE(fit_for(c.args, answer));
    EXPECT_EQ(answer.needed_mux_rate, c.needed);
    EXPECT_EQ(answer.recommended_mux_rate, c.recommended);
    EXPECT_EQ(answer.max_video_rate, c.max_video);
    if (!c.audio_rates.empty()) {
        EXPECT_EQ(answer.audio_rates_that_fit, c.audio_rates);
    }
    EXPECT_EQ(answer.type_rules_fail, c.type_rules_fail);

    // Each answer is a boundary of the verdict: at it the rate rules pass,
    // one step further they fail.
    mpeg_all_settings r = req->record;
    ASSERT_TRUE(answer.needed_mux_rate);
    r.mux.user_mux_rate = *answer.needed_mux_rate;
    // A job can break several rules: First reports one, Next goes on from there, and 0 ends the
    // walk. The error text is read right after each call, as it describes that call's result. Only
    // C001 and C004 count as rate rules here, so the job whose types clash can still pass; n stops
    // the walk after four.
    const auto rate_rules_fail = [](const mpeg_all_settings &rec) {
        for (std::int32_t code = vetroAllCrossCheckFirst(nullptr, &rec), n = 0; code != 0 && n < 4;
             code = vetroAllCrossCheckNext(&rec), ++n)
            if (std::strncmp(vetroGetLastErrString(), "C001", 4) == 0 ||
                std::strncmp(vetroGetLastErrString(), "C004", 4) == 0)
                return true;
        return false;
    };
    EXPECT_FALSE(rate_rules_fail(r));
    // A need of 1 unit, as with the cross check off, has no lower rate to try: 0 units stands for
    // no mux rate, which is a different job.
    if (*answer.needed_mux_rate > 1) {
        r.mux.user_mux_rate = *answer.needed_mux_rate - 1;
        EXPECT_TRUE(rate_rules_fail(r));
    }
}

// ac3_up_to(96) gives 32, 40, 48, 56, 64, 80 and 96, in the table's order, which matters because
// the answer's list is compared element by element.
std::vector<std::int32_t> ac3_up_to(std::int32_t kbit) {
    const std::int32_t all[] = VETRO_AC3_KBIT_RATES;
    std::vector<std::int32_t> rates;
    for (std::int32_t r : all)
        if (r <= kbit) rates.push_back(r);
    return rates;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedJobs, Fit,
    ::testing::Values(
        fit_case{"dvd_8M_ac3_448", {"--preset", "dvd"}, 21498, 21608, 9454815, ac3_up_to(640), false},
        fit_case{"dvd_9_8M_ac3_448", {"--preset", "dvd", "--video-rate", "9.8M", "--audio", "ac3:448"}, 26079, 26186,
                 9454815, ac3_up_to(96), false},
        fit_case{"vcd_1150k_224", {"--preset", "vcd"}, 3480, 3523, 1168983, {}, false},
        fit_case{"svcd_aligned_at_6972", {"--preset", "svcd", "--video-rate", "2.5M"}, 6918, 6951, 2422855, {}, false},
        fit_case{"two_packets_per_pack", {"--preset", "mpeg2", "--packets-per-pack", "2"}, 16426, 16426, 7389439, {},
                 false},
        fit_case{"type_rule_fails", {"--preset", "svcd", "--mux-type", "vcd"}, 6664, 6727, 2422855, {}, true},
        fit_case{"cross_check_off", {"--preset", "dvd", "--mux-type", "off"}, 1, 1, 2147483647 - 448000, {}, false},
        fit_case{"no_mux_rate", {"--preset", "mpeg1", "--mux-units", "0"}, 4293, 4293, 2147483647 - 192000, {}, false},
        fit_case{"nothing_fits_a_negative_rate", {"--preset", "mpeg1", "--mux-units", "-1"}, 4293, 4293, std::nullopt,
                 {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// The tool's edges: rates typed finer than their suffix, the names of both
// type tables, 64-bit figures, saved records past the tables' ends, and
// every --fit line at its boundary.
namespace {

struct exact_rate_case {
    const char *text;
    std::int64_t units;
    const char *fraction;
};

std::ostream &operator<<(std::ostream &out, const exact_rate_case &c) { return out << "'" << c.text << "'"; }

class ExactRate : public ::testing::TestWithParam<exact_rate_case> {};

// The fraction is text: the decimals below one bit/s, once the suffix has moved the point and
// trailing zeros are dropped. 1.23456789k is 1234.56789, so 1234 and "56789"; 2.5000000m is
// 2500000 and an empty fraction.
TEST_P(ExactRate, KeepsEveryDecimal) {
    std::string error;
    const auto rate = vetro_check::parse_rate(GetParam().text, error);
    ASSERT_TRUE(rate) << error;
    EXPECT_EQ(rate->units, GetParam().units);
    EXPECT_EQ(rate->fraction, GetParam().fraction);
}

// More decimals than the suffix has digits, and 13 decimals.
INSTANTIATE_TEST_SUITE_P(
    Decimals, ExactRate,
    ::testing::Values(exact_rate_case{"1.0005k", 1000, "5"}, exact_rate_case{"448.0001k", 448000, "1"},
                      exact_rate_case{"9.8000001M", 9800000, "1"}, exact_rate_case{"0.0000005M", 0, "5"},
                      exact_rate_case{"1.23456789k", 1234, "56789"}, exact_rate_case{"2.5000000m", 2500000, ""},
                      exact_rate_case{"1.0000000000001", 1, "0000000000001"},
                      exact_rate_case{"0.1234567890123", 0, "1234567890123"},
                      exact_rate_case{"44.1000000000001k", 44100, "0000000001"}));

struct mux_rate_case {
    const char *text;
    std::int32_t units;
    // True when the typed rate is not a whole number of units, so that one note must say what was
    // stored.
    bool rounded;
};

std::ostream &operator<<(std::ostream &out, const mux_rate_case &c) { return out << "'" << c.text << "'"; }

class MuxRateUnits : public ::testing::TestWithParam<mux_rate_case> {};

// Rounding up rests on the exact decimals: 400.0000000000001 is more than one unit and gives 2,
// 399.9999999999999 gives 1, and 10.0804M is 25201 units exactly, with no note. 0 stays 0 and is
// not raised to a unit.
TEST_P(MuxRateUnits, RoundsUpOnlyPastAUnit) {
    std::string error;
    const auto req = read_request({"--mux-rate", GetParam().text}, error);
    ASSERT_TRUE(req) << error;
    const std::int32_t units = req->record.mux.user_mux_rate;  // packed: read into a local
    EXPECT_EQ(units, GetParam().units);
    EXPECT_EQ(req->notes.size(), GetParam().rounded ? 1u : 0u);
}

// Fractions that land on a unit boundary, and those just beside one.
INSTANTIATE_TEST_SUITE_P(
    UnitBoundaries, MuxRateUnits,
    ::testing::Values(mux_rate_case{"0.4k", 1, false}, mux_rate_case{"0.0004M", 1, false},
                      mux_rate_case{"800.000", 2, false}, mux_rate_case{"10.0804M", 25201, false},
                      mux_rate_case{"400.0000000000001", 2, true}, mux_rate_case{"399.9999999999999", 1, true},
                      mux_rate_case{"0.3999999k", 1, true}, mux_rate_case{"10.0800001M", 25201, true},
                      mux_rate_case{"0.0000001", 1, true}, mux_rate_case{"0", 0, false}));

struct type_name_case {
    const char *name;
    std::int32_t video_code;  // -1: no video type of that name
    std::int32_t mux_code;
};

// Every name of both tables, written out.
constexpr type_name_case type_names[] = {
    {"mpeg1", 0, 0}, {"vcd", 1, 1}, {"mpeg2", 2, 2}, {"svcd", 3, 3}, {"dvd", 4, 4}, {"off", -1, 7},
};

// Goes both ways: a typed name must store its code, and both the JSON and the text must turn that
// code back into the name. The DVD preset comes first, so the option after it changes one type of
// a complete job.
TEST(TypeNames, EveryNameMapsToItsCodeAndBack) {
    for (const type_name_case &c : type_names) {
        // Adds the name to failures inside the loop, whose messages would otherwise not tell which
        // name was tried.
        SCOPED_TRACE(c.name);
        std::string error;
        const auto mux = read_request({"--preset", "dvd", "--mux-type", c.name}, error);
        ASSERT_TRUE(mux) << error;
        const std::int32_t mux_type = mux->record.mux.mux_type;
        EXPECT_EQ(mux_type, c.mux_code);
        const std::string quoted_name = std::string("\"") + c.name + "\"";
        EXPECT_NE(job_text_json(mux->record).find("\"mux_type_name\": " + quoted_name), std::string::npos);
        EXPECT_NE(vetro_check::job_text(mux->record).find("mux:   " + std::string(c.name) + " (" +
                                                          std::to_string(c.mux_code) + ")"),
                  std::string::npos);

        const auto video = read_request({"--preset", "dvd", "--video-type", c.name}, error);
        // off is no video type, so the option must be refused. The mux half above has been checked
        // by then, so continue skips only checks that need a video code.
        if (c.video_code < 0) {
            EXPECT_FALSE(video);
            continue;
        }
        ASSERT_TRUE(video) << error;
        const std::int32_t video_type = video->record.video.video_type;
        EXPECT_EQ(video_type, c.video_code);
        EXPECT_NE(job_text_json(video->record).find("\"video_type_name\": " + quoted_name), std::string::npos);
        // The text opens with the video line, so this match is tied to position 0, unlike the mux
        // line, which is searched for anywhere.
        EXPECT_EQ(vetro_check::job_text(video->record).rfind("video: " + std::string(c.name) + " (" +
                                                             std::to_string(c.video_code) + ")", 0),
                  0u);
    }
    // Codes without a name read back as none.
    std::string error;
    // 7 is off as a mux type but has no name as a video type, and 5 has none as a mux type.
    // Numbers are taken as typed, so such codes reach the output, which writes null for the name.
    const auto unnamed = read_request({"--preset", "dvd", "--video-type", "7", "--mux-type", "5"}, error);
    ASSERT_TRUE(unnamed) << error;
    const std::string json = job_text_json(unnamed->record);
    EXPECT_NE(json.find("\"video_type_name\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"mux_type_name\": null"), std::string::npos) << json;
}

TEST(AudioForms, Lpcm32AndRatesOfNothing) {
    std::string error;
    // lpcm32 is a second spelling of pcm32: both set the channel flag to 1, while plain lpcm
    // leaves it at 0.
    const auto pcm = read_request({"--audio", "lpcm32"}, error);
    ASSERT_TRUE(pcm) << error;
    const std::int32_t audio_type = pcm->record.audio.audio_type, channel_flag = pcm->record.audio.channel_flag;
    EXPECT_EQ(audio_type, VETRO_AUDIO_PCM);
    EXPECT_EQ(channel_flag, 1);
    // 0 kbit/s is free format, which no table row carries.
    EXPECT_FALSE(read_request({"--audio", "mp2:0"}, error));
    EXPECT_EQ(error, "--audio: Layer II has no 0 kbit/s; valid: 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, "
                     "256, 320, 384");
    EXPECT_FALSE(read_request({"--audio", "ac3:0"}, error));
    // Only the opening is compared, enough to show that the list is AC-3's own and not Layer II's,
    // which has no 40.
    EXPECT_EQ(error.rfind("--audio: AC-3 has no 0 kbit/s; valid: 32, 40,", 0), 0u) << error;
}

// Bit/s of rates whose units are in 32 bits but whose bit/s are not.
TEST(JsonFigures, SixtyFourBitsWide) {
    std::string error;
    // 6000000 units of 400 bit/s are 2400000000 bit/s, above 2147483647, the most an int32 holds,
    // so the multiplication has to be done in 64 bits.
    const auto fast = read_request({"--preset", "dvd", "--mux-units", "6000000"}, error);
    ASSERT_TRUE(fast) << error;
    EXPECT_NE(job_text_json(fast->record).find("\"mux_rate_units\": 6000000, \"mux_rate_bit_s\": 2400000000"),
              std::string::npos);
    EXPECT_NE(vetro_check::job_text(fast->record).find("mux rate 6000000 units (2400000000 bit/s)"), std::string::npos);
    // The lowest unit count times 400 is -858993459200, which needs 64 bits on the negative side
    // too.
    const auto lowest = read_request({"--preset", "dvd", "--mux-units", "-2147483648"}, error);
    ASSERT_TRUE(lowest) << error;
    EXPECT_NE(job_text_json(lowest->record).find("\"mux_rate_bit_s\": -858993459200"), std::string::npos);
    // 32 bits a sample period at 100 MHz are 3200000000 bit/s. The job's JSON gives this full
    // figure; the library counts the one wrapped to 32 bits, on which the last fit line case below
    // rests.
    const auto pcm = read_request({"--preset", "dvd", "--audio", "lpcm32", "--sample-rate", "100M"}, error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_NE(job_text_json(pcm->record).find("\"audio_rate_bit_s\": 3200000000"), std::string::npos);

    // A need above 5368709 units is more than 2^31 bit/s.
    vetro_check::fit_answer answer;
    // The small packs drive the need up, as headers take a large share of 100 bytes: 2100M of
    // video needs 7500686 units, which are 3000274400 bit/s.
    ASSERT_TRUE(fit_for({"--preset", "mpeg1", "--video-rate", "2100M", "--pack-size", "100"}, answer));
    EXPECT_NE(fit_text_json(answer).find("\"needed_mux_rate\": 7500686, \"needed_mux_rate_bit_s\": 3000274400"),
              std::string::npos)
        << fit_text_json(answer);
}

// A saved record may hold any index; every reading of it stays inside the
// tables (the address sanitizer catches a read past one).
TEST(SavedRecord, TableIndexOnePastTheEnd) {
    vetro_test::scoped_directory dir{"past-the-end"};
    // shown is a piece of the job's text, warning the one whole warning expected. The table size
    // serves as the index: with 15 entries the last index is 14, so 15 is the first past the end,
    // as 19 is for AC-3.
    struct {
        std::int32_t audio_type, bitrate_index, ac3_rate_index;
        const char *shown, *warning;
    } const cases[] = {
        {2, VETRO_MPEG_AUDIO_RATE_COUNT, 0, "audio: layer2 (2), 0 bit/s (bitrate_index 15)",
         "bitrate_index 15 lies outside the table: the library counts the audio as 0 bit/s"},
        {1, VETRO_MPEG_AUDIO_RATE_COUNT, 0, "audio: layer1 (1), 0 bit/s (bitrate_index 15)",
         "bitrate_index 15 lies outside the table: the library counts the audio as 0 bit/s"},
        {3, VETRO_MPEG_AUDIO_RATE_COUNT, 0, "audio: layer3 (3), 0 bit/s (bitrate_index 15)",
         "bitrate_index 15 lies outside the table: the library counts the audio as 0 bit/s"},
        {5, 0, VETRO_AC3_RATE_COUNT, "audio: ac3 (5), 0 bit/s (ac3_rate_index 19)",
         "ac3_rate_index 19 lies outside the table: the library counts the audio as 0 bit/s"},
    };
    for (const auto &c : cases) {
        std::string error;
        auto job = read_request({"--preset", "dvd"}, error);
        ASSERT_TRUE(job) << error;
        // Set in the record directly, since --audio looks a rate up in the table and so cannot
        // give an index outside it.
        job->record.audio.audio_type = c.audio_type;
        job->record.audio.bitrate_index = c.bitrate_index;
        job->record.audio.ac3_rate_index = c.ac3_rate_index;
        const std::string path = (dir.path() / "job.rec").string();
        ASSERT_TRUE(vetro_check::write_record(path, job->record, error)) << error;

        const auto saved = read_request({"--record", path}, error);
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(vetro_check::audio_rate_counted(saved->record), 0);
        EXPECT_NE(vetro_check::job_text(saved->record).find(c.shown), std::string::npos) << c.shown;
        EXPECT_NE(job_text_json(saved->record).find("\"audio_rate_bit_s\": 0"), std::string::npos);
        EXPECT_EQ(vetro_check::job_warnings(saved->record), std::vector<std::string>{c.warning});
        vetro_check::fit_answer answer;
        // The fit must still be answered, with the audio taken as 0 bit/s; in the DVD case above,
        // 448000 bit/s of AC-3 lower the same figure to 9454815.
        EXPECT_TRUE(fit_for({"--record", path}, answer));
        // With no audio counted, all 9902815 bit/s the DVD rate carries are video.
        EXPECT_EQ(answer.max_video_rate, std::optional<std::int32_t>{9902815});
    }
}

struct fit_line_case {
    const char *name;
    std::vector<std::string> args;
    const char *line;  // the whole line when said; when not, the start no line may have
    bool said;
};

std::ostream &operator<<(std::ostream &out, const fit_line_case &c) { return out << c.name; }

class FitLine : public ::testing::TestWithParam<fit_line_case> {};

// Several cases sit on both sides of a limit: a VCD job at 3523 units, its recommended rate, gets
// no line about being below it, and at 3522 it does.
TEST_P(FitLine, SaidExactlyAtItsBoundary) {
    const fit_line_case &c = GetParam();
    vetro_check::fit_answer answer;
    ASSERT_TRUE(fit_for(c.args, answer));
    // Two questions over the advice: is a line equal to the text, and does a line begin with it. A
    // line that is due must match whole; for one that must be absent the start is enough, so a
    // changed ending cannot hide it.
    bool whole = false, starts = false;
    for (const std::string &line : answer.advice) {
        whole = whole || line == c.line;
        starts = starts || line.rfind(c.line, 0) == 0;
    }
    if (c.said) {
        EXPECT_TRUE(whole) << ::testing::PrintToString(answer.advice);
    } else {
        EXPECT_FALSE(starts) << ::testing::PrintToString(answer.advice);
    }
}

// SVCD at 2521584 bit/s of video needs exactly 6972 units for C001, where
// C004 fails; DVD with AC-3 448 at 9412611 bit/s needs 25093 units and its
// streams cost a DVD multiplex ceil((9412611 + 448000) * 1017300
// / 400000000) + 122 = 25200, the ceiling; at 9412612 bit/s they cost 25201.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, FitLine,
    ::testing::Values(
        fit_line_case{"need_at_6972_with_c004", {"--preset", "svcd", "--video-rate", "2521584"},
                      "needed mux rate: 6973 units (2789200 bit/s)", true},
        fit_line_case{"c004_said_at_6972", {"--preset", "svcd", "--video-rate", "2521584"},
                      "C004 applies at 6972 units: there, only a lower combined rate (the max video rate below) or "
                      "unaligned sequence headers avoid it",
                      true},
        fit_line_case{"need_at_6972_without_c004",
                      {"--preset", "svcd", "--video-rate", "2521584", "--no-align-sequence-headers"},
                      "needed mux rate: 6972 units (2788800 bit/s)", true},
        fit_line_case{"no_c004_unaligned", {"--preset", "svcd", "--video-rate", "2521584", "--no-align-sequence-headers"},
                      "C004", false},
        fit_line_case{"job_at_the_recommended_rate", {"--preset", "vcd", "--mux-units", "3523"},
                      "accepted by the rules", false},
        fit_line_case{"job_one_below_the_recommended_rate", {"--preset", "vcd", "--mux-units", "3522"},
                      "accepted by the rules, but a real VCD multiplex of this job needs about 1.2 % more than the "
                      "rule counts (its pack and packet headers, and ffmpeg's pace of 75 sectors a second whatever the "
                      "job carries): 3522 units (1408800 bit/s) is below the recommended rate",
                      true},
        fit_line_case{"recommended_at_the_ceiling", {"--preset", "dvd", "--video-rate", "9412611"},
                      "no DVD mux rate carries this job", false},
        fit_line_case{"need_under_the_ceiling_recommended_past_it", {"--preset", "dvd", "--video-rate", "9412612"},
                      "no DVD mux rate carries this job: the format's ceiling is 25200 units (10080000 bit/s); see the "
                      "most video a real multiplex carries",
                      true},
        fit_line_case{"need_under_the_ceiling_said", {"--preset", "dvd", "--video-rate", "9412612"},
                      "needed mux rate: 25093 units (10037200 bit/s)", true},
        // 32 bits x 100 MHz wraps to -1094967296 bit/s, which the library
        // adds to the video rate.
        fit_line_case{"audio_wrapping_negative",
                      {"--preset", "dvd", "--audio", "lpcm32", "--sample-rate", "100M"},
                      "max video rate: 1104870111 bit/s at 25200 units (10080000 bit/s), the rules' maximum there", true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
