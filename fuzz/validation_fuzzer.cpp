// Fuzzes full validation through the real library, loaded from a folder of
// its own with the fixture encoder modules beside it, each scripted from the
// input (its result, and a text that may be empty, NULL or over-long), and
// compares with the reference model: the order of the module calls, what
// each receives, the result, the message buffer, and the host printer of a
// sequence running around the validations.
// Input: the first 1033 bytes are the combined record (zero-padded); then
// calls, at most 16: a byte for the call and, for a validation, one byte
// for each module (video, multiplexer, MPEG audio, PCM, AC-3).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fixture_module/fixture_api.h"
#include "fixture_module/fixture_log.h"
#include "harness.h"
#include "host_library.h"
#include "reference_model.h"
#include "support/module_copies.h"
#include "vetro.h"

namespace {

namespace fs = std::filesystem;
using harness::require;

using vetro_test::module_bases;
// Indexed by slot, and in step with module_bases, the configure array and the behaviour bytes of
// the input: index i must mean the same module in all of them, or validate would script one module
// and expect the call from another.
const char *const module_prefixes[] = {"norvPic", "norvWeft", "norvTone", "norvRaw", "norvSurr"};
enum slot { video_slot, mux_slot, tone_slot, raw_slot, surr_slot };

using heard_call = fixture_log::heard;
using fixture_log::observe;
// validate empties this log before each validation and reads it back afterwards as the order of
// module calls.
std::vector<heard_call> &heard = fixture_log::heard_calls;

// The library and its modules, copied once into a folder of their own.
struct loaded_library {
    fs::path directory;
    std::unique_ptr<vetro_host::host_library> library;
    // Second handles on the modules the library loads itself, held only to reach
    // fixture_configure.
    std::unique_ptr<vetro_host::host_library> modules[5];
    fixture_configure_fn configure[5] = {};
    vetro_settings_fn settings = nullptr;
    vetro_all_settings_fn all_settings = nullptr;
    vetro_get_last_err_string_fn last_err = nullptr;
    vetro_all_cross_check_fn all_cross_check = nullptr;
    vetro_all_cross_check_first_fn first = nullptr;
    vetro_all_cross_check_next_fn next = nullptr;

