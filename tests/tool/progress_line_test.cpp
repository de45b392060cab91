// The progress line: on a terminal only, from a second into an input on,
// at most five times a second, wiped at the end. Natively through a
// pseudo-terminal; in both builds on a clock the test turns.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "progress_line.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

using vetro_check::progress_line;

std::string contents(std::FILE *f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(progress_line, shown_after_a_second_throttled_and_wiped) {
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    double now = 100;
    progress_line line(out, true, [&] { return now; });
    line.start("input 1");
    line.show(1 << 20, 4 << 20);  // at once: nothing
    now += 1.0;
    line.show(2 << 20, 4 << 20);
    now += 0.1;
    line.show(3 << 20, 4 << 20);  // too soon after the last
    now += 0.2;
    line.show(4 << 20, 4 << 20);
    line.finish();
    const std::string last = "vetro-check: reading input 1: 4 MiB of 4 MiB (100 %)";
    const std::string want = "\rvetro-check: reading input 1: 2 MiB of 4 MiB (50 %)\r" + last + "\r" +
                             std::string(last.size(), ' ') + "\r";
    EXPECT_EQ(contents(out), want);
    std::fclose(out);
}

TEST(progress_line, nothing_when_not_enabled_or_quick) {
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    double now = 0;
    progress_line off(out, false, [&] { return now; });
    off.start("x");
    now = 5;
    off.show(1, 2);
    off.finish();
    progress_line quick(out, true, [&] { return now; });
    quick.start("y");
    now = 5.5;
    quick.show(1, 2);
    quick.finish();
    EXPECT_EQ(contents(out), "");
    EXPECT_FALSE(vetro_check::is_terminal(out));
    std::fclose(out);
}

#ifndef _WIN32
// A pseudo-terminal is a terminal, and what is drawn reaches its other end.
TEST(progress_line, through_a_pseudo_terminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    std::FILE *term = fdopen(slave, "w");
    ASSERT_NE(term, nullptr);
    EXPECT_TRUE(vetro_check::is_terminal(term));
    double now = 0;
    progress_line line(term, vetro_check::is_terminal(term), [&] { return now; });
    line.start("disc.iso, stream 2");
    now = 1.5;
    line.show(0, 0);
    char got[256] = {};
    const ssize_t n = read(master, got, sizeof got - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)), "\rvetro-check: reading disc.iso, stream 2: 0 MiB");
    std::fclose(term);
    close(master);
}
#endif

}  // namespace
