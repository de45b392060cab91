// The module loader against a recording fake platform: the paths it asks
// for, the entries it resolves, and the release policy of a failed load.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "modules/module_loader.h"
#include "modules/module_table.h"

namespace {

using namespace vetro::modules;

// What the fake platform was asked, in order, and what it answers.
struct fake_state {
    std::string own_path = "C:\\apps\\vetro\\vetro.dll";
    bool own_path_fails = false;
    bool own_path_truncated = false;
    std::set<std::string> unloadable;  // module paths whose load fails
    std::set<std::string> unexported;  // entry names that resolve to null
    std::vector<std::string> calls;
    std::map<void *, std::string> loaded;  // handle -> path
    int handles[16] = {};
    int next_handle = 0;
    int entry_target = 0;
} fake;

std::size_t fake_own_path(void *, char *buffer, std::size_t capacity) {
    fake.calls.push_back("own_path");
    if (fake.own_path_fails) return 0;
    if (fake.own_path_truncated) {
        std::memset(buffer, 'x', capacity);  // unterminated, as a cut path may be
        return capacity;
    }
    std::memcpy(buffer, fake.own_path.c_str(), fake.own_path.size() + 1);
    return fake.own_path.size();
}

void *fake_load(const char *path) {
    fake.calls.push_back(std::string("load ") + path);
    if (fake.unloadable.count(path)) return nullptr;
    void *handle = &fake.handles[fake.next_handle++];
    fake.loaded[handle] = path;
    return handle;
}

void fake_entry() {}

module_entry fake_resolve(void *handle, const char *name) {
    fake.calls.push_back("resolve " + fake.loaded[handle] + " " + name);
    return fake.unexported.count(name) ? nullptr : fake_entry;
}

void fake_free(void *handle) {
    // The slot's entries must already be null when its module goes.
    for (const module_slot &slot : module_table)
        if (slot.handle == handle && (slot.check != nullptr || slot.error_text != nullptr))
            fake.calls.push_back("free with entries set");
    fake.calls.push_back("free " + fake.loaded[handle]);
}

const platform fake_platform = {
    fake_own_path, fake_load, fake_resolve, fake_free, '\\',
    {"norvpic.dll", "norvweft.dll", "norvtone.dll", "norvraw.dll", "norvsurr.dll"},
};

const char *const dir = "C:\\apps\\vetro\\";

std::string path_of(const char *file) { return std::string(dir) + file; }

std::vector<std::string> load_and_resolve(const char *file, const char *first, const char *second) {
    return {"load " + path_of(file), "resolve " + path_of(file) + " " + first,
            "resolve " + path_of(file) + " " + second};
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const auto pic = load_and_resolve("norvpic.dll", "norvPicCheckSettings", "norvPicGetLastErrString");
const auto weft = load_and_resolve("norvweft.dll", "norvWeftGetLastErrString", "norvWeftCheckSettings");
const auto tone = load_and_resolve("norvtone.dll", "norvToneCheckSettings", "norvToneGetLastErrString");
const auto raw = load_and_resolve("norvraw.dll", "norvRawCheckSettings", "norvRawGetLastErrString");
const auto surr = load_and_resolve("norvsurr.dll", "norvSurrCheckSettings", "norvSurrGetLastErrString");

std::vector<std::string> one(const std::string &call) { return {call}; }

class ModuleLoader : public ::testing::Test {
protected:
    void SetUp() override {
        fake = fake_state{};
        std::memset(module_table, 0, sizeof module_table);
    }
    void TearDown() override { std::memset(module_table, 0, sizeof module_table); }

    void attach() { EXPECT_TRUE(on_attach_notification(fake_platform, nullptr, attach_reason::process_attach)); }

    // Which slots hold a module, as "LLLLL" / "..LLL".
    static std::string loaded_slots() {
        std::string map;
        for (const module_slot &slot : module_table) {
            map += slot.handle != nullptr ? 'L' : '.';
            if (slot.handle == nullptr) {
                EXPECT_TRUE(slot.check == nullptr && slot.error_text == nullptr);
            }
        }
        return map;
    }
};

TEST_F(ModuleLoader, LoadsAllFiveByFullPathInSlotOrder) {
    attach();
    EXPECT_EQ(fake.calls, join({one("own_path"), pic, weft, tone, raw, surr}));
    EXPECT_EQ(loaded_slots(), "LLLLL");
    for (const module_slot &slot : module_table) EXPECT_TRUE(slot.check != nullptr && slot.error_text != nullptr);
}

struct policy_case {
    const char *name;
    std::set<std::string> unloadable;
    std::vector<std::string> calls;
    const char *slots;
};

std::ostream &operator<<(std::ostream &out, const policy_case &c) { return out << c.name; }

class ReleasePolicy : public ModuleLoader, public ::testing::WithParamInterface<policy_case> {};

TEST_P(ReleasePolicy, AFailedLoadReleasesEverythingBeforeIt) {
    fake.unloadable = GetParam().unloadable;
    attach();
    EXPECT_EQ(fake.calls, GetParam().calls);
    EXPECT_EQ(loaded_slots(), GetParam().slots);
}

INSTANTIATE_TEST_SUITE_P(
    MissingModules, ReleasePolicy,
    ::testing::Values(
        policy_case{"video", {path_of("norvpic.dll")},
                    join({one("own_path"), one("load " + path_of("norvpic.dll")), weft, tone, raw, surr}),
                    ".LLLL"},
        policy_case{"mux", {path_of("norvweft.dll")},
                    join({one("own_path"), pic, one("load " + path_of("norvweft.dll")),
                          one("free " + path_of("norvpic.dll")), tone, raw, surr}),
                    "..LLL"},
        policy_case{"mpeg_audio", {path_of("norvtone.dll")},
                    join({one("own_path"), pic, weft, one("load " + path_of("norvtone.dll")),
                          one("free " + path_of("norvpic.dll")), one("free " + path_of("norvweft.dll")), raw, surr}),
                    "...LL"},
        policy_case{"pcm", {path_of("norvraw.dll")},
                    join({one("own_path"), pic, weft, tone, one("load " + path_of("norvraw.dll")),
                          one("free " + path_of("norvpic.dll")), one("free " + path_of("norvweft.dll")),
                          one("free " + path_of("norvtone.dll")), surr}),
                    "....L"},
        policy_case{"video_and_mpeg_audio", {path_of("norvpic.dll"), path_of("norvtone.dll")},
                    join({one("own_path"), one("load " + path_of("norvpic.dll")), weft,
                          one("load " + path_of("norvtone.dll")), one("free " + path_of("norvweft.dll")), raw, surr}),
                    "...LL"},
        policy_case{"ac3", {path_of("norvsurr.dll")},
                    join({one("own_path"), pic, weft, tone, raw, one("load " + path_of("norvsurr.dll")),
                          one("free " + path_of("norvpic.dll")), one("free " + path_of("norvweft.dll")),
                          one("free " + path_of("norvtone.dll")), one("free " + path_of("norvraw.dll"))}),
                    "....."},
        policy_case{"all",
                    {path_of("norvpic.dll"), path_of("norvweft.dll"), path_of("norvtone.dll"),
                     path_of("norvraw.dll"), path_of("norvsurr.dll")},
                    {"own_path", "load " + path_of("norvpic.dll"), "load " + path_of("norvweft.dll"),
                     "load " + path_of("norvtone.dll"), "load " + path_of("norvraw.dll"),
                     "load " + path_of("norvsurr.dll")},
                    "....."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ModuleLoader, AMissingEntryIsNoError) {
    fake.unexported = {"norvPicGetLastErrString", "norvWeftCheckSettings"};
    attach();
    EXPECT_EQ(loaded_slots(), "LLLLL");
    EXPECT_NE(module_table[video_module].check, nullptr);
    EXPECT_EQ(module_table[video_module].error_text, nullptr);
    EXPECT_EQ(module_table[mux_module].check, nullptr);
    EXPECT_NE(module_table[mux_module].error_text, nullptr);
}

TEST_F(ModuleLoader, MissingAudioEntriesStayNull) {
    fake.unexported = {"norvToneGetLastErrString", "norvRawCheckSettings", "norvSurrCheckSettings",
                       "norvSurrGetLastErrString"};
    attach();
    EXPECT_EQ(loaded_slots(), "LLLLL");
    EXPECT_NE(module_table[mpeg_audio_module].check, nullptr);
    EXPECT_EQ(module_table[mpeg_audio_module].error_text, nullptr);
    EXPECT_EQ(module_table[pcm_audio_module].check, nullptr);
    EXPECT_NE(module_table[pcm_audio_module].error_text, nullptr);
    EXPECT_EQ(module_table[ac3_audio_module].check, nullptr);
    EXPECT_EQ(module_table[ac3_audio_module].error_text, nullptr);
}

// A slot that already holds a module is neither loaded again nor resolved.
TEST_F(ModuleLoader, ASlotAlreadyLoadedIsLeftAsItIs) {
    int preloaded = 0;
    module_table[mpeg_audio_module].handle = &preloaded;
    attach();
    EXPECT_EQ(fake.calls, join({one("own_path"), pic, weft, raw, surr}));
    EXPECT_EQ(module_table[mpeg_audio_module].handle, &preloaded);
    EXPECT_EQ(module_table[mpeg_audio_module].check, nullptr);
    EXPECT_EQ(module_table[mpeg_audio_module].error_text, nullptr);
}

TEST_F(ModuleLoader, OnlyABackslashSeparatesTheDirectory) {
    fake.own_path = "C:/apps/vetro.dll";
    attach();
    EXPECT_EQ(fake.calls[1], "load norvpic.dll");
}

TEST_F(ModuleLoader, NoOwnPathLoadsNothing) {
    fake.own_path_fails = true;
    attach();
    EXPECT_EQ(fake.calls, one("own_path"));
    EXPECT_EQ(loaded_slots(), ".....");
}

TEST_F(ModuleLoader, TruncatedOwnPathLoadsNothing) {
    fake.own_path_truncated = true;
    attach();
    EXPECT_EQ(fake.calls, one("own_path"));
    EXPECT_EQ(loaded_slots(), ".....");
}

// A 248-character directory leaves room for the 11-character module names
// and the terminator, not for the 12-character ones: those are failed loads.
TEST_F(ModuleLoader, APathThatWouldNotFitIsAFailedLoad) {
    const std::string long_dir = "C:\\" + std::string(244, 'd') + "\\";
    ASSERT_EQ(long_dir.size(), 248u);
    fake.own_path = long_dir + "vetro.dll";
    attach();
    const std::string pic_path = long_dir + "norvpic.dll", raw_path = long_dir + "norvraw.dll";
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"own_path", "load " + pic_path,
                                                    "resolve " + pic_path + " norvPicCheckSettings",
                                                    "resolve " + pic_path + " norvPicGetLastErrString",
                                                    "free " + pic_path, "load " + raw_path,
                                                    "resolve " + raw_path + " norvRawCheckSettings",
                                                    "resolve " + raw_path + " norvRawGetLastErrString",
                                                    "free " + raw_path}));
    EXPECT_EQ(loaded_slots(), ".....");
}

TEST_F(ModuleLoader, DetachFreesInSlotOrderWithEntriesNulledFirst) {
    attach();
    fake.calls.clear();
    EXPECT_TRUE(on_attach_notification(fake_platform, nullptr, attach_reason::process_detach));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"free " + path_of("norvpic.dll"), "free " + path_of("norvweft.dll"),
                                                    "free " + path_of("norvtone.dll"), "free " + path_of("norvraw.dll"),
                                                    "free " + path_of("norvsurr.dll")}));
    EXPECT_EQ(loaded_slots(), ".....");
}

TEST_F(ModuleLoader, ThreadNotificationsChangeNothing) {
    attach();
    module_slot before[5];
    std::memcpy(before, module_table, sizeof before);
    fake.calls.clear();
    EXPECT_TRUE(on_attach_notification(fake_platform, nullptr, attach_reason::thread_attach));
    EXPECT_TRUE(on_attach_notification(fake_platform, nullptr, attach_reason::thread_detach));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(std::memcmp(before, module_table, sizeof before), 0);
}

}  // namespace