    // The modules must lie in the folder before the library is loaded, because it looks for them
    // beside itself while it is being attached. Mixing the object's address with a hash of the
    // program's folder makes it unlikely that two running fuzzers share a folder.
    loaded_library() {
        const fs::path here = vetro_host::program_directory();
        directory = fs::temp_directory_path() / ("vetro-validation-fuzz-" + std::to_string(
                                                     reinterpret_cast<std::uintptr_t>(this) ^ fs::hash_value(here)));
        // Clears what an earlier run may have left under the same name; the error code keeps a
        // failed removal from throwing.
        std::error_code ec;
        fs::remove_all(directory, ec);
        fs::create_directories(directory);
        vetro_test::copy_modules(vetro_test::fixture_modules(), directory);
        library = std::make_unique<vetro_host::host_library>(vetro_test::copy_built_library(directory));
        require(library->loaded(), "loading the library", library->error());
        settings = library->get<vetro_settings_fn>(VETRO_ORDINAL_SETTINGS, "vetroSettings");
        all_settings = library->get<vetro_all_settings_fn>(VETRO_ORDINAL_ALL_SETTINGS, "vetroAllSettings");
        last_err = library->get<vetro_get_last_err_string_fn>(VETRO_ORDINAL_GET_LAST_ERR_STRING, "vetroGetLastErrString");
        all_cross_check = library->get<vetro_all_cross_check_fn>(VETRO_ORDINAL_ALL_CROSS_CHECK, "vetroAllCrossCheck");
        first = library->get<vetro_all_cross_check_first_fn>(VETRO_ORDINAL_ALL_CROSS_CHECK_FIRST, "vetroAllCrossCheckFirst");
        next = library->get<vetro_all_cross_check_next_fn>(VETRO_ORDINAL_ALL_CROSS_CHECK_NEXT, "vetroAllCrossCheckNext");
        require(settings && all_settings && last_err && all_cross_check && first && next, "binding the exports");
        for (int i = 0; i < 5; ++i) {
            // The same file, so the same module the library loaded.
            modules[i] = std::make_unique<vetro_host::host_library>(directory / vetro_host::module_file_name(module_bases[i]));
            configure[i] = reinterpret_cast<fixture_configure_fn>(modules[i]->entry_by_name("fixture_configure"));
            require(configure[i] != nullptr, "a fixture module without fixture_configure");
        }
    }
    // Everything is unloaded before the folder goes, since Windows does not delete a DLL that is
    // still loaded. A folder that cannot be removed is left behind, as a destructor must not
    // throw.
    ~loaded_library() {
        for (auto &m : modules) m.reset();
        library.reset();
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
};

// Built on the first call and kept until the process exits, so copying and loading happen once and
// not for each input. The library's process-wide state therefore carries over from one input to
// the next.
loaded_library &lib() {
    static loaded_library loaded;
    return loaded;
}

// A module's part in one validation, from one input byte.
struct behaviour {
    std::int32_t result;
    const char *text;
};

// Longer than the 1023 characters the message buffer can hold, so the cut is exercised.
const std::string long_text(1500, 'L');

// Bit 0 refuses, bits 1 to 3 pick the code and bits 4 and 5 the text. For example 0x35 refuses
// with codes[2], VETRO_RESULT_BITRATE_TOO_HIGH, and the over-long text. A zero byte accepts.
behaviour behaviour_of(unsigned char byte) {
    if ((byte & 1) == 0) return {0, "accepted, yet asked for its text"};
    // No entry is 0, so an odd byte always refuses. Some equal the library's own codes, which must
    // be passed on like any other.
    static const std::int32_t codes[] = {2, 7, VETRO_RESULT_BITRATE_TOO_HIGH, -1, 0x50102, 123456, 1, INT32_MIN};
    // The conversions in the first text show whether it is copied as it stands or wrongly used as
    // a format. The last entry is never read, because choice 3 takes long_text.
    static const char *const texts[] = {"module: 100%d of %s refused", "", nullptr, nullptr};
    const unsigned choice = (byte >> 4) & 3;
    return {codes[(byte >> 1) & 7], choice == 3 ? long_text.c_str() : texts[choice]};
}

// Copies the bytes because fields of the packed record lie at unaligned offsets such as 877 and
// 1029.
std::int32_t i32_at(const unsigned char *r, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, r + at, sizeof v);
    return v;
}

class script {
public:
    // The model is new for each input while the library still holds the sequence and printer of
    // the previous one. Cross-checking a zero record starts a fresh sequence through the message
    // buffer, which brings both to the same state.
    explicit script(unsigned char *record) : record_(record) {
        static const unsigned char passing[reference::record_size] = {};
        check(lib().all_cross_check(reinterpret_cast<const mpeg_all_settings *>(passing)),
              model_.all_cross_check(passing), "vetroAllCrossCheck on a zero record");
    }

    // Runs the calls the input holds; returns the bytes used.
    std::size_t step(const unsigned char *ops, std::size_t available) {
        const unsigned op = ops[0];
        const auto *settings = reinterpret_cast<const mpeg_all_settings *>(record_);
        switch (op % 4) {
            case 0:
            case 1: {
                behaviour b[5];
                // Modules whose byte lies past the end of the input accept.
                for (std::size_t i = 0; i < 5; ++i) b[i] = behaviour_of(1 + i < available ? ops[1 + i] : 0);
                // The upper six bits shift the sample rate by 0 to 63000 Hz, which matters only
                // for vetroSettings. An op of 29 gives 29 % 4 = 1, the call by parts, and a shift
                // of 7 * 1000.
                validate(op % 4 == 1, static_cast<std::int32_t>(op >> 2) * 1000, b);
                return 6;
            }
            case 2:
                check(lib().first(harness::host_resolver, settings), model_.first(true, record_), "First, host printer");
                return 1;
            default:
                check(lib().next(settings), model_.next(record_), "Next");
                return 1;
        }
    }

private:
    void check(std::int32_t result, const reference::library::answer &expected, const char *call) {
        harness::check(result, expected, lib().last_err(), model_, call);
    }

