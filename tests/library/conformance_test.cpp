// The conformance modules: each limit at and just past its boundary, module
// by module, through the modules' own entries; then end to end through the
// library with the five modules beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "support/jobs.h"
#include "support/test_directories.h"
#include "vetro.h"

namespace {

namespace fs = std::filesystem;
using vetro_test::job;
using vetro_test::with;

using video_check = std::int32_t (*)(const mpeg_v_settings *);
using mux_check = std::int32_t (*)(const mpeg_m_settings *);
using audio_check = std::int32_t (*)(const mpeg_a_settings *, std::int32_t, std::int32_t);
using error_text = const char *(*)();

// One conformance module, loaded from beside the test program.
struct module {
    // Declared first because the other two members are looked up in it while the constructor runs.
    vetro_test::host_library library;
    // Kept untyped, since the video, multiplexer and audio checks have three different signatures.
    // The caller casts it to the one that fits the module.
    void *check;
    error_text text;
    // The file name and the entry prefix are passed separately because they differ in case:
    // "norvpic" names the file and "norvPic" gives norvPicCheckSettings and
    // norvPicGetLastErrString. Nothing is asserted here; the test checks the load and both entries
    // before it uses them.
    module(const char *base, const char *prefix)
        : library(vetro_test::program_directory() / vetro_test::module_file_name(base)),
          check(library.entry_by_name((std::string(prefix) + "CheckSettings").c_str())),
          text(reinterpret_cast<error_text>(library.entry_by_name((std::string(prefix) + "GetLastErrString").c_str()))) {}
};

// Each accessor loads its module on the first call and keeps it for the rest of the process. It
// returns the same object each time, so a test can tell the modules apart by address.
module &video_module() { static module m("norvpic", "norvPic"); return m; }
module &mux_module() { static module m("norvweft", "norvWeft"); return m; }
module &tone_module() { static module m("norvtone", "norvTone"); return m; }
module &raw_module() { static module m("norvraw", "norvRaw"); return m; }
module &surr_module() { static module m("norvsurr", "norvSurr"); return m; }

// One row of the tables below: a complete job, the module that judges it and the answer expected.
struct limit_case {
    const char *name;
    // A function rather than a module, so that filling the tables during static initialisation
    // loads nothing. The module is loaded when the first test that needs it runs.
    module &(*which)();
    job settings;
    // Passed to the audio checks only; the video and multiplexer rows put 0 here.
    std::int32_t sample_rate;
    // 0 when the job is accepted. In the refusals below the last byte is the number in the
    // message, and the digit before it goes with the module: 0x50204 is W004 from the multiplexer,
    // 0x50305 is T005 from MPEG audio.
    std::int32_t code;
    const char *text;  // the whole message, when refused
};

// Lets googletest print a failing row by its name instead of dumping the bytes of the struct.
std::ostream &operator<<(std::ostream &out, const limit_case &c) { return out << c.name; }

class Limit : public ::testing::TestWithParam<limit_case> {};

// Turns the job into a record, hands the module the part it judges and compares the code, then the
// message. The modules are called directly, so no cross-check or other module can refuse the job
// first.
TEST_P(Limit, AtAndPastItsBoundary) {
    const limit_case &c = GetParam();
    module &m = c.which();
    // Fatal, because the lines below call through these pointers.
    ASSERT_TRUE(m.library.loaded()) << m.library.error();
    ASSERT_TRUE(m.check != nullptr && m.text != nullptr);
    const mpeg_all_settings r = c.settings.record();
    std::int32_t result;
    // The object's address selects the signature. What is neither the video module nor the
    // multiplexer is called as an audio module, which also gets the record's video type, since its
    // limits depend on the disc format.
    if (&m == &video_module()) result = reinterpret_cast<video_check>(m.check)(&r.video);
    else if (&m == &mux_module()) result = reinterpret_cast<mux_check>(m.check)(&r.mux);
    else result = reinterpret_cast<audio_check>(m.check)(&r.audio, r.video.video_type, c.sample_rate);
    EXPECT_EQ(result, c.code);
    // The text is read only after a refusal, so the empty strings in the accepted rows are not
    // compared with anything.
    if (c.code != 0) {
        EXPECT_STREQ(m.text(), c.text);
    }
}

// These five jobs are the starting points of the rows. Each call builds a new one, so a change
// made for one row cannot reach another.
job vcd() { return vetro_test::vcd_job(); }
job svcd() { return with(vetro_test::svcd_job(), [](job &j) { j.video_rate = 2400000.0; }); }
job dvd() { return vetro_test::dvd_job(); }
// The VCD job with both type codes set to 0 and a 2048-byte pack. Settings not named here keep
// their VCD values, but the limits of the disc format no longer apply.
job mpeg1() { return with(vcd(), [](job &j) { j.video_type = 0; j.mux_type = 0; j.pack_size = 2048; }); }
// The DVD job with both type codes set to 2, which lifts the DVD limits: the rows below accept 80
// Mbit/s video and 640 kbit/s AC-3 on it.
job mpeg2() { return with(dvd(), [](job &j) { j.video_type = 2; j.mux_type = 2; }); }
// The helpers take a lambda that edits the base job, so a row states only what sets it apart from
// a job that passes.
template <typename F> job vcd_with(F f) { return with(vcd(), f); }
template <typename F> job svcd_with(F f) { return with(svcd(), f); }
template <typename F> job dvd_with(F f) { return with(dvd(), f); }
template <typename F> job mpeg1_with(F f) { return with(mpeg1(), f); }
template <typename F> job mpeg2_with(F f) { return with(mpeg2(), f); }

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Each ceiling is tried at its exact value and just above it. The steps of 0.5 and 0.25 are exact
// in binary, so the message can show the very rate that was given, as in 1151929.5. NaN needs a
// row of its own because it compares false with every number: a test for "not above 0" written as
// rate <= 0 would let it through. Rows with another rate_mode set alt_video_rate, and the last one
// leaves it at the job's 0 to show that bit_rate is not used instead.
const limit_case video_cases[] = {
    {"vcd_at_ceiling", video_module, vcd_with([](job &j) { j.video_rate = 1151929.0; }), 0, 0, ""},
    {"vcd_half_past", video_module, vcd_with([](job &j) { j.video_rate = 1151929.5; }), 0, 0x50102,
     "P002:Video rate (1151929.5 bit/s) is above the VCD ceiling (1151929 bit/s)"},
    {"svcd_at_ceiling", video_module, svcd_with([](job &j) { j.video_rate = 2600000.0; }), 0, 0, ""},
    {"svcd_past", video_module, svcd_with([](job &j) { j.video_rate = 2600001.0; }), 0, 0x50102,
     "P002:Video rate (2600001 bit/s) is above the SVCD ceiling (2600000 bit/s)"},
    {"dvd_at_ceiling", video_module, dvd_with([](job &j) { j.video_rate = 9800000.0; }), 0, 0, ""},
    {"dvd_past", video_module, dvd_with([](job &j) { j.video_rate = 9800000.25; }), 0, 0x50102,
     "P002:Video rate (9800000.25 bit/s) is above the DVD ceiling (9800000 bit/s)"},
    {"mpeg2_no_ceiling", video_module, mpeg2_with([](job &j) { j.video_rate = 80e6; }), 0, 0, ""},
    {"zero", video_module, mpeg1_with([](job &j) { j.video_rate = 0.0; }), 0, 0x50101,
     "P001:Video rate (0 bit/s) must be above 0 and finite"},
    {"negative", video_module, dvd_with([](job &j) { j.video_rate = -1.0; }), 0, 0x50101,
     "P001:Video rate (-1 bit/s) must be above 0 and finite"},
    {"not_a_number", video_module, mpeg2_with([](job &j) { j.video_rate = nan; }), 0, 0x50101,
     "P001:Video rate (NaN bit/s) must be above 0 and finite"},
    {"infinite", video_module, mpeg1_with([](job &j) { j.video_rate = inf; }), 0, 0x50101,
     "P001:Video rate (infinity bit/s) must be above 0 and finite"},
    {"unknown_type", video_module, dvd_with([](job &j) { j.video_type = 5; }), 0, 0x50103,
     "P003:Video type 5 is none of MPEG-1 (0), VCD (1), MPEG-2 (2), SVCD (3) and DVD (4)"},
    {"type_below_0", video_module, dvd_with([](job &j) { j.video_type = -1; }), 0, 0x50103,
     "P003:Video type -1 is none of MPEG-1 (0), VCD (1), MPEG-2 (2), SVCD (3) and DVD (4)"},
    {"type_int32_min", video_module, mpeg1_with([](job &j) { j.video_type = INT32_MIN; }), 0, 0x50103,
     "P003:Video type -2147483648 is none of MPEG-1 (0), VCD (1), MPEG-2 (2), SVCD (3) and DVD (4)"},
    {"negative_infinity", video_module, dvd_with([](job &j) { j.video_rate = -inf; }), 0, 0x50101,
     "P001:Video rate (-infinity bit/s) must be above 0 and finite"},
    // Any rate_mode but 1 takes alt_bit_rate, whatever bit_rate holds.
    {"rate_mode_0_past_ceiling", video_module,
     vcd_with([](job &j) { j.rate_mode = 0; j.alt_video_rate = 1151929.5; }), 0, 0x50102,
     "P002:Video rate (1151929.5 bit/s) is above the VCD ceiling (1151929 bit/s)"},
    {"rate_mode_2_at_ceiling", video_module,
     dvd_with([](job &j) { j.rate_mode = 2; j.video_rate = -1.0; j.alt_video_rate = 9800000.0; }), 0, 0, ""},
    {"rate_mode_minus_1_zero", video_module, mpeg1_with([](job &j) { j.rate_mode = -1; }), 0, 0x50101,
     "P001:Video rate (0 bit/s) must be above 0 and finite"},
};

// Rates are in units of 400 bit/s, so 3528 units are 1411200 bit/s. VCD takes only that rate or 0,
// while SVCD and DVD take what lies at or below their ceiling, hence the accepted SVCD rate of 1.
// A pack must be strictly larger than its overhead: with one MPEG-1 packet 31 bytes pass and 30 do
// not, and two MPEG-2 packets need more than 58. The last row breaks several rules at once under
// mux code 7 and still passes, as that code turns the checks off.
const limit_case mux_cases[] = {
    {"vcd_standard", mux_module, vcd(), 0, 0, ""},
    {"vcd_rate_0", mux_module, vcd_with([](job &j) { j.user_mux_rate = 0; }), 0, 0, ""},
    {"vcd_other_rate", mux_module, vcd_with([](job &j) { j.user_mux_rate = 3527; }), 0, 0x50204,
     "W004:Mux rate (3527 units, 1410800 bit/s) must be 0 or 3528 units (1411200 bit/s) for VCD"},
    {"vcd_pack", mux_module, vcd_with([](job &j) { j.pack_size = 2048; }), 0, 0x50202,
     "W002:Pack size (2048 bytes) must be 2324 bytes for VCD"},
    {"vcd_two_packets", mux_module, vcd_with([](job &j) { j.packets_per_pack = 2; }), 0, 0x50203,
     "W003:Packets per pack (2) must be 1 for VCD"},
    {"svcd_at_ceiling", mux_module, svcd(), 0, 0, ""},
    {"svcd_below", mux_module, svcd_with([](job &j) { j.user_mux_rate = 1; }), 0, 0, ""},
    {"svcd_past", mux_module, svcd_with([](job &j) { j.user_mux_rate = 6973; }), 0, 0x50204,
     "W004:Mux rate (6973 units, 2789200 bit/s) is above the SVCD ceiling (6972 units, 2788800 bit/s)"},
    {"dvd_at_ceiling", mux_module, dvd(), 0, 0, ""},
    {"dvd_past", mux_module, dvd_with([](job &j) { j.user_mux_rate = 25201; }), 0, 0x50204,
     "W004:Mux rate (25201 units, 10080400 bit/s) is above the DVD ceiling (25200 units, 10080000 bit/s)"},
    {"dvd_pack", mux_module, dvd_with([](job &j) { j.pack_size = 2324; }), 0, 0x50202,
     "W002:Pack size (2324 bytes) must be 2048 bytes for DVD"},
    {"negative_rate", mux_module, mpeg2_with([](job &j) { j.user_mux_rate = -1; }), 0, 0x50201,
     "W001:Mux rate (-1 units, -400 bit/s) must not be negative"},
    {"mpeg1_pack_just_over", mux_module, mpeg1_with([](job &j) { j.pack_size = 31; }), 0, 0, ""},
    {"mpeg1_pack_at_overhead", mux_module, mpeg1_with([](job &j) { j.pack_size = 30; }), 0, 0x50205,
     "W005:Pack size (30 bytes) must be larger than its own overhead (30 bytes for 1 packets)"},
    {"mpeg2_pack_at_overhead", mux_module, mpeg2_with([](job &j) { j.pack_size = 58; j.packets_per_pack = 2; }), 0,
     0x50205, "W005:Pack size (58 bytes) must be larger than its own overhead (58 bytes for 2 packets)"},
    {"mpeg2_no_packets", mux_module, mpeg2_with([](job &j) { j.packets_per_pack = 0; }), 0, 0x50203,
     "W003:Packets per pack (0) must be at least 1"},
    {"vcd_no_packets", mux_module, vcd_with([](job &j) { j.packets_per_pack = 0; }), 0, 0x50203,
     "W003:Packets per pack (0) must be 1 for VCD"},
    {"svcd_no_packets", mux_module, svcd_with([](job &j) { j.packets_per_pack = 0; }), 0, 0x50203,
     "W003:Packets per pack (0) must be 1 for SVCD"},
    {"dvd_no_packets", mux_module, dvd_with([](job &j) { j.packets_per_pack = 0; }), 0, 0x50203,
     "W003:Packets per pack (0) must be 1 for DVD"},
    // A mux code below 0 is an MPEG-1 multiplex without a disc format.
    {"below_0_pack_just_over", mux_module, mpeg1_with([](job &j) { j.mux_type = -1; j.pack_size = 31; }), 0, 0, ""},
    {"below_0_pack_at_overhead", mux_module, mpeg1_with([](job &j) { j.mux_type = -1; j.pack_size = 30; }), 0,
     0x50205, "W005:Pack size (30 bytes) must be larger than its own overhead (30 bytes for 1 packets)"},
    {"below_0_no_packets", mux_module, mpeg1_with([](job &j) { j.mux_type = INT32_MIN; j.packets_per_pack = 0; }), 0,
     0x50203, "W003:Packets per pack (0) must be at least 1"},
    {"off_as_is", mux_module, vcd_with([](job &j) { j.mux_type = 7; j.pack_size = 1; j.user_mux_rate = -5; }), 0, 0, ""},
};

job layer(job base, std::int32_t audio_type, std::int32_t index) {
    base.audio_type = audio_type;
    base.bitrate_index = index;
    return base;
}

const limit_case tone_cases[] = {
    {"vcd_224", tone_module, vcd(), 44100, 0, ""},
    {"vcd_256", tone_module, layer(vcd(), 2, 12), 44100, 0x50305, "T005:MPEG audio rate (256 kbit/s) must be 224 kbit/s for VCD"},
    {"vcd_192", tone_module, layer(vcd(), 2, 10), 44100, 0x50305, "T005:MPEG audio rate (192 kbit/s) must be 224 kbit/s for VCD"},
    {"vcd_48k", tone_module, vcd(), 48000, 0x50302, "T002:Sample rate (48000 Hz) must be 44100 Hz for MPEG audio in VCD"},
    {"vcd_layer1", tone_module, layer(vcd(), 1, 7), 44100, 0x50301,
     "T001:MPEG audio Layer 1 is not allowed for VCD, which takes Layer II only"},
    {"svcd_32", tone_module, layer(svcd(), 2, 1), 44100, 0, ""},
    {"svcd_384", tone_module, layer(svcd(), 2, 14), 44100, 0, ""},
    {"svcd_outside", tone_module, layer(svcd(), 2, 15), 44100, 0x50304, "T004:bitrate_index 15 lies outside the table (1 to 14)"},
    {"dvd_384", tone_module, layer(dvd(), 2, 14), 48000, 0, ""},
    {"dvd_44k", tone_module, layer(dvd(), 2, 14), 44100, 0x50302, "T002:Sample rate (44100 Hz) must be 48000 Hz for MPEG audio in DVD"},
    {"dvd_layer1", tone_module, layer(dvd(), 1, 14), 48000, 0x50301,
     "T001:MPEG audio Layer 1 is not allowed for DVD, which takes Layer II only"},
    {"free_format", tone_module, layer(mpeg2(), 2, 0), 48000, 0x50303,
     "T003:Free-format MPEG audio (bitrate_index 0) has no rate a multiplexer can plan for"},
    {"mpeg1_layer1_448", tone_module, layer(mpeg1(), 1, 14), 32000, 0, ""},
    {"mpeg1_negative_index", tone_module, layer(mpeg1(), 1, -1), 32000, 0x50304, "T004:bitrate_index -1 lies outside the table (1 to 14)"},
    {"mpeg1_22k", tone_module, layer(mpeg1(), 2, 11), 22050, 0x50302,
     "T002:Sample rate (22050 Hz) must be 32000, 44100 or 48000 Hz for MPEG audio"},
    {"vcd_negative_index", tone_module, layer(vcd(), 2, -1), 44100, 0x50304,
     "T004:bitrate_index -1 lies outside the table (1 to 14)"},
    {"int32_min_index", tone_module, layer(mpeg2(), 2, INT32_MIN), 48000, 0x50304,
     "T004:bitrate_index -2147483648 lies outside the table (1 to 14)"},
    {"video_type_below_0_generic", tone_module, with(layer(mpeg1(), 1, 3), [](job &j) { j.video_type = -1; }), 48000,
     0, ""},
    {"unknown_video_generic", tone_module, with(layer(mpeg1(), 1, 3), [](job &j) { j.video_type = 9; }), 48000, 0, ""},
};

// VCD and SVCD refuse PCM whatever its rate, and DVD takes 48000 or 96000 Hz. Without a disc
// format a sample rate only has to be above 0, so 1 Hz passes while 0 and -1 are refused.
const limit_case raw_cases[] = {
    {"dvd_48k", raw_module, dvd(), 48000, 0, ""},
    {"dvd_96k", raw_module, dvd(), 96000, 0, ""},
    {"dvd_44k", raw_module, dvd(), 44100, 0x50402, "R002:Sample rate (44100 Hz) must be 48000 or 96000 Hz for PCM in DVD"},
    {"vcd", raw_module, vcd(), 44100, 0x50401, "R001:PCM audio is not allowed for VCD"},
    {"svcd", raw_module, svcd(), 44100, 0x50401, "R001:PCM audio is not allowed for SVCD"},
    {"mpeg2_any_positive", raw_module, mpeg2(), 1, 0, ""},
    {"video_type_below_0_generic", raw_module, with(mpeg1(), [](job &j) { j.video_type = -1; }), 44100, 0, ""},
    {"mpeg2_negative", raw_module, mpeg2(), -1, 0x50402, "R002:Sample rate (-1 Hz) must be above 0 for PCM"},
    {"mpeg1_zero", raw_module, mpeg1(), 0, 0x50402, "R002:Sample rate (0 Hz) must be above 0 for PCM"},
};

// Switches the job to AC-3, audio_type 5, with the given place in the rate table. MPEG audio jobs
// use bitrate_index instead, which is left as it was.
job ac3(job base, std::int32_t index) {
    base.audio_type = 5;
    base.ac3_rate_index = index;
    return base;
}

// Index 16 is 512 kbit/s, above the DVD ceiling of 448. Index 18, the last in the table, passes
// for plain MPEG-2, and 19 and -1 fall outside. A DVD job with index -1 must get S003 and not
// S004, since there is no rate to hold against the ceiling. The VCD and SVCD rows use an index
// inside the table, so the disc format alone refuses them.
const limit_case surr_cases[] = {
    {"dvd_448", surr_module, dvd(), 48000, 0, ""},
    {"dvd_512", surr_module, ac3(dvd(), 16), 48000, 0x50504, "S004:AC-3 rate (512 kbit/s) is above the DVD ceiling (448 kbit/s)"},
    {"dvd_44k", surr_module, dvd(), 44100, 0x50502, "S002:Sample rate (44100 Hz) must be 48000 Hz for AC-3 in DVD"},
    {"vcd", surr_module, ac3(vcd(), 5), 44100, 0x50501, "S001:AC-3 audio is not allowed for VCD"},
    {"svcd", surr_module, ac3(svcd(), 5), 44100, 0x50501, "S001:AC-3 audio is not allowed for SVCD"},
    {"mpeg2_640", surr_module, ac3(mpeg2(), 18), 32000, 0, ""},
    {"mpeg2_outside", surr_module, ac3(mpeg2(), 19), 44100, 0x50503, "S003:ac3_rate_index 19 lies outside the table (0 to 18)"},
    {"mpeg2_negative_index", surr_module, ac3(mpeg2(), -1), 48000, 0x50503,
     "S003:ac3_rate_index -1 lies outside the table (0 to 18)"},
    {"dvd_negative_index", surr_module, ac3(dvd(), -1), 48000, 0x50503,
     "S003:ac3_rate_index -1 lies outside the table (0 to 18)"},
    {"video_type_below_0_generic", surr_module, with(ac3(mpeg2(), 18), [](job &j) { j.video_type = -1; }), 48000, 0,
     ""},
    {"mpeg2_96k", surr_module, ac3(mpeg2(), 0), 96000, 0x50502,
     "S002:Sample rate (96000 Hz) must be 32000, 44100 or 48000 Hz for AC-3"},
};

// Supplies the last part of each test's name, so a row's name must be unique within its table and
// hold only letters, digits and underscores. Names such as "vcd" may recur in different tables
// because each suite below has its own prefix.
const auto case_name = [](const auto &info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Video, Limit, ::testing::ValuesIn(video_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Multiplexer, Limit, ::testing::ValuesIn(mux_cases), case_name);
INSTANTIATE_TEST_SUITE_P(MpegAudio, Limit, ::testing::ValuesIn(tone_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Pcm, Limit, ::testing::ValuesIn(raw_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Ac3, Limit, ::testing::ValuesIn(surr_cases), case_name);

// The real library with the real modules beside it, as a user installs them.
class EndToEnd : public ::testing::Test {
protected:
    // Copies the modules before the library is loaded, so they lie beside it from the start. The
    // library is held by a pointer because it can only be created here, after that copy.
    void SetUp() override {
        vetro_test::copy_modules(vetro_test::program_directory(), dir_.path());
        library_ = std::make_unique<vetro_test::host_library>(vetro_test::copy_built_library(dir_.path()));
        ASSERT_TRUE(library_->loaded()) << library_->error();
        settings_ = library_->get<vetro_settings_fn>(VETRO_ORDINAL_SETTINGS, "vetroSettings");
        last_err_ = library_->get<vetro_get_last_err_string_fn>(VETRO_ORDINAL_GET_LAST_ERR_STRING, "vetroGetLastErrString");
        // Fatal, so no test calls a missing entry through validate or last_err_.
        ASSERT_TRUE(settings_ && last_err_);
    }
    // Runs the cross-check's and the modules' judgement on one job through the exported entry. The
    // record is a local, so its three parts are valid only during the call; the message is read
    // afterwards through last_err_.
    std::int32_t validate(const job &j, std::int32_t sample_rate) {
        const mpeg_all_settings r = j.record();
        return settings_(&r.video, &r.audio, &r.mux, sample_rate);
    }

    vetro_test::scoped_directory dir_{"conformance"};  // outlives the library
    std::unique_ptr<vetro_test::host_library> library_;
    vetro_settings_fn settings_ = nullptr;
    vetro_get_last_err_string_fn last_err_ = nullptr;
};

// The library's message is streamed into each expectation, so a job refused by mistake shows its
// reason in the test output.
TEST_F(EndToEnd, StandardJobsAreAccepted) {
    EXPECT_EQ(validate(vcd(), 44100), 0) << last_err_();
    EXPECT_EQ(validate(svcd_with([](job &j) { j.align_sequence_headers = 0; }), 44100), 0) << last_err_();
    EXPECT_EQ(validate(dvd(), 48000), 0) << last_err_();
}

// Each job differs from an accepted one in a single respect, so only the module meant can object.
// The calls share one library, and each new message has to replace the one before.
TEST_F(EndToEnd, EachModuleRefusesWithItsCodeAndText) {
    EXPECT_EQ(validate(vcd_with([](job &j) { j.video_rate = 1160000.0; }), 44100), 0x50102);
    EXPECT_STREQ(last_err_(), "P002:Video rate (1160000 bit/s) is above the VCD ceiling (1151929 bit/s)");
    EXPECT_EQ(validate(layer(vcd(), 2, 14), 44100), 0x50305);
    EXPECT_STREQ(last_err_(), "T005:MPEG audio rate (384 kbit/s) must be 224 kbit/s for VCD");
    // audio_type 4 selects PCM. At the same 44100 Hz the unchanged DVD job further down goes to
    // the AC-3 module, so the two codes show that the audio type picks the module.
    EXPECT_EQ(validate(with(dvd(), [](job &j) { j.audio_type = 4; }), 44100), 0x50402);
    EXPECT_STREQ(last_err_(), "R002:Sample rate (44100 Hz) must be 48000 or 96000 Hz for PCM in DVD");
    EXPECT_EQ(validate(dvd(), 44100), 0x50502);
    EXPECT_STREQ(last_err_(), "S002:Sample rate (44100 Hz) must be 48000 Hz for AC-3 in DVD");
    // 26079 units are 10431600 bit/s, above the DVD ceiling of 25200 units. The sample rate is
    // back at 48000 Hz, or the AC-3 module would refuse the job before the multiplexer is asked.
    EXPECT_EQ(validate(dvd_with([](job &j) { j.user_mux_rate = 26079; }), 48000), 0x50204);
    EXPECT_STREQ(last_err_(), "W004:Mux rate (26079 units, 10431600 bit/s) is above the DVD ceiling (25200 units, 10080000 bit/s)");
}

// Video, audio, multiplexer: with everything wrong the video module speaks.
TEST_F(EndToEnd, TheVideoModuleRefusesFirst) {
    // Gives all three modules something to refuse: 9000000 bit/s against the VCD ceiling of
    // 1151929, AC-3 audio, which VCD does not allow, and a 100-byte pack with a negative mux rate.
    const job everything_wrong = with(ac3(vcd(), 18), [](job &j) {
        j.video_rate = 9e6;
        j.pack_size = 100;
        j.user_mux_rate = -1;
    });
    // The code and the text must both be the video module's, which shows that a later refusal does
    // not overwrite the first.
    EXPECT_EQ(validate(everything_wrong, 8000), 0x50102);
    EXPECT_STREQ(last_err_(), "P002:Video rate (9000000 bit/s) is above the VCD ceiling (1151929 bit/s)");
}

}  // namespace
