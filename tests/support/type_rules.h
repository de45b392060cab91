// The type rules in full: every video type 0 to 4 and one outside, against
// every mux code from -1 to 8, with the failures a walk reports, in order.
// Every export that runs the cross-check is held to this one table.
#ifndef VETRO_TESTS_TYPE_RULES_H
#define VETRO_TESTS_TYPE_RULES_H

#include <cstdint>
#include <string>

#include "support/jobs.h"
#include "vetro.h"

namespace vetro_test {

inline constexpr std::int32_t first_mux_code = -1;
inline constexpr int mux_code_count = 10;  // -1 to 8

struct type_rule_row {
    std::int32_t video_type;
    const char *failures[mux_code_count];  // tags in the order reported, by mux code -1, 0, ... 8
};

inline constexpr type_rule_row type_rule_table[] = {
    //       -1            0             1             2       3       4       5       6       7   8
    {0, {"", "", "", "", "", "", "", "", "", ""}},
    {1, {"C002", "C002", "", "C002", "C002", "C002", "C002", "C002", "", "C002"}},
    {2, {"C000", "C000", "C000", "", "", "", "", "", "", ""}},
    {3, {"C000 C003", "C000 C003", "C000 C003", "C003", "", "C003", "C003", "C003", "", "C003"}},
    {4, {"C000 C005", "C000 C005", "C000 C005", "C005", "C005", "", "C005", "C005", "", "C005"}},
    {5, {"", "", "", "", "", "", "", "", "", ""}},
};

// The code each type rule's failure returns.
inline std::int32_t code_of_tag(const std::string &tag) {
    if (tag == "C000") return 0x8001A;
    if (tag == "C002") return 0x407;
    if (tag == "C003") return 0x2007;
    if (tag == "C005") return 0x10008;
    return -1;
}

// A job that only the type rules can fail: no mux rate is asked for.
inline mpeg_all_settings type_rule_record(std::int32_t video_type, std::int32_t mux_type) {
    job j{video_type, 1000000.0, 2, 11, 0, 2048, 1, mux_type, 1, 0};
    return j.record();
}

// The tag of a message: its first four characters.
inline std::string tag_of(const char *message) { return std::string(message).substr(0, 4); }

// The first tag of a list, or "" when there is none.
inline std::string first_tag(const std::string &tags) { return tags.substr(0, tags.find(' ')); }

// Joins tags with single spaces.
inline void append_tag(std::string &tags, const std::string &tag) {
    if (!tags.empty()) tags += ' ';
    tags += tag;
}

}  // namespace vetro_test

#endif
