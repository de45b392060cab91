// Full validation with stand-in module entries placed in the module table:
// which modules are asked, with what, and what a refusal leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crosscheck/crosscheck_state.h"
#include "modules/module_table.h"
#include "report/last_err.h"
#include "support/jobs.h"
#include "support/recording_printer.h"
#include "vetro.h"

namespace {

using namespace vetro::modules;
namespace state = vetro::crosscheck;
using vetro_test::job;
using vetro_test::with;

struct module_call {
    module_slot_id slot;
    const void *record;
    std::int32_t video_type, sample_rate;
};

struct stand_in {
    std::int32_t result = 0;
    const char *text = "stand-in refused";
};

std::vector<module_call> calls;
stand_in behaviour[5];
mpeg_v_settings seen_video;  // the video record as the video module saw it

std::int32_t video_check(const mpeg_v_settings *video) {
    calls.push_back({video_module, video, 0, 0});
    std::memcpy(&seen_video, video, sizeof seen_video);
    return behaviour[video_module].result;
}
std::int32_t mux_check(const mpeg_m_settings *mux) {
    calls.push_back({mux_module, mux, 0, 0});
    return behaviour[mux_module].result;
}
template <module_slot_id Slot>
std::int32_t audio_check(const mpeg_a_settings *audio, std::int32_t video_type, std::int32_t sample_rate) {
    calls.push_back({Slot, audio, video_type, sample_rate});
    return behaviour[Slot].result;
}
template <module_slot_id Slot>
const char *text_of() {
    return behaviour[Slot].text;
}

int handle_stand_in;

template <typename Check>
module_slot slot_with(Check check, module_entry text) {
    return {&handle_stand_in, reinterpret_cast<module_entry>(check), text};
}

int sentinel_printer(const char *, ...) { return 0; }

class SettingsValidation : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        for (stand_in &b : behaviour) b = stand_in{};
        module_table[video_module] = slot_with(video_check, reinterpret_cast<module_entry>(text_of<video_module>));
        module_table[mux_module] = slot_with(mux_check, reinterpret_cast<module_entry>(text_of<mux_module>));
        module_table[mpeg_audio_module] = slot_with(audio_check<mpeg_audio_module>,
                                                    reinterpret_cast<module_entry>(text_of<mpeg_audio_module>));
        module_table[pcm_audio_module] = slot_with(audio_check<pcm_audio_module>,
                                                   reinterpret_cast<module_entry>(text_of<pcm_audio_module>));
        module_table[ac3_audio_module] = slot_with(audio_check<ac3_audio_module>,
                                                   reinterpret_cast<module_entry>(text_of<ac3_audio_module>));
        state::active_err_printf = sentinel_printer;
        state::err_pass_count = 5;
        state::err_reported_count = 3;
        vetro::report::copy_plain_text("sentinel");
    }
    void TearDown() override { std::memset(module_table, 0, sizeof module_table); }

    static std::vector<module_slot_id> asked() {
        std::vector<module_slot_id> slots;
        for (const module_call &c : calls) slots.push_back(c.slot);
        return slots;
    }
    static void expect_sequence_untouched() {
        EXPECT_EQ(state::active_err_printf, sentinel_printer);
        EXPECT_EQ(state::err_pass_count, 5);
        EXPECT_EQ(state::err_reported_count, 3);
    }
};

TEST_F(SettingsValidation, NullRecordAsksNoModule) {
    EXPECT_EQ(vetroAllSettings(nullptr), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), "Invalid mpeg_all_settings structure");
    EXPECT_TRUE(calls.empty());
    expect_sequence_untouched();
}

TEST_F(SettingsValidation, NullPartsRefusedInOrder) {
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroSettings(nullptr, nullptr, &r.mux, 0), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), "Invalid mpeg_v_settings structure");
    EXPECT_EQ(vetroSettings(&r.video, nullptr, nullptr, 0), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), "Invalid mpeg_a_settings structure");
    EXPECT_EQ(vetroSettings(&r.video, &r.audio, nullptr, 0), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), "Invalid mpeg_m_settings structure");
    EXPECT_TRUE(calls.empty());
    expect_sequence_untouched();
}

