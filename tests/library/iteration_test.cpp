// Walking every failure: vetroAllCrossCheckFirst, then vetroAllCrossCheckNext
// until 0, through a host printer or the message buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosscheck/crosscheck_state.h"
#include "report/last_err.h"
#include "support/jobs.h"
#include "support/recording_printer.h"
#include "vetro.h"

namespace {

using vetro_test::host_log;
using vetro_test::job;
using vetro_test::printed;
using vetro_test::with;
namespace state = vetro::crosscheck;

// Walks the failures of a record one call at a time and checks both the codes returned and where
// the messages go. First picks the printer and restarts the count; Next runs the checks again,
// passes over as many failures as were already reported and reports the following one. The
// parameterised tests compare whole walks with expected steps, once through a recording host
// printer and once through the buffer. The SequenceState tests then disturb a walk in the middle
// with null records, other entry points or a different record.
constexpr char c000[] = "C000:Invalid multiplex type for MPEG2 video, must be MPEG2";
// Kept as a format with its %d, because the host printer receives the format and the arguments
// separately. Tests that read the buffer format it first.
constexpr char c001[] = "C001:Video (%d) and audio (%d) bitrates are too high for the User mux rate (%d)";
constexpr char c002[] = "C002:Invalid multiplex type for VCD video, should be VCD";
constexpr char c003[] = "C003:Invalid multiplex type for SVCD video, should be SVCD";
constexpr char c004[] =
    "C004:Video (%d) and audio (%d) bitrates are too high for the SVCD mux rate with aligned sequence headers";
constexpr char c005[] = "C005:Invalid multiplex type for DVD, should be DVD";
constexpr char c006[] = "C006:Invalid mpeg_all_settings parameter";

struct step {
    std::int32_t code;
    printed message;
};

// The steps are listed in reporting order. An empty list means that First itself returns 0.
struct sequence_case {
    const char *name;
    job settings;
    std::vector<step> steps;
};

// gtest prints a parameter with this operator when a test fails; without it the output would be a
// dump of bytes.
std::ostream &operator<<(std::ostream &out, const sequence_case &c) { return out << c.name; }

job svcd_in_vcd_mux() {
    return with(vetro_test::svcd_job(), [](job &j) { j.mux_type = 1; });
}

// At 2424000 + 224000 = 2648000 bit/s the SVCD record fits its mux rate but passes the
// aligned-header ceiling, where 2646856 already fails, so C004 appears without C001. Raising the
// video rate to 2700000 breaks both. A mux_type of 7 silences even a record with three failures.
const sequence_case sequence_cases[] = {
    {"svcd_in_vcd_mux",
     svcd_in_vcd_mux(),
     {{VETRO_RESULT_MPEG2_MUX_REQUIRED, {c000, {}}},
      {VETRO_RESULT_SVCD_MUX_REQUIRED, {c003, {}}},
      {VETRO_RESULT_BITRATE_TOO_HIGH, {c004, {2424000, 224000}}}}},
    {"svcd_in_vcd_mux_all_four",
     with(svcd_in_vcd_mux(), [](job &j) { j.video_rate = 2700000.0; }),
     {{VETRO_RESULT_MPEG2_MUX_REQUIRED, {c000, {}}},
      {VETRO_RESULT_BITRATE_TOO_HIGH, {c001, {2700000, 224000, 2788800}}},
      {VETRO_RESULT_SVCD_MUX_REQUIRED, {c003, {}}},
      {VETRO_RESULT_BITRATE_TOO_HIGH, {c004, {2700000, 224000}}}}},
    {"svcd_mux_too_fast",
     with(vetro_test::svcd_job(), [](job &j) { j.video_rate = 2700000.0; }),
     {{VETRO_RESULT_BITRATE_TOO_HIGH, {c001, {2700000, 224000, 2788800}}},
      {VETRO_RESULT_BITRATE_TOO_HIGH, {c004, {2700000, 224000}}}}},
    // The further calls pass over the last failure, already reported.
    {"vcd_walk_ends_past_c002",
     with(vetro_test::vcd_job(), [](job &j) { j.mux_type = 0; j.user_mux_rate = 3479; }),
     {{VETRO_RESULT_BITRATE_TOO_HIGH, {c001, {1150000, 224000, 1391600}}},
      {VETRO_RESULT_VCD_MUX_REQUIRED, {c002, {}}}}},
    {"dvd_walk_ends_past_c005",
     with(vetro_test::dvd_job(), [](job &j) { j.mux_type = 3; j.user_mux_rate = 21497; }),
     {{VETRO_RESULT_BITRATE_TOO_HIGH, {c001, {8000000, 448000, 8598800}}},
      {VETRO_RESULT_DVD_MUX_REQUIRED, {c005, {}}}}},
    {"passing_dvd", vetro_test::dvd_job(), {}},
    {"cross_check_off", with(svcd_in_vcd_mux(), [](job &j) { j.mux_type = 7; }), {}},
};

class Sequence : public ::testing::TestWithParam<sequence_case> {
protected:
    // The sentinel makes an emptied buffer distinguishable from one that was not touched.
    void SetUp() override {
        host_log.clear();
        vetro::report::copy_plain_text("sentinel");
    }