    // One validation, through the combined record or its parts.
    void validate(bool parts, std::int32_t sample_rate_shift, const behaviour (&b)[5]) {
        // All five are scripted, even those that should not be asked, so no behaviour lingers from
        // the previous validation.
        for (int i = 0; i < 5; ++i) lib().configure[i](b[i].result, b[i].text, observe);
        heard.clear();

        unsigned char assembled[reference::record_size] = {};
        // The three parts fill 877 + 36 + 108 = 1021 bytes. The reserved eight after them stay
        // zero, as vetroSettings is never given them.
        std::memcpy(assembled, record_, 1021);
        // Added as unsigned so that a sample rate near the limit wraps instead of overflowing.
        const std::int32_t sample_rate = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(i32_at(record_, 1029)) + static_cast<std::uint32_t>(sample_rate_shift));
        std::memcpy(assembled + 1029, &sample_rate, sizeof sample_rate);
        const unsigned char *seen = parts ? assembled : record_;

        const auto *settings = reinterpret_cast<const mpeg_all_settings *>(record_);
        const std::int32_t result = parts ? lib().settings(&settings->video, &settings->audio, &settings->mux, sample_rate)
                                          : lib().all_settings(settings);

        // Expected: video, the audio module audio_type names, multiplexer;
        // the first refusal ends it with the module's text.
        std::vector<int> asked = {video_slot};
        // Offset 881 is audio_type, 4 bytes into the audio part at 877. Layer III, code 3, falls
        // to the default and asks no audio module.
        switch (i32_at(seen, 881)) {
            case 1: case 2: asked.push_back(tone_slot); break;
            case 4: asked.push_back(raw_slot); break;
            case 5: asked.push_back(surr_slot); break;
            default: break;
        }
        asked.push_back(mux_slot);
        std::size_t at = 0;
        reference::library::answer expected{0, {}};
        bool refused = false;
        for (const int slot : asked) {
            require(at < heard.size() && heard[at].module == module_prefixes[slot] &&
                        heard[at].entry == fixture_check_entry,
                    "module order", "expected the check of " + std::string(module_prefixes[slot]));
            check_arguments(heard[at], slot, seen, parts, sample_rate);
            ++at;
            if (b[slot].result != 0) {
                require(at < heard.size() && heard[at].module == module_prefixes[slot] &&
                            heard[at].entry == fixture_error_text_entry,
                        "a refusal asks for the module's text");
                ++at;
                // The refusal changes only the model's message, so a running failure sequence must
                // go on undisturbed in later steps.
                model_.module_refused(b[slot].text, true);
                expected.result = b[slot].result;
                refused = true;
                break;
            }
        }
        // Catches a module asked after a refusal, and an accepting module asked for its text.
        require(at == heard.size(), "no module call beyond those expected");
        if (!refused) expected = model_.after_modules_accept(seen);
        check(result, expected, parts ? "vetroSettings" : "vetroAllSettings");
    }

    void check_arguments(const heard_call &call, int slot, const unsigned char *seen, bool parts,
                         std::int32_t sample_rate) const {
        const std::size_t offset = slot == video_slot ? 0 : slot == mux_slot ? 913 : 877;
        const std::size_t size = slot == video_slot ? 877 : slot == mux_slot ? 108 : 36;
        const auto *own = static_cast<const void *>(record_ + offset);
        if (parts) {
            // The part must lie wholly before or wholly after the host's 1033 bytes; even a
            // partial overlap fails.
            const auto *p = static_cast<const unsigned char *>(call.record);
            require(p + size <= record_ || p >= record_ + reference::record_size,
                    "the modules of vetroSettings get a copy, never the host's record");
        } else {
            require(call.record == own, "the modules of vetroAllSettings get the host's record");
        }
        require(call.bytes.size() == size && std::memcmp(call.bytes.data(), seen + offset, size) == 0,
                "a module sees its part byte for byte");
        // Only the audio modules are checked for the two extra arguments.
        if (slot != video_slot && slot != mux_slot) {
            require(call.video_type == i32_at(seen, 0), "the audio module gets the video type");
            require(call.sample_rate == (parts ? sample_rate : i32_at(seen, 1029)), "the audio module gets the sample rate");
        }
    }

    // Not owned; the caller's record must outlive the script.
    unsigned char *record_;
    reference::library model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    unsigned char record[reference::record_size] = {};
    const std::size_t record_bytes = size < sizeof record ? size : sizeof record;
    std::memcpy(record, data, record_bytes);

    harness::host_heard.clear();
    script calls(record);
    std::size_t at = record_bytes;
    // A validation counts as 6 bytes even when fewer remain, so at may pass size, which ends the
    // loop. An input of 1033 bytes or less makes no calls beyond the constructor's.
    for (int n = 0; n < 16 && at < size; ++n) at += calls.step(data + at, size - at);
    return 0;
}