struct audio_choice {
    std::int32_t audio_type;
    std::vector<module_slot_id> asked;
};

class AudioChoice : public SettingsValidation, public ::testing::WithParamInterface<audio_choice> {};

TEST_P(AudioChoice, AudioTypeSelectsTheModule) {
    const auto r = with(vetro_test::dvd_job(), [](job &j) { j.audio_type = GetParam().audio_type; }).record();
    EXPECT_EQ(vetroAllSettings(&r), 0);
    EXPECT_EQ(asked(), GetParam().asked);
    EXPECT_STREQ(vetroGetLastErrString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Types, AudioChoice,
    ::testing::Values(audio_choice{1, {video_module, mpeg_audio_module, mux_module}},
                      audio_choice{2, {video_module, mpeg_audio_module, mux_module}},
                      audio_choice{3, {video_module, mux_module}},
                      audio_choice{4, {video_module, pcm_audio_module, mux_module}},
                      audio_choice{5, {video_module, ac3_audio_module, mux_module}},
                      audio_choice{0, {video_module, mux_module}},
                      audio_choice{6, {video_module, mux_module}}));

TEST_F(SettingsValidation, ModulesGetPointersIntoTheHostsCombinedRecord) {
    auto r = vetro_test::dvd_job().record();
    r.sample_rate = 48000;
    ASSERT_EQ(vetroAllSettings(&r), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].record, &r.video);
    EXPECT_EQ(calls[1].record, &r.audio);
    EXPECT_EQ(calls[1].video_type, 4);
    EXPECT_EQ(calls[1].sample_rate, 48000);
    EXPECT_EQ(calls[2].record, &r.mux);
}

TEST_F(SettingsValidation, PartsAreCopiedAndTheSampleRateGivenAsIs) {
    auto r = with(vetro_test::dvd_job(), [](job &j) { j.audio_type = 4; }).record();
    r.video.reserved_92[8] = 0x5A;  // offset 100, a byte only the video module reads
    mpeg_all_settings before;
    std::memcpy(&before, &r, sizeof r);
    ASSERT_EQ(vetroSettings(&r.video, &r.audio, &r.mux, 44100), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].record, &r.video);
    EXPECT_NE(calls[1].record, &r.audio);
    EXPECT_NE(calls[2].record, &r.mux);
    EXPECT_EQ(std::memcmp(&seen_video, &r.video, sizeof seen_video), 0);
    EXPECT_EQ(calls[1].video_type, 4);
    EXPECT_EQ(calls[1].sample_rate, 44100);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

