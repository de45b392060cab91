// The built library with fixture encoder modules beside it, each case loaded
// fresh from its own directory: what the attach loads and the detach
// releases, and full validation through the real entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixture_module/fixture_api.h"
#include "fixture_module/fixture_log.h"
#include "support/test_directories.h"
#include "support/jobs.h"
#include "support/recording_printer.h"
#include "support/type_rules.h"
#include "vetro.h"

namespace {

namespace fs = std::filesystem;
using vetro_test::job;
using vetro_test::with;

using settings_fn = std::int32_t (*)(const mpeg_v_settings *, const mpeg_a_settings *, const mpeg_m_settings *,
                                     std::int32_t);
using all_settings_fn = std::int32_t (*)(const mpeg_all_settings *);
using get_last_err_fn = const char *(*)();
using first_fn = std::int32_t (*)(printer_resolver, const mpeg_all_settings *);
using next_fn = std::int32_t (*)(const mpeg_all_settings *);

using vetro_test::module_bases;

using fixture_log::heard;
using fixture_log::heard_calls;
using fixture_log::observe;

std::vector<std::string> checks_heard() {
    std::vector<std::string> modules;
    for (const heard &h : heard_calls)
        if (h.entry == fixture_check_entry) modules.push_back(h.module);
    return modules;
}

// A directory holding a copy of the library and the chosen fixture modules.
class bridge_directory {
public:
    bridge_directory() : directory_("bridge") {}
    explicit bridge_directory(const fs::path &sub) : directory_("bridge"), sub_(sub) {
        fs::create_directories(directory_.path() / sub_);
    }

    void add(const char *module, const char *variant = "full") {
        vetro_test::copy_module(module, vetro_test::fixture_modules(variant), path());
    }
    // A file that is there but is no library.
    void add_garbage(const char *module) {
        std::ofstream(path() / vetro_test::module_file_name(module), std::ios::binary) << std::string(4096, '\x5A');
    }
    void add_all() {
        for (const char *m : module_bases) add(m);
    }
    fs::path module_path(const char *module) const { return path() / vetro_test::module_file_name(module); }
    fs::path library_path() { return vetro_test::copy_built_library(path()); }
    fs::path path() const { return directory_.path() / sub_; }

private:
    vetro_test::scoped_directory directory_;
    fs::path sub_;
};

class ModuleBridge : public ::testing::Test {
protected:
    void SetUp() override {
        heard_calls.clear();
        vetro_test::host_log.clear();
    }

    // Loads the library, which loads the modules beside it.
    void load() {
        library_ = std::make_unique<vetro_test::host_library>(dir_.library_path());
        ASSERT_TRUE(library_->loaded()) << library_->error();
        settings = library_->get<settings_fn>(1, "vetroSettings");
        all_settings = library_->get<all_settings_fn>(2, "vetroAllSettings");
        get_last_err = library_->get<get_last_err_fn>(3, "vetroGetLastErrString");
        all_cross_check = library_->get<all_settings_fn>(5, "vetroAllCrossCheck");
        first = library_->get<first_fn>(6, "vetroAllCrossCheckFirst");
        next = library_->get<next_fn>(7, "vetroAllCrossCheckNext");
        ASSERT_TRUE(settings && all_settings && get_last_err && all_cross_check && first && next);
    }

    // Scripts a loaded module through the library's own instance of it.
    void configure(const char *module, std::int32_t result, const char *text = "fixture refused") {
        vetro_test::host_library same(dir_.module_path(module));
        ASSERT_TRUE(same.loaded()) << module;
        auto configure_fn = reinterpret_cast<fixture_configure_fn>(same.entry_by_name("fixture_configure"));
        ASSERT_NE(configure_fn, nullptr);
        configure_fn(result, text, observe);
    }
    void configure_all() {
        for (const char *m : module_bases) configure(m, 0);
    }

    void TearDown() override { library_.reset(); }

