// The built library as a host meets it: a fresh copy loaded at run time and
// called through the entries it exports.
#include <gtest/gtest.h>

#include "support/test_directories.h"
#include "support/jobs.h"
#include "support/recording_printer.h"
#include "vetro.h"

namespace {

using get_last_err_fn = const char *(*)();
using all_cross_check_fn = std::int32_t (*)(const mpeg_all_settings *);
using first_fn = std::int32_t (*)(printer_resolver, const mpeg_all_settings *);
using next_fn = std::int32_t (*)(const mpeg_all_settings *);
using cross_check_fn = std::int32_t (*)(const mpeg_v_settings *, const mpeg_a_settings *,
                                        const mpeg_m_settings *);

// Loads a private copy of the built library for a test and calls it through function pointers, so
// the checks run against the exported entries and not against code linked into the test. SetUp
// resolves the five entries and stops the test if one is missing. Because gtest builds a new
// fixture for each test, the library's printer, count and buffer start in their load-time state,
// which the tests that call Next first depend on.
class HostLoad : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so directory_ exists before its path is used
    // to place the copy.
    HostLoad() : directory_("host"), library_(vetro_test::copy_built_library(directory_.path())) {}

    void SetUp() override {
        ASSERT_TRUE(library_.loaded()) << library_.error();
        get_last_err = library_.get<get_last_err_fn>(3, "vetroGetLastErrString");
        cross_check = library_.get<cross_check_fn>(4, "vetroCrossCheck");
        all_cross_check = library_.get<all_cross_check_fn>(5, "vetroAllCrossCheck");
        first = library_.get<first_fn>(6, "vetroAllCrossCheckFirst");
        next = library_.get<next_fn>(7, "vetroAllCrossCheckNext");
        // A fatal failure in SetUp keeps the test body from running, so no test calls through a
        // null pointer.
        ASSERT_NE(get_last_err, nullptr);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(next, nullptr);
        ASSERT_NE(cross_check, nullptr);
        ASSERT_NE(all_cross_check, nullptr);
    }

    vetro_test::scoped_directory directory_;  // outlives the library loaded from it
    vetro_test::host_library library_;
    get_last_err_fn get_last_err = nullptr;
    cross_check_fn cross_check = nullptr;
    all_cross_check_fn all_cross_check = nullptr;
    first_fn first = nullptr;
    next_fn next = nullptr;
};

// Breaks two multiplex rules at once, so successive calls have a second failure, C003, to report
// after C000.
mpeg_all_settings svcd_in_vcd_mux() {
    return vetro_test::with(vetro_test::svcd_job(), [](auto &j) { j.mux_type = 1; }).record();
}

// A mismatched ordinal would call an entry through the wrong signature, so the addresses are
// compared with those found by name.
TEST_F(HostLoad, OrdinalsNameTheirExports) {
    EXPECT_EQ(library_.entry_by_name("vetroGetLastErrString"), reinterpret_cast<void *>(get_last_err));
    EXPECT_EQ(library_.entry_by_name("vetroCrossCheck"), reinterpret_cast<void *>(cross_check));
    EXPECT_EQ(library_.entry_by_name("vetroAllCrossCheck"), reinterpret_cast<void *>(all_cross_check));
    EXPECT_EQ(library_.entry_by_name("vetroAllCrossCheckFirst"), reinterpret_cast<void *>(first));
    EXPECT_EQ(library_.entry_by_name("vetroAllCrossCheckNext"), reinterpret_cast<void *>(next));
}

TEST_F(HostLoad, BufferIsEmptyAtLoadAndStaysAtOneAddress) {
    // This local hides the fixture's entry pointer of the same name. EXPECT_EQ on two char
    // pointers compares addresses, not text, which is what the second check needs.
    const char *first = get_last_err();
    EXPECT_STREQ(first, "");
    EXPECT_EQ(get_last_err(), first);
}

TEST_F(HostLoad, ChecksThroughTheEntries) {
    const auto pass = vetro_test::dvd_job().record();
    EXPECT_EQ(all_cross_check(&pass), 0);
    EXPECT_STREQ(get_last_err(), "");

    // 21497 x 400 = 8598800 is the rate in the message; one unit more, 21498, would pass.
    const auto fail = vetro_test::with(vetro_test::dvd_job(), [](auto &j) { j.user_mux_rate = 21497; }).record();
    EXPECT_EQ(cross_check(&fail.video, &fail.audio, &fail.mux), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_STREQ(get_last_err(),
                 "C001:Video (8000000) and audio (448000) bitrates are too high for the User mux rate (8598800)");

    EXPECT_EQ(all_cross_check(nullptr), VETRO_RESULT_INVALID);
    EXPECT_STREQ(get_last_err(), "C006:Invalid mpeg_all_settings parameter");
}

// With no First call to choose a printer, the message must still land in the buffer.
TEST_F(HostLoad, NextWithNullRecordBeforeAnythingWritesTheBuffer) {
    EXPECT_EQ(next(nullptr), VETRO_RESULT_INVALID);
    EXPECT_STREQ(get_last_err(), "C006:Invalid mpeg_all_settings parameter");
}

// Without a First call the reported count is still zero, so Next starts at failure 1 and then
// moves on to failure 2.
TEST_F(HostLoad, NextBeforeAnythingReportsTheFirstFailureIntoTheBuffer) {
    const auto record = svcd_in_vcd_mux();
    EXPECT_EQ(next(&record), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    EXPECT_STREQ(get_last_err(), "C000:Invalid multiplex type for MPEG2 video, must be MPEG2");
    EXPECT_EQ(next(&record), VETRO_RESULT_SVCD_MUX_REQUIRED);
}

// The printer's %d arguments cross the library boundary as ints.
TEST_F(HostLoad, WalksFailuresThroughTheHostPrinter) {
    // The log is shared by the tests in this program, so entries from an earlier test would upset
    // the counts below.
    vetro_test::host_log.clear();
    const auto record = vetro_test::with(vetro_test::svcd_job(), [](auto &j) {
        j.mux_type = 1;
        // 2700000 + 224000 = 2924000 bit/s exceeds the mux rate of 2788800, which adds C001 to the
        // failures.
        j.video_rate = 2700000.0;
    }).record();
    std::vector<std::int32_t> codes;
    for (std::int32_t r = first(vetro_test::recording_resolver, &record); r != 0; r = next(&record)) {
        // Checked before the code is stored, so a fifth nonzero result ends a loop that might
        // otherwise not finish.
        if (codes.size() == 4) {
            ADD_FAILURE() << "the library reported more than four failures";
            break;
        }
        codes.push_back(r);
    }
    // C001 and C004 share one result code, so the messages are needed to tell the second entry
    // from the fourth.
    EXPECT_EQ(codes, (std::vector<std::int32_t>{VETRO_RESULT_MPEG2_MUX_REQUIRED, VETRO_RESULT_BITRATE_TOO_HIGH,
                                                VETRO_RESULT_SVCD_MUX_REQUIRED, VETRO_RESULT_BITRATE_TOO_HIGH}));
    // An assertion, since the lines below index up to messages[3].
    ASSERT_EQ(vetro_test::host_log.messages.size(), 4u);
    EXPECT_EQ(vetro_test::formatted(vetro_test::host_log.messages[1]),
              "C001:Video (2700000) and audio (224000) bitrates are too high for the User mux rate (2788800)");
    EXPECT_EQ(vetro_test::host_log.messages[3].args, (std::vector<std::int32_t>{2700000, 224000}));
    // The messages went to the host printer, so the library's own buffer stays empty.
    EXPECT_STREQ(get_last_err(), "");
}

}  // namespace
