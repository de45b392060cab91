// How PATH operands become checks of their own: each input gets the
// options as given, with --probe PATH where the first operand stood; an
// option's value is never an operand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_options.h"

namespace {

using args = std::vector<std::string>;

TEST(split_inputs, each_operand_a_check_of_its_own) {
    struct split_case {
        args given;
        std::vector<args> checks;
    };
    const split_case cases[] = {
        {{"--preset", "dvd"}, {{"--preset", "dvd"}}},
        {{"a.mpg"}, {{"--probe", "a.mpg"}}},
        {{"--show", "a.mpg", "--mux-units", "3000", "b.iso"},
         {{"--show", "--probe", "a.mpg", "--mux-units", "3000"}, {"--show", "--probe", "b.iso", "--mux-units", "3000"}}},
        // Values, even "-" or one that looks like a path, belong to their option.
        {{"--record", "-", "--dump", "out.rec", "x.cue"}, {{"--record", "-", "--dump", "out.rec", "--probe", "x.cue"}}},
        {{"--dump=out.rec", "x.cue"}, {{"--dump=out.rec", "--probe", "x.cue"}}},
        // "-" alone is standard input, an operand as any path is.
        {{"--json", "-"}, {{"--json", "--probe", "-"}}},
        {{"a.mpg", "-", "--show"}, {{"--probe", "a.mpg", "--show"}, {"--probe", "-", "--show"}}},
        // After --, everything is an operand; "-" is standard input.
        {{"--json", "--", "-odd.mpg", "-"}, {{"--json", "--probe", "-odd.mpg"}, {"--json", "--probe", "-"}}},
    };
    for (const split_case &c : cases) {
        std::vector<args> checks;
        std::string error;
        ASSERT_TRUE(vetro_check::split_inputs(c.given, checks, error)) << error;
        EXPECT_EQ(checks, c.checks);
    }
}

TEST(split_inputs, operands_beside_probe_are_refused) {
    std::vector<args> checks;
    std::string error;
    EXPECT_FALSE(vetro_check::split_inputs({"--probe", "a.mpg", "b.mpg"}, checks, error));
    EXPECT_EQ(error, "inputs given both as --probe and as operands ('b.mpg'): give them one way");
}

}  // namespace
