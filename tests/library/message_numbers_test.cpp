// Numbers in the library's own messages, through the message buffer: the
// video rate of a C001 message, for values of every shape, against what
// snprintf("%d") writes for the same value.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "support/jobs.h"
#include "vetro.h"

namespace {

// A job that fails C001 whatever its video rate: no rate is below INT32_MIN
// units, and that many units print as 0 bit/s.
mpeg_all_settings showing_video_rate(int value) {
    return vetro_test::job{0, static_cast<double>(value), 0, 0, 0, 2048, 1, 0, 0, INT32_MIN}.record();
}

std::string printf_text(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::vector<int> shapes() {
    std::vector<int> values{0, 1, -1, 9, 10, 11, 19, 99, 100, 101, 105, 109, 110, 999, 1000, 1099, 10000,
                            1000000000, 1000000001, 1099999999, 1999999999, 2000000000, INT_MAX, INT_MAX - 1};
    // Every digit count, from its smallest to its largest value.
    for (int low = 1, digits = 1; digits <= 9; ++digits, low *= 10) {
        values.push_back(low);
        values.push_back(low * 10 - 1);
        values.push_back(low + low / 2);
    }
    // Every digit pair: alone, after a leading digit, and four times over.
    for (int pair = 0; pair <= 99; ++pair) {
        values.push_back(pair);
        values.push_back(100 + pair);
        values.push_back(pair * 1010101);
        values.push_back(1000000000 + pair * 10101);
    }
    const std::size_t positives = values.size();
    for (std::size_t i = 0; i < positives; ++i) values.push_back(-values[i]);
    values.push_back(INT_MIN);
    values.push_back(INT_MIN + 1);
    return values;
}

TEST(MessageNumbers, WrittenAsPrintfWritesThem) {
    for (const int value : shapes()) {
        const mpeg_all_settings r = showing_video_rate(value);
        ASSERT_EQ(vetroAllCrossCheck(&r), VETRO_RESULT_BITRATE_TOO_HIGH) << value;
        EXPECT_EQ(std::string(vetroGetLastErrString()),
                  "C001:Video (" + printf_text(value) + ") and audio (0) bitrates are too high for the User mux rate (0)");
    }
}

// The other numbers of a message take the same way: the audio rate, the
// mux rate in bit/s, and those of C004.
TEST(MessageNumbers, EveryPlaceOfEveryMessage) {
    const auto c001 = vetro_test::job{4, -1.0, 5, 0, 18, 2048, 1, 4, 0, -5368709}.record();
    ASSERT_EQ(vetroAllCrossCheck(&c001), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_STREQ(vetroGetLastErrString(),
                 "C001:Video (-1) and audio (640000) bitrates are too high for the User mux rate (-2147483600)");
    const auto c004 = vetro_test::job{3, 2300000.0, 2, 14, 0, 2324, 1, 3, 1, 6972}.record();
    ASSERT_EQ(vetroAllCrossCheck(&c004), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_STREQ(vetroGetLastErrString(),
                 "C004:Video (2300000) and audio (384000) bitrates are too high for the SVCD mux rate with "
                 "aligned sequence headers");
}

}  // namespace