// PCM through the parts: the cross-check counts the sample rate given.
TEST_F(SettingsValidation, PartsCarryTheSampleRateIntoTheCrossCheck) {
    auto r = with(vetro_test::vcd_job(), [](job &j) { j.video_type = 0; j.audio_type = 4; }).record();
    r.audio.channel_flag = 1;
    EXPECT_EQ(vetroSettings(&r.video, &r.audio, &r.mux, 48000), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_STREQ(vetroGetLastErrString(),
                 "C001:Video (1150000) and audio (1536000) bitrates are too high for the User mux rate (1411200)");
}

struct refusal_case {
    const char *name;
    module_slot_id refusing;
    std::int32_t audio_type;
    std::int32_t result;
    std::vector<module_slot_id> asked;
};

std::ostream &operator<<(std::ostream &out, const refusal_case &c) { return out << c.name; }

class Refusal : public SettingsValidation, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(Refusal, FirstRefusalEndsTheCallWithItsCodeAndText) {
    const refusal_case &c = GetParam();
    behaviour[c.refusing] = {c.result, "module: 100%d of %s refused"};
    const auto r = with(vetro_test::svcd_job(), [&](job &j) { j.audio_type = c.audio_type; }).record();
    EXPECT_EQ(vetroAllSettings(&r), c.result);
    EXPECT_EQ(asked(), c.asked);
    EXPECT_STREQ(vetroGetLastErrString(), "module: 100%d of %s refused");
    expect_sequence_untouched();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, Refusal,
    ::testing::Values(refusal_case{"video_7", video_module, 2, 7, {video_module}},
                      refusal_case{"mpeg_audio", mpeg_audio_module, 1, -3, {video_module, mpeg_audio_module}},
                      refusal_case{"pcm", pcm_audio_module, 4, 0x8001B, {video_module, pcm_audio_module}},
                      refusal_case{"ac3", ac3_audio_module, 5, 99, {video_module, ac3_audio_module}},
                      refusal_case{"mux", mux_module, 2, 11, {video_module, mpeg_audio_module, mux_module}},
                      refusal_case{"module_returns_2", video_module, 2, 2, {video_module}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsValidation, AllAcceptThenTheCrossCheckDecides) {
    const auto r = vetro_test::svcd_job().record();
    EXPECT_EQ(vetroAllSettings(&r), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_STREQ(vetroGetLastErrString(),
                 "C004:Video (2424000) and audio (224000) bitrates are too high for the SVCD mux rate with "
                 "aligned sequence headers");
    EXPECT_EQ(state::active_err_printf, vetro::report::buffer_err_printf);
    EXPECT_EQ(state::err_reported_count, 1);
}

TEST_F(SettingsValidation, UnavailableCheckEntryGivesTwoWithTheModulesText) {
    module_table[video_module].check = nullptr;
    behaviour[video_module].text = "no check here";
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroAllSettings(&r), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), "no check here");
    EXPECT_TRUE(calls.empty());
}

TEST_F(SettingsValidation, NotLoadedModuleGivesTwoAndLeavesTheBuffer) {
    module_table[ac3_audio_module] = {};
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroAllSettings(&r), VETRO_RESULT_INVALID);
    EXPECT_STREQ(vetroGetLastErrString(), "sentinel");
    EXPECT_EQ(asked(), std::vector<module_slot_id>{video_module});
    expect_sequence_untouched();
}

TEST_F(SettingsValidation, RefusalWithoutTextEntryLeavesTheBuffer) {
    module_table[mux_module].error_text = nullptr;
    behaviour[mux_module].result = 4;
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroAllSettings(&r), 4);
    EXPECT_STREQ(vetroGetLastErrString(), "sentinel");
}

TEST_F(SettingsValidation, NullTextLeavesTheBufferEmpty) {
    behaviour[video_module] = {9, nullptr};
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroAllSettings(&r), 9);
    EXPECT_STREQ(vetroGetLastErrString(), "");
}

TEST_F(SettingsValidation, LongTextIsCutAt1023Characters) {
    const std::string text(1500, 'w');
    behaviour[video_module] = {9, text.c_str()};
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(vetroAllSettings(&r), 9);
    EXPECT_EQ(std::string(vetroGetLastErrString()), text.substr(0, 1023));
}

// A refusal in the middle of a host sequence keeps the host's printer and
// count; a validation that reaches the cross-check switches to the buffer.
TEST_F(SettingsValidation, RunningHostSequenceSurvivesAModuleRefusal) {
    vetro_test::host_log.clear();
    const auto svcd = with(vetro_test::svcd_job(), [](job &j) { j.mux_type = 1; }).record();
    ASSERT_EQ(vetroAllCrossCheckFirst(vetro_test::recording_resolver, &svcd), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    behaviour[video_module] = {7, "video refused"};
    EXPECT_EQ(vetroAllSettings(&svcd), 7);
    EXPECT_STREQ(vetroGetLastErrString(), "video refused");
    EXPECT_EQ(vetroAllCrossCheckNext(&svcd), VETRO_RESULT_SVCD_MUX_REQUIRED);
    EXPECT_EQ(vetro_test::host_log.messages.size(), 2u);

    behaviour[video_module] = {};
    EXPECT_EQ(vetroAllSettings(&svcd), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    EXPECT_EQ(state::active_err_printf, vetro::report::buffer_err_printf);
    EXPECT_EQ(vetro_test::host_log.messages.size(), 2u);
}

}  // namespace
