// The built library as a host meets it: a fresh copy loaded at run time and
// called through the entries it exports.
#include <gtest/gtest.h>

#include "support/host_library.h"
#include "support/jobs.h"
#include "vetro.h"

namespace {

using get_last_err_fn = const char *(*)();
using all_cross_check_fn = std::int32_t (*)(const mpeg_all_settings *);
using cross_check_fn = std::int32_t (*)(const mpeg_v_settings *, const mpeg_a_settings *,
                                        const mpeg_m_settings *);

// googletest builds a new fixture object for each test, so each one copies and loads the library
// again and cannot see a message left by another test.
class HostLoad : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the directory exists before the
    // library is copied into it.
    HostLoad() : directory_("host"), library_(vetro_test::copy_built_library(directory_.path())) {}

    // A failed ASSERT here makes googletest skip the test body, which is why the bodies call the
    // three pointers without checking them.
    void SetUp() override {
        ASSERT_TRUE(library_.loaded()) << library_.error();
        get_last_err = library_.get<get_last_err_fn>(3, "vetroGetLastErrString");
        cross_check = library_.get<cross_check_fn>(4, "vetroCrossCheck");
        all_cross_check = library_.get<all_cross_check_fn>(5, "vetroAllCrossCheck");
        ASSERT_NE(get_last_err, nullptr);
        ASSERT_NE(cross_check, nullptr);
        ASSERT_NE(all_cross_check, nullptr);
    }

    vetro_test::scoped_directory directory_;  // outlives the library loaded from it
    vetro_test::host_library library_;
    get_last_err_fn get_last_err = nullptr;
    cross_check_fn cross_check = nullptr;
    all_cross_check_fn all_cross_check = nullptr;
};

// SetUp asked for each entry by ordinal and name together; the name alone must lead to the same
// address.
TEST_F(HostLoad, OrdinalsNameTheirExports) {
    EXPECT_EQ(library_.entry_by_name("vetroGetLastErrString"), reinterpret_cast<void *>(get_last_err));
    EXPECT_EQ(library_.entry_by_name("vetroCrossCheck"), reinterpret_cast<void *>(cross_check));
    EXPECT_EQ(library_.entry_by_name("vetroAllCrossCheck"), reinterpret_cast<void *>(all_cross_check));
}

// Must run before any check, since a refusal leaves its text here. The second expectation compares
// the pointers, not the characters.
TEST_F(HostLoad, BufferIsEmptyAtLoadAndStaysAtOneAddress) {
    const char *first = get_last_err();
    EXPECT_STREQ(first, "");
    EXPECT_EQ(get_last_err(), first);
}

TEST_F(HostLoad, ChecksThroughTheEntries) {
    const auto pass = vetro_test::dvd_job().record();
    EXPECT_EQ(all_cross_check(&pass), 0);
    EXPECT_STREQ(get_last_err(), "");

    // 21497 units of 400 bit/s make 8598800, which is above the bare sum 8000000 + 448000 =
    // 8448000, so comparing that sum alone would not refuse this job.
    const auto fail = vetro_test::with(vetro_test::dvd_job(), [](auto &j) { j.user_mux_rate = 21497; }).record();
    EXPECT_EQ(cross_check(&fail.video, &fail.audio, &fail.mux), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_STREQ(get_last_err(),
                 "C001:Video (8000000) and audio (448000) bitrates are too high for the User mux rate (8598800)");

    // The text for the null record has to replace the C001 message of the call before.
    EXPECT_EQ(all_cross_check(nullptr), VETRO_RESULT_INVALID);
    EXPECT_STREQ(get_last_err(), "C006:Invalid mpeg_all_settings parameter");
}

}  // namespace