    bridge_directory dir_;  // outlives the library loaded from it
    std::unique_ptr<vetro_test::host_library> library_;
    settings_fn settings = nullptr;
    all_settings_fn all_settings = nullptr;
    get_last_err_fn get_last_err = nullptr;
    all_settings_fn all_cross_check = nullptr;
    first_fn first = nullptr;
    next_fn next = nullptr;
};

TEST_F(ModuleBridge, AttachLoadsAllFiveAndDetachReleasesThem) {
    dir_.add_all();
    load();
    for (const char *m : module_bases) EXPECT_TRUE(vetro_test::is_loaded(dir_.module_path(m))) << m;
    library_.reset();
    for (const char *m : module_bases) EXPECT_FALSE(vetro_test::is_loaded(dir_.module_path(m))) << m;
}

TEST_F(ModuleBridge, MissingMultiplexerReleasesTheVideoModule) {
    for (const char *m : {"norvpic", "norvtone", "norvraw", "norvsurr"}) dir_.add(m);
    load();
    EXPECT_FALSE(vetro_test::is_loaded(dir_.module_path("norvpic")));
    for (const char *m : {"norvtone", "norvraw", "norvsurr"}) EXPECT_TRUE(vetro_test::is_loaded(dir_.module_path(m))) << m;

    // With the video slot empty, validation refuses before asking anyone.
    const auto r = vetro_test::dvd_job().record();
    ASSERT_EQ(all_cross_check(nullptr), VETRO_RESULT_INVALID);
    EXPECT_EQ(all_settings(&r), VETRO_RESULT_INVALID);
    EXPECT_STREQ(get_last_err(), "C006:Invalid mpeg_all_settings parameter");
}

TEST_F(ModuleBridge, MissingAc3ModuleLeavesNothingLoaded) {
    for (const char *m : {"norvpic", "norvweft", "norvtone", "norvraw"}) dir_.add(m);
    load();
    for (const char *m : {"norvpic", "norvweft", "norvtone", "norvraw"})
        EXPECT_FALSE(vetro_test::is_loaded(dir_.module_path(m))) << m;
    const auto r = with(vetro_test::dvd_job(), [](job &j) { j.audio_type = 5; }).record();
    EXPECT_EQ(settings(&r.video, &r.audio, &r.mux, 48000), VETRO_RESULT_INVALID);
    EXPECT_STREQ(get_last_err(), "");
}

TEST_F(ModuleBridge, AModuleFileThatIsNoLibraryIsAFailedLoad) {
    for (const char *m : {"norvpic", "norvtone", "norvraw", "norvsurr"}) dir_.add(m);
    dir_.add_garbage("norvweft");
    load();
    EXPECT_FALSE(vetro_test::is_loaded(dir_.module_path("norvpic")));
    for (const char *m : {"norvtone", "norvraw", "norvsurr"}) EXPECT_TRUE(vetro_test::is_loaded(dir_.module_path(m))) << m;
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(all_settings(&r), VETRO_RESULT_INVALID);
}

TEST_F(ModuleBridge, NoModulesStillLoadsTheLibrary) {
    load();
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(all_settings(&r), VETRO_RESULT_INVALID);
    EXPECT_EQ(all_cross_check(&r), 0);
}

TEST_F(ModuleBridge, AsksVideoAudioMultiplexerWithTheirParts) {
    dir_.add_all();
    load();
    configure_all();
    auto r = with(vetro_test::dvd_job(), [](job &j) { j.audio_type = 4; j.user_mux_rate = 21498; }).record();
    r.video.reserved_92[8] = 0x5A;  // offset 100 of the video record
    r.audio.channel_flag = 1;
    mpeg_all_settings before;
    std::memcpy(&before, &r, sizeof r);
    EXPECT_EQ(settings(&r.video, &r.audio, &r.mux, 48000), VETRO_RESULT_BITRATE_TOO_HIGH);
    EXPECT_EQ(checks_heard(), (std::vector<std::string>{"norvPic", "norvRaw", "norvWeft"}));
    ASSERT_EQ(heard_calls.size(), 3u);
    EXPECT_EQ(heard_calls[0].bytes, std::vector<unsigned char>(reinterpret_cast<const unsigned char *>(&r.video),
                                                               reinterpret_cast<const unsigned char *>(&r.video) + 877));
    EXPECT_EQ(heard_calls[1].video_type, 4);
    EXPECT_EQ(heard_calls[1].sample_rate, 48000);
    EXPECT_EQ(heard_calls[2].bytes.size(), 108u);
    for (const heard &h : heard_calls) {
        EXPECT_NE(h.record, static_cast<const void *>(&r.video));
        EXPECT_NE(h.record, static_cast<const void *>(&r.audio));
        EXPECT_NE(h.record, static_cast<const void *>(&r.mux));
    }
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
    // 1536000 bit/s of PCM, counted from the sample rate given, do not fit.
    EXPECT_STREQ(get_last_err(),
                 "C001:Video (8000000) and audio (1536000) bitrates are too high for the User mux rate (8599200)");
}

struct audio_module_case {
    std::int32_t audio_type;
    std::vector<std::string> asked;
};

class AudioModule : public ModuleBridge, public ::testing::WithParamInterface<audio_module_case> {};

TEST_P(AudioModule, AudioTypeChoosesTheModule) {
    dir_.add_all();
    load();
    configure_all();
    const auto r = with(vetro_test::dvd_job(), [](job &j) { j.audio_type = GetParam().audio_type; }).record();
    EXPECT_EQ(all_settings(&r), 0);
    EXPECT_EQ(checks_heard(), GetParam().asked);
    if (checks_heard().size() == 3) {
        EXPECT_EQ(heard_calls[1].record, static_cast<const void *>(&r.audio));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, AudioModule,
                         ::testing::Values(audio_module_case{2, {"norvPic", "norvTone", "norvWeft"}},
                                           audio_module_case{4, {"norvPic", "norvRaw", "norvWeft"}},
                                           audio_module_case{5, {"norvPic", "norvSurr", "norvWeft"}},
                                           audio_module_case{3, {"norvPic", "norvWeft"}},
                                           audio_module_case{0, {"norvPic", "norvWeft"}},
                                           audio_module_case{6, {"norvPic", "norvWeft"}}));

struct rejection_case {
    const char *module;
    std::int32_t audio_type;
    std::int32_t result;
};

class Rejection : public ModuleBridge, public ::testing::WithParamInterface<rejection_case> {};

TEST_P(Rejection, ModulesCodeAndTextComeBack) {
    dir_.add_all();
    load();
    configure_all();
    const std::string text = std::string(GetParam().module) + " says 50%d too much";
    configure(GetParam().module, GetParam().result, text.c_str());
    const auto r = with(vetro_test::dvd_job(), [](job &j) { j.audio_type = GetParam().audio_type; }).record();
    EXPECT_EQ(all_settings(&r), GetParam().result);
    EXPECT_EQ(get_last_err(), text);
    ASSERT_FALSE(heard_calls.empty());
    EXPECT_EQ(heard_calls.back().entry, fixture_error_text_entry);
}

INSTANTIATE_TEST_SUITE_P(Modules, Rejection,
                         ::testing::Values(rejection_case{"norvpic", 2, 7}, rejection_case{"norvtone", 1, -1},
                                           rejection_case{"norvraw", 4, 0x10008},
                                           rejection_case{"norvsurr", 5, 123456},
                                           rejection_case{"norvweft", 2, 2}));

TEST_F(ModuleBridge, CheckWithoutTextEntryLeavesTheBuffer) {
    dir_.add("norvpic", "check_only");
    for (const char *m : {"norvweft", "norvtone", "norvraw", "norvsurr"}) dir_.add(m);
    load();
    configure("norvpic", 7);
    const auto r = vetro_test::dvd_job().record();
    ASSERT_EQ(all_cross_check(nullptr), VETRO_RESULT_INVALID);
    EXPECT_EQ(all_settings(&r), 7);
    EXPECT_STREQ(get_last_err(), "C006:Invalid mpeg_all_settings parameter");
}

TEST_F(ModuleBridge, UnavailableCheckEntryGivesTwoWithTheText) {
    dir_.add("norvpic", "text_only");
    for (const char *m : {"norvweft", "norvtone", "norvraw", "norvsurr"}) dir_.add(m);
    load();
    configure("norvpic", 0, "video encoder not licensed");
    const auto r = vetro_test::dvd_job().record();
    EXPECT_EQ(all_settings(&r), VETRO_RESULT_INVALID);
    EXPECT_STREQ(get_last_err(), "video encoder not licensed");
}

TEST_F(ModuleBridge, UnavailableCheckEntryWithoutTextLeavesTheBuffer) {
    dir_.add("norvpic", "bare");
    for (const char *m : {"norvweft", "norvtone", "norvraw", "norvsurr"}) dir_.add(m);
    load();
    EXPECT_TRUE(vetro_test::is_loaded(dir_.module_path("norvpic")));
    const auto r = vetro_test::dvd_job().record();
    ASSERT_EQ(all_cross_check(nullptr), VETRO_RESULT_INVALID);
    EXPECT_EQ(all_settings(&r), VETRO_RESULT_INVALID);
    EXPECT_STREQ(get_last_err(), "C006:Invalid mpeg_all_settings parameter");
}

TEST_F(ModuleBridge, RefusalInAHostSequenceKeepsTheHostPrinter) {
    dir_.add_all();
    load();
    configure_all();
    const auto svcd = with(vetro_test::svcd_job(), [](job &j) { j.mux_type = 1; }).record();
    ASSERT_EQ(first(vetro_test::recording_resolver, &svcd), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    configure("norvweft", 5, "multiplexer refused");
    EXPECT_EQ(all_settings(&svcd), 5);
    EXPECT_STREQ(get_last_err(), "multiplexer refused");
    EXPECT_EQ(next(&svcd), VETRO_RESULT_SVCD_MUX_REQUIRED);
    EXPECT_EQ(vetro_test::host_log.messages.size(), 2u);

    configure("norvweft", 0);
    EXPECT_EQ(all_settings(&svcd), VETRO_RESULT_MPEG2_MUX_REQUIRED);
    EXPECT_STREQ(get_last_err(), "C000:Invalid multiplex type for MPEG2 video, must be MPEG2");
    EXPECT_EQ(vetro_test::host_log.messages.size(), 2u);
}

// Full validation with every module accepting goes on as the cross-check
// does: the type rules in full, through both validation entries.
TEST_F(ModuleBridge, FullValidationKeepsEveryTypeRule) {
    dir_.add_all();
    load();
    configure_all();
    for (const vetro_test::type_rule_row &row : vetro_test::type_rule_table) {
        for (int i = 0; i < vetro_test::mux_code_count; ++i) {
            const std::int32_t mux_type = vetro_test::first_mux_code + i;
            SCOPED_TRACE("video_type " + std::to_string(row.video_type) + ", mux_type " + std::to_string(mux_type));
            const std::string expected = row.failures[i];
            const std::string first = vetro_test::first_tag(expected);
            const std::int32_t first_code = first.empty() ? 0 : vetro_test::code_of_tag(first);
            const mpeg_all_settings r = vetro_test::type_rule_record(row.video_type, mux_type);

            EXPECT_EQ(settings(&r.video, &r.audio, &r.mux, 44100), first_code);
            EXPECT_EQ(vetro_test::tag_of(get_last_err()), first);

            ASSERT_EQ(all_settings(&r), first_code);
            std::string walked = first;
            for (int step = 0; step < 8 && next(&r) != 0; ++step)
                vetro_test::append_tag(walked, vetro_test::tag_of(get_last_err()));
            EXPECT_EQ(walked, expected);
        }
    }
}

// Leaves a pattern in the stack below the caller's frame, where the next
// call's locals will lie.
[[gnu::noinline]] void dirty_the_stack() {
    volatile unsigned char junk[64 * 1024];
    for (auto &byte : junk) byte = 0xA5;
}

std::vector<unsigned char> past_the_multiplexer_part() {
    for (const heard &h : heard_calls)
        if (h.module == "norvWeft" && h.entry == fixture_check_entry) return h.past;
    return {};
}

// A module may read the whole combined record it is given a part of: the
// copy vetroSettings assembles holds zeros in its reserved bytes, whatever
// was on the stack; vetroAllSettings hands on the host's own bytes.
TEST_F(ModuleBridge, ModulesReadDefinedBytesPastTheirPart) {
    dir_.add_all();
    load();
    configure_all();
    auto r = vetro_test::dvd_job().record();
    std::memset(r.reserved_1021, 0xEE, sizeof r.reserved_1021);
    r.sample_rate = 48000;

    dirty_the_stack();
    EXPECT_EQ(settings(&r.video, &r.audio, &r.mux, 0x0A0B0C0D), 0);
    EXPECT_EQ(past_the_multiplexer_part(),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));

    heard_calls.clear();
    EXPECT_EQ(all_settings(&r), 0);
    EXPECT_EQ(past_the_multiplexer_part(), (std::vector<unsigned char>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                                                       0xEE, 0x80, 0xBB, 0x00, 0x00}));
}

}  // namespace

