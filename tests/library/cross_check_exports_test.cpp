// vetroAllCrossCheck and vetroCrossCheck: refusals of null records, the
// state they leave, and the record vetroCrossCheck assembles.
#include <gtest/gtest.h>

#include <cstring>

#include "crosscheck/crosscheck_state.h"
#include "report/last_err.h"
#include "support/jobs.h"
#include "vetro.h"

namespace {

namespace state = vetro::crosscheck;
using vetro::report::buffer_err_printf;

// Checks what vetroAllCrossCheck and vetroCrossCheck do to shared state: the active printer, the
// pass and reported counts, and the message buffer. The fixture gives these four mid-sequence
// values before a test, so a kept value can be told from a reset one. sentinel_printer discards
// its message and is recognised by its address, so text that reaches the buffer while it is active
// came by another way. The later tests compare results for three separate parts with results for
// the combined record.
int sentinel_printer(const char *, ...) { return 0; }

// A sequence in the middle of its walk, with a host printer and a message.
class CrossCheckExports : public ::testing::Test {
protected:
    // The counts 5 and 3 differ from each other and from the 0 and 1 that the tested calls leave
    // behind, so a reset or a swap of the two shows up.
    void SetUp() override {
        state::active_err_printf = sentinel_printer;
        state::err_pass_count = 5;
        state::err_reported_count = 3;
        vetro::report::copy_plain_text("sentinel");
    }
};

// The printer is switched even though the record is refused, which is how C006 reaches the buffer
// instead of the sentinel. The counts belong to the sequence under way and must survive.
TEST_F(CrossCheckExports, NullRecordSetsDefaultPrinterAndKeepsCounts) {
    EXPECT_EQ(vetroAllCrossCheck(nullptr), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), "C006:Invalid mpeg_all_settings parameter");
    EXPECT_EQ(state::active_err_printf, buffer_err_printf);
    EXPECT_EQ(state::err_pass_count, 5);
    EXPECT_EQ(state::err_reported_count, 3);
}

// true passes that part of a good record, false passes null in its place.
struct null_part_case {
    bool video, audio, mux;
    const char *message;
};

class NullPart : public CrossCheckExports, public ::testing::WithParamInterface<null_part_case> {};

// The parts are examined in the order video, audio, mux: with audio and mux both null, the audio
// message wins. These refusals carry no C-number and leave the printer alone, unlike a null
// combined record.
TEST_P(NullPart, FirstNullPartDecidesAndStateStays) {
    const null_part_case &c = GetParam();
    const mpeg_all_settings r = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroCrossCheck(c.video ? &r.video : nullptr, c.audio ? &r.audio : nullptr,
                              c.mux ? &r.mux : nullptr),
              VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), c.message);
    EXPECT_EQ(state::active_err_printf, sentinel_printer);
    EXPECT_EQ(state::err_pass_count, 5);
    EXPECT_EQ(state::err_reported_count, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Order, NullPart,
    ::testing::Values(null_part_case{false, false, false, "Invalid mpeg_v_settings structure"},
                      null_part_case{false, true, true, "Invalid mpeg_v_settings structure"},
                      null_part_case{true, false, false, "Invalid mpeg_a_settings structure"},
                      null_part_case{true, true, false, "Invalid mpeg_m_settings structure"}));

// The earlier counts 5 and 3 must not carry over: a new check starts from zero and stops at its
// first failure, so both end at 1.
TEST_F(CrossCheckExports, FailureStartsAFreshSequenceWithOneReported) {
    const auto r = vetro_test::with(vetro_test::dvd_job(), [](auto &j) { j.mux_type = 3; }).record();
    EXPECT_EQ(vetroAllCrossCheck(&r), VETRO_RESULT_DVD_MUX_REQUIRED);
    EXPECT_EQ(state::active_err_printf, buffer_err_printf);
    EXPECT_EQ(state::err_reported_count, 1);
    EXPECT_EQ(state::err_pass_count, 1);
}

TEST_F(CrossCheckExports, PassEmptiesTheBufferLeftByAFailure) {
    const auto failing = vetro_test::svcd_job().record();
    // An assertion, because without this failure there would be no old message for the passing
    // check to clear.
    ASSERT_EQ(vetroAllCrossCheck(&failing), VETRO_RESULT_BITRATE_TOO_HIGH);
    const auto passing = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroAllCrossCheck(&passing), 0);
    EXPECT_STREQ(vetroGetLastErrString(), "");
    EXPECT_EQ(state::err_reported_count, 0);
}

TEST_F(CrossCheckExports, UnusedBytesNeverChangeAResult) {
    // 21497 is one unit below what this layout needs, so the record sits on the edge of the rate
    // rule and a small disturbance could flip the result.
    auto r = vetro_test::with(vetro_test::dvd_job(), [](auto &j) { j.user_mux_rate = 21497; }).record();
    const std::int32_t plain = vetroAllCrossCheck(&r);
    std::memset(r.reserved_1021, 0xFF, sizeof r.reserved_1021);
    std::memset(r.mux.reserved_24, 0xFF, sizeof r.mux.reserved_24);
    EXPECT_EQ(vetroAllCrossCheck(&r), plain);
}

TEST_F(CrossCheckExports, PartsGiveTheSameResultAsTheCombinedRecord) {
    const auto r = vetro_test::with(vetro_test::vcd_job(), [](auto &j) { j.user_mux_rate = 3479; }).record();
    // Parts that are present go through the same check as a combined record, so the printer now
    // becomes the buffer's. The rate in the message is 3479 x 400 = 1391600.
    EXPECT_EQ(vetroCrossCheck(&r.video, &r.audio, &r.mux), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_STREQ(vetroGetLastErrString(),
                 "C001:Video (1150000) and audio (224000) bitrates are too high for the User mux rate (1391600)");
    EXPECT_EQ(state::active_err_printf, buffer_err_printf);
    EXPECT_EQ(state::err_reported_count, 1);
}

// The assembled record carries no sample rate, so PCM audio counts 0 bit/s:
// 1536000 bit/s would not fit the mux rate, 0 does.
TEST_F(CrossCheckExports, PartsCountPcmAudioAsSilent) {
    auto r = vetro_test::with(vetro_test::vcd_job(), [](auto &j) { j.audio_type = 4; j.video_type = 0; }).record();
    r.audio.channel_flag = 1;
    // At 48000 Hz the PCM audio takes 48000 x 32 = 1536000 bit/s. sample_rate lies outside the
    // three parts, so vetroCrossCheck has no way to receive it.
    r.sample_rate = 48000;
    EXPECT_EQ(vetroAllCrossCheck(&r), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_EQ(vetroCrossCheck(&r.video, &r.audio, &r.mux), 0);
}

TEST_F(CrossCheckExports, HostPartsAreLeftUnchanged) {
    const auto r = vetro_test::svcd_job().record();
    mpeg_all_settings copy;
    // A byte copy rather than an assignment, since assignment need not preserve padding and the
    // memcmp below compares padding too.
    std::memcpy(&copy, &r, sizeof r);
    EXPECT_EQ(vetroCrossCheck(&r.video, &r.audio, &r.mux), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_EQ(std::memcmp(&copy, &r, sizeof r), 0);
}

}  // namespace
