// The quoting a pasted command depends on: one table of awkward names,
// each as a POSIX shell and as cmd.exe are given it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell_quote.h"

namespace {

struct quoting_case {
    const char *arg;
    const char *posix;  // null: no POSIX line can hold it
    const char *cmd;    // null: cmd.exe cannot be given it
};

const quoting_case cases[] = {
    {"plain-name_1.mpg", "plain-name_1.mpg", "plain-name_1.mpg"},
    {"file:/media/a,b=c+d@e.mpg", "file:/media/a,b=c+d@e.mpg", "file:/media/a,b=c+d@e.mpg"},
    {"my film.mpg", "'my film.mpg'", "\"my film.mpg\""},
    {"it's.mpg", "'it'\\''s.mpg'", "\"it's.mpg\""},
    {"a&b|c<d>e^f(g).mpg", "'a&b|c<d>e^f(g).mpg'", "\"a&b|c<d>e^f(g).mpg\""},
    {"$HOME`x`;*.mpg", "'$HOME`x`;*.mpg'", "\"$HOME`x`;*.mpg\""},
    {"caf\xC3\xA9.mpg", "'caf\xC3\xA9.mpg'", "\"caf\xC3\xA9.mpg\""},
    {"C:\\films\\a.mpg", "'C:\\films\\a.mpg'", "C:\\films\\a.mpg"},
    // The C runtime reads a backslash before the closing quote as escaping it.
    {"C:\\my films\\", "'C:\\my films\\'", "\"C:\\my films\\\\\""},
    {"", "''", "\"\""},
    {"100%.mpg", "'100%.mpg'", nullptr},
    {"%TEMP%", "'%TEMP%'", nullptr},
    {"wow!.mpg", "'wow!.mpg'", nullptr},
    {"say \"hi\".mpg", "'say \"hi\".mpg'", nullptr},
    {"two\nlines", nullptr, nullptr},
    // Raw, these would move the cursor or recolour what is shown.
    {"cr\rname.mpg", nullptr, nullptr},
    {"esc\x1B[31mred.mpg", nullptr, nullptr},
    {"tab\there.mpg", nullptr, nullptr},
    {"del\x7F.mpg", nullptr, nullptr},
    {"csi\xC2\x9B" "2J.mpg", nullptr, nullptr},
    // Bytes that are not UTF-8 go as they are: the name's own.
    {"nonutf\xFF.vob", "'nonutf\xFF.vob'", "\"nonutf\xFF.vob\""},
    {"nbsp\xC2\xA0.mpg", "'nbsp\xC2\xA0.mpg'", "\"nbsp\xC2\xA0.mpg\""},
    {"-n", "-n", "-n"},
};

TEST(ShellQuote, EachNameForEachShell) {
    for (const quoting_case &c : cases) {
        SCOPED_TRACE(c.arg);
        const std::optional<std::string> posix = remedy::posix_quoted(c.arg);
        if (c.posix == nullptr) {
            EXPECT_FALSE(posix.has_value());
            EXPECT_FALSE(remedy::posix_unsafe_reason(c.arg).empty());
        } else {
            ASSERT_TRUE(posix.has_value());
            EXPECT_EQ(*posix, c.posix);
            EXPECT_TRUE(remedy::posix_unsafe_reason(c.arg).empty());
        }
        const std::optional<std::string> cmd = remedy::cmd_quoted(c.arg);
        if (c.cmd == nullptr) {
            EXPECT_FALSE(cmd.has_value());
            EXPECT_FALSE(remedy::cmd_unsafe_reason(c.arg).empty());
        } else {
            ASSERT_TRUE(cmd.has_value());
            EXPECT_EQ(*cmd, c.cmd);
            EXPECT_TRUE(remedy::cmd_unsafe_reason(c.arg).empty());
        }
    }
}

TEST(ShellQuote, PipelinesJoinTheirCommands) {
    const remedy::pipeline two = {{"ffmpeg", "-i", "file:a b.mpg", "-"}, {"mpeg2enc", "-o", "out.m2v"}};
    EXPECT_EQ(remedy::posix_line(two), "ffmpeg -i 'file:a b.mpg' - | mpeg2enc -o out.m2v");
    EXPECT_EQ(remedy::cmd_line(two), "ffmpeg -i \"file:a b.mpg\" - | mpeg2enc -o out.m2v");
    // One argument a shell cannot be given withholds the whole line.
    EXPECT_FALSE(remedy::cmd_line({{"ffmpeg", "file:50%.mpg"}}).has_value());
    EXPECT_FALSE(remedy::posix_line({{"ffmpeg", "-i", "-"}, {"mpeg2enc", "-o", "a\rb.m2v"}}).has_value());
}

}  // namespace