namespace {

// The folder's path as the library sees its own (with its drive letter
// under Wine), to the last separator.
std::size_t seen_directory_length(const vetro_test::host_library &library) {
    const std::string seen = library.own_path();
    const std::size_t separator = seen.find_last_of("\\/");
    return separator == std::string::npos ? 0 : separator + 1;
}

std::size_t longest_module_name() {
    std::size_t longest = 0;
    for (const char *m : module_bases) longest = std::max(longest, vetro_test::module_file_name(m).size());
    return longest;
}

// A folder whose longest module path, as the library composes it, has
// `length` characters: 259 fits the 260-character buffer with its
// terminator, 260 does not.
class ModulePathLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ModulePathLength, FitsUpTo259Characters) {
    vetro_test::scoped_directory base("pathlength");
    fs::create_directory(base.path() / "p");
    std::size_t one_character_folder;
    {
        vetro_test::host_library probe(vetro_test::copy_built_library(base.path() / "p"));
        one_character_folder = seen_directory_length(probe);
    }
    ASSERT_GT(one_character_folder, 0u);
    const std::size_t name = GetParam() - longest_module_name() - (one_character_folder - 1);
    ASSERT_GT(name, 0u);
    ASSERT_LE(name, 255u);
    const fs::path folder = base.path() / std::string(name, 'd');
    fs::create_directory(folder);
    vetro_test::copy_modules(vetro_test::fixture_modules(), folder);
    heard_calls.clear();
    {
        vetro_test::host_library library(vetro_test::copy_built_library(folder));
        ASSERT_TRUE(library.loaded()) << library.error();
        ASSERT_EQ(seen_directory_length(library) + longest_module_name(), GetParam());
        const bool fits = GetParam() <= 259;
        for (const char *m : module_bases) {
            EXPECT_EQ(vetro_test::is_loaded(folder / vetro_test::module_file_name(m)), fits) << m;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Longest, ModulePathLength, ::testing::Values(std::size_t{259}, std::size_t{260}));

}  // namespace
