// Full validation: each component's encoder module judges its own part, in
// the order video, audio, multiplexer; then the cross-check.
#include <cstring>

#include "crosscheck/cross_check_pass.h"
#include "modules/module_entries.h"
#include "modules/module_table.h"
#include "records/build_all_settings.h"
#include "records/record_view.h"
#include "report/argument_messages.h"
#include "report/last_err.h"

namespace vetro::modules {
namespace {

// One module's check. An unavailable check entry counts as 2; a refusal
// brings the module's own text when it has a text entry.
template <typename Entry, typename... Args>
std::int32_t check_module(module_slot_id id, Args... args) {
    const module_slot &slot = module_table[id];
    const std::int32_t result = slot.check != nullptr ? reinterpret_cast<Entry>(slot.check)(args...)
                                                      : std::int32_t{VETRO_RESULT_INVALID};
    if (result != 0 && slot.error_text != nullptr)
        report::copy_plain_text(reinterpret_cast<error_text_entry>(slot.error_text)());
    return result;
}

// The audio module `audio_type` asks, if any.
bool audio_module_for(std::int32_t audio_type, module_slot_id &id) {
    switch (audio_type) {
        case 1:
        case 2:
            id = mpeg_audio_module;
            return true;
        case 4:
            id = pcm_audio_module;
            return true;
        case 5:
            id = ac3_audio_module;
            return true;
        default:
            return false;
    }
}

// Full validation of a record that is there: the modules, then the
// cross-check as vetroAllCrossCheck runs it.
std::int32_t validate(const mpeg_all_settings *settings) {
    namespace at = records::at;
    const records::combined_view record(settings);
    if (const std::int32_t r = check_module<video_check_entry>(video_module, &settings->video)) return r;
    module_slot_id audio;
    if (audio_module_for(record.get<std::int32_t, at::audio_type>(), audio)) {
        const std::int32_t r = check_module<audio_check_entry>(audio, &settings->audio,
                                                               record.get<std::int32_t, at::video_type>(),
                                                               record.get<std::int32_t, at::sample_rate>());
        if (r != 0) return r;
    }
    if (const std::int32_t r = check_module<mux_check_entry>(mux_module, &settings->mux)) return r;
    return crosscheck::all_cross_check(records::combined_view(settings));
}

}  // namespace
}  // namespace vetro::modules

extern "C" int32_t vetroAllSettings(const mpeg_all_settings *settings) {
    if (settings == nullptr) {
        vetro::report::buffer_err_printf(vetro::report::messages::invalid_all);
        return VETRO_RESULT_INVALID;
    }
    return vetro::modules::validate(settings);
}

extern "C" int32_t vetroSettings(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                                 const mpeg_m_settings *mux, int32_t sample_rate) {
    if (const char *refusal = vetro::report::messages::null_part_message(video, audio, mux)) {
        vetro::report::buffer_err_printf(refusal);
        return VETRO_RESULT_INVALID;
    }
    // The modules are handed this copy, never the host's records, and may
    // read all of it: every byte is written, the unused ones as zeros.
    mpeg_all_settings combined;
    // The copy is most of what this adds to vetroAllSettings: 32-byte moves
    // where there are any.
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx"))
        vetro::records::build_all_settings_avx(video, audio, mux, sample_rate, &combined);
    else
#endif
        vetro::records::build_all_settings(video, audio, mux, sample_rate, &combined);
    std::memset(combined.reserved_1021, 0, sizeof combined.reserved_1021);
    return vetro::modules::validate(&combined);
}
