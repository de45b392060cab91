// The type rules in full through each cross-check export of the core: the
// code and message of the first failure, and the walk of all of them.
#include <gtest/gtest.h>

#include <string>

#include "support/recording_printer.h"
#include "support/type_rules.h"
#include "vetro.h"

namespace {

using vetro_test::append_tag;
using vetro_test::code_of_tag;
using vetro_test::first_tag;
using vetro_test::tag_of;
using vetro_test::type_rule_record;
using vetro_test::type_rule_row;
using vetro_test::type_rule_table;

// Tags of the failures vetroAllCrossCheckNext reports after a first one,
// bounded so that a faulty walk fails rather than runs on.
std::string walk_rest(const mpeg_all_settings &r, std::string tags) {
    for (int step = 0; step < 8; ++step) {
        const std::int32_t code = vetroAllCrossCheckNext(&r);
        if (code == 0) return tags;
        const std::string tag = tag_of(vetroGetLastErrString());
        EXPECT_EQ(code, code_of_tag(tag)) << tag;
        append_tag(tags, tag);
    }
    return tags + " (more than 8)";
}

class TypeRules : public ::testing::TestWithParam<type_rule_row> {};

TEST_P(TypeRules, EveryExportAgrees) {
    const type_rule_row &row = GetParam();
    for (int i = 0; i < vetro_test::mux_code_count; ++i) {
        const std::int32_t mux_type = vetro_test::first_mux_code + i;
        SCOPED_TRACE("mux_type " + std::to_string(mux_type));
        const std::string expected = row.failures[i];
        const std::string first = first_tag(expected);
        const std::int32_t first_code = first.empty() ? 0 : code_of_tag(first);
        const mpeg_all_settings r = type_rule_record(row.video_type, mux_type);

        EXPECT_EQ(vetroCrossCheck(&r.video, &r.audio, &r.mux), first_code);
        EXPECT_EQ(tag_of(vetroGetLastErrString()), first);

        ASSERT_EQ(vetroAllCrossCheck(&r), first_code);
        EXPECT_EQ(tag_of(vetroGetLastErrString()), first);
        EXPECT_EQ(walk_rest(r, first), expected) << "vetroAllCrossCheck, then Next";

        // First and Next through the message buffer, then through a host printer.
        const std::int32_t code = vetroAllCrossCheckFirst(nullptr, &r);
        EXPECT_EQ(code, first_code);
        EXPECT_EQ(walk_rest(r, code == 0 ? "" : tag_of(vetroGetLastErrString())), expected) << "First, Next";

        vetro_test::host_log.clear();
        std::int32_t walked = vetroAllCrossCheckFirst(vetro_test::recording_resolver, &r);
        for (int step = 0; walked != 0 && step < 8; ++step) walked = vetroAllCrossCheckNext(&r);
        std::string printed;
        for (const auto &m : vetro_test::host_log.messages) append_tag(printed, tag_of(m.format.c_str()));
        EXPECT_EQ(printed, expected) << "First, Next through a host printer";
        vetroAllCrossCheckFirst(nullptr, nullptr);  // the message buffer's printer again
    }
}

INSTANTIATE_TEST_SUITE_P(VideoTypes, TypeRules, ::testing::ValuesIn(type_rule_table),
                         [](const auto &info) { return "video_type_" + std::to_string(info.param.video_type); });

}  // namespace