    // First, then Next until 0, then Next twice more; the codes in order. A
    // record has at most four failures, so a fifth report ends the walk.
    std::vector<std::int32_t> walk(printer_resolver resolver) {
        // One record serves the whole walk: the library keeps a count of reported failures, so the
        // same record must be passed again for that count to fit.
        const mpeg_all_settings record = GetParam().settings.record();
        std::vector<std::int32_t> codes;
        for (std::int32_t r = vetroAllCrossCheckFirst(resolver, &record); r != 0; r = vetroAllCrossCheckNext(&record)) {
            if (codes.size() == 4) {
                ADD_FAILURE() << "the library reported more than four failures";
                break;
            }
            codes.push_back(r);
        }
        // The 0 that ended the loop was not stored. These two calls show that a finished walk
        // stays finished and does not start over.
        for (int extra = 0; extra < 2; ++extra) codes.push_back(vetroAllCrossCheckNext(&record));
        return codes;
    }

    // The two zeros stand for the extra Next calls in walk: a record with three failures gives
    // five codes, and a passing one gives two.
    std::vector<std::int32_t> expected_codes() const {
        std::vector<std::int32_t> codes;
        for (const step &s : GetParam().steps) codes.push_back(s.code);
        codes.insert(codes.end(), 2, 0);
        return codes;
    }
};

TEST_P(Sequence, HostPrinterSeesEachFailureOnce) {
    EXPECT_EQ(walk(vetro_test::recording_resolver), expected_codes());
    std::vector<printed> expected;
    for (const step &s : GetParam().steps) expected.push_back(s.message);
    EXPECT_EQ(host_log.messages, expected);
    // A single entry shows that the resolver is asked by First and not again by Next.
    EXPECT_EQ(host_log.resolved_names, std::vector<std::string>{"err_printf"});
    // First clears the sentinel even when the messages go to the host.
    EXPECT_STREQ(vetroGetLastErrString(), "");
}

TEST_P(Sequence, WithoutHostPrinterTheBufferKeepsTheLastMessage) {
    // Both walks run in one test, so the second also shows that First restarts the count left by
    // the first.
    for (printer_resolver resolver : {printer_resolver{nullptr}, printer_resolver{vetro_test::empty_resolver}}) {
        EXPECT_EQ(walk(resolver), expected_codes());
        const auto &steps = GetParam().steps;
        // The conditional yields a std::string, so this compares text and not addresses. The last
        // message survives the closing Next calls that return 0, whereas a passing
        // vetroAllCrossCheck empties the buffer.
        EXPECT_EQ(vetroGetLastErrString(), steps.empty() ? "" : vetro_test::formatted(steps.back().message));
    }
    EXPECT_TRUE(host_log.messages.empty());
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Records, Sequence, ::testing::ValuesIn(sequence_cases),
                         [](const auto &info) { return std::string(info.param.name); });

class SequenceState : public ::testing::Test {
protected:
    void SetUp() override {
        host_log.clear();
        vetro::report::copy_plain_text("sentinel");
    }
    // Its failures in order are C000, C003 and C004, so the code that Next returns tells how far
    // the count has come.
    const mpeg_all_settings record = svcd_in_vcd_mux().record();
};

TEST_F(SequenceState, NullRecordToFirstStillAsksTheResolverAndKeepsTheCount) {
    ASSERT_EQ(vetroAllCrossCheck(&record), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    // The check above left C000 in the buffer. A new sentinel shows whether the refused First call
    // writes to it or clears it.
    vetro::report::copy_plain_text("sentinel");
    EXPECT_EQ(vetroAllCrossCheckFirst(vetro_test::recording_resolver, nullptr), VETRO_RESULT_INVALID);
    EXPECT_EQ(host_log.resolved_names, std::vector<std::string>{"err_printf"});
    EXPECT_EQ(host_log.messages, (std::vector<printed>{{c006, {}}}));
    // First with a null record changes the printer but not the count, so the Next call below
    // reports failure 2 and not failure 1.
    EXPECT_EQ(state::err_reported_count, 1);
    EXPECT_STREQ(vetroGetLastErrString(), "sentinel");
    // The earlier sequence goes on, now through the host printer.
    EXPECT_EQ(vetroAllCrossCheckNext(&record), VETRO_RESULT_SVCD_MUX_REQUIRED);
    EXPECT_EQ(host_log.messages.back(), (printed{c003, {}}));
}

TEST_F(SequenceState, NullRecordToFirstWithoutResolverWritesTheBuffer) {
    EXPECT_EQ(vetroAllCrossCheckFirst(nullptr, nullptr), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), c006);
}

// The refusal is reported through the host printer but is not counted as a failure, so the walk
// resumes at C003. The buffer is empty because First cleared it, and C006 did not go there.
TEST_F(SequenceState, NullRecordToNextGoesToTheHostAndChangesNothing) {
    ASSERT_EQ(vetroAllCrossCheckFirst(vetro_test::recording_resolver, &record), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    EXPECT_EQ(vetroAllCrossCheckNext(nullptr), VETRO_RESULT_INVALID);
    EXPECT_EQ(host_log.messages.back(), (printed{c006, {}}));
    EXPECT_EQ(state::err_reported_count, 1);
    EXPECT_EQ(vetroAllCrossCheckNext(&record), VETRO_RESULT_SVCD_MUX_REQUIRED);
    EXPECT_EQ(host_log.resolved_names.size(), 1u);
    EXPECT_STREQ(vetroGetLastErrString(), "");
}

TEST_F(SequenceState, AllCrossCheckInTheMiddleSwitchesToTheBuffer) {
    ASSERT_EQ(vetroAllCrossCheckFirst(vetro_test::recording_resolver, &record), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    ASSERT_EQ(vetroAllCrossCheckNext(&record), VETRO_RESULT_SVCD_MUX_REQUIRED);
    // This restarts the count, which stood at 2, so the Next call after it reports failure 2
    // again. Both messages go to the buffer, and the host log stays at the two it already had.
    EXPECT_EQ(vetroAllCrossCheck(&record), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    EXPECT_EQ(vetroAllCrossCheckNext(&record), VETRO_RESULT_SVCD_MUX_REQUIRED);
    EXPECT_STREQ(vetroGetLastErrString(), c003);
    EXPECT_EQ(host_log.messages.size(), 2u);
}

TEST_F(SequenceState, GetLastErrStringBetweenCallsChangesNothing) {
    ASSERT_EQ(vetroAllCrossCheckFirst(nullptr, &record), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    // Copied into a string so that the comparison below is of text; two pointers to the same
    // buffer would match whatever it held.
    const std::string text = vetroGetLastErrString();
    EXPECT_EQ(vetroGetLastErrString(), text);
    EXPECT_EQ(vetroAllCrossCheckNext(&record), VETRO_RESULT_SVCD_MUX_REQUIRED);
}

// A different record is numbered by its own pass: after one failure of the
// SVCD record, the DVD record's failure 2 is C005.
TEST_F(SequenceState, NextOnAnotherRecordReportsItsNextNumber) {
    // Its failure 1 is C000, which is passed over without having been reported for this record,
    // because the count carries over and the record it came from does not.
    const auto dvd_in_vcd_mux = with(vetro_test::dvd_job(), [](job &j) { j.mux_type = 1; }).record();
    ASSERT_EQ(vetroAllCrossCheckFirst(nullptr, &record), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    EXPECT_EQ(vetroAllCrossCheckNext(&dvd_in_vcd_mux), VETRO_RESULT_DVD_MUX_REQUIRED);
}

}  // namespace
