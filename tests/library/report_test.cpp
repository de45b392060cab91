// The message buffer, the default printer and the plain-text copy.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "report/last_err.h"
#include "vetro.h"

namespace {

using vetro::report::buffer_err_printf;
using vetro::report::copy_plain_text;
using vetro::report::last_err_string;

TEST(LastErrString, ExportReturnsTheBufferItself) {
    EXPECT_EQ(vetroGetLastErrString(), last_err_string);
    EXPECT_EQ(vetroGetLastErrString(), vetroGetLastErrString());
}

TEST(BufferErrPrintf, FormatsDecimalIntegersFromTheFirstByte) {
    copy_plain_text("a longer text that was there before");
    buffer_err_printf("C001:(%d) (%d) (%d) (%d)", 0, -400, INT_MIN, INT_MAX);
    EXPECT_STREQ(last_err_string, "C001:(0) (-400) (-2147483648) (2147483647)");
}

TEST(BufferErrPrintf, CutsAnOverlongTextAtTheBuffer) {
    const std::string longer(3000, 'x');
    buffer_err_printf("%s", longer.c_str());
    EXPECT_EQ(std::string(last_err_string), longer.substr(0, 1023));
}

TEST(PlainTextCopy, KeepsPercentSignsAsTheyStand) {
    copy_plain_text("module says 100%d %s %n done");
    EXPECT_STREQ(last_err_string, "module says 100%d %s %n done");
}

TEST(PlainTextCopy, TruncatesToTheFirst1023Characters) {
    for (size_t length : {1022u, 1023u, 1024u, 5000u}) {
        std::string text(length, 'm');
        text[0] = 'A';
        copy_plain_text(text.c_str());
        EXPECT_EQ(std::string(last_err_string), text.substr(0, 1023)) << length;
    }
}

// The copy stops at 1023 characters without looking for the terminator, so
// an unterminated text of that length is read exactly to its end (the
// address sanitizer catches any byte more).
TEST(PlainTextCopy, ReadsNoFurtherThanItNeeds) {
    auto text = std::make_unique<char[]>(1023);
    std::fill_n(text.get(), 1023, 'z');
    copy_plain_text(text.get());
    EXPECT_EQ(std::string(last_err_string), std::string(1023, 'z'));
}

TEST(PlainTextCopy, NullTextLeavesTheBufferEmpty) {
    copy_plain_text("before");
    copy_plain_text(nullptr);
    EXPECT_STREQ(last_err_string, "");
}

}  // namespace

#include "report/message_format.h"

namespace {

using vetro::report::write_message;

TEST(WriteMessage, RefusesWhatIsNotItsOwnAndWritesNothing) {
    copy_plain_text("sentinel");
    const int values[] = {1, 2};
    EXPECT_FALSE(write_message("C001:%s", values, 2));
    EXPECT_FALSE(write_message("C001:%d %d %d", values, 2));
    EXPECT_FALSE(write_message("100%", values, 2));
    EXPECT_STREQ(last_err_string, "sentinel");
    EXPECT_TRUE(write_message("C001:%d and %d", values, 2));
    EXPECT_STREQ(last_err_string, "C001:1 and 2");
}

TEST(WriteMessage, CutsAt1023Characters) {
    const std::string format = std::string(1020, 'f') + "%d";
    const int values[] = {INT_MIN};
    ASSERT_TRUE(write_message(format.c_str(), values, 1));
    EXPECT_EQ(std::string(last_err_string), std::string(1020, 'f') + "-21");
}

// Other conversions take the standard library's way, with the same result.
TEST(BufferErrPrintf, FormatsOtherConversionsAsPrintfDoes) {
    buffer_err_printf("%d%% of %s", 100, "jobs");
    EXPECT_STREQ(last_err_string, "100% of jobs");
    buffer_err_printf("%d", 0);
    EXPECT_STREQ(last_err_string, "0");
    buffer_err_printf("no conversion");
    EXPECT_STREQ(last_err_string, "no conversion");
}

}  // namespace
