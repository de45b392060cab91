// One encoder module stand-in. Built once per module name (FIXTURE_PREFIX)
// and variant: FIXTURE_NO_CHECK and FIXTURE_NO_TEXT leave an entry out;
// FIXTURE_AUDIO gives the check the audio modules' arguments;
// FIXTURE_REFUSES makes the check refuse until configured otherwise, with
// C000's code and a text that starts as the cross-check's do and holds a
// letter both in UTF-8 and in Latin-1.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fixture_api.h"
#include "vetro.h"

#if defined(_WIN32)
#define FIXTURE_EXPORT extern "C" __declspec(dllexport)
#else
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#define FIXTURE_CAT2(a, b) a##b
#define FIXTURE_CAT(a, b) FIXTURE_CAT2(a, b)
#define FIXTURE_STR2(a) #a
#define FIXTURE_STR(a) FIXTURE_STR2(a)

namespace {

#ifdef FIXTURE_REFUSES
std::int32_t check_result = VETRO_RESULT_MPEG2_MUX_REQUIRED;
const char *error_text = "C000:Vid\xC3\xA9o refused by its module (Vid\xE9o in Latin-1)";
#else
std::int32_t check_result = 0;
const char *error_text = "fixture refused";
#endif
fixture_observer observer = nullptr;

[[maybe_unused]] void tell(fixture_entry entry, const void *record, std::size_t size, std::int32_t video_type,
          std::int32_t sample_rate) {
    if (observer == nullptr) return;
    fixture_call call{};
    call.module = FIXTURE_STR(FIXTURE_PREFIX);
    call.entry = entry;
    call.record = record;
    call.record_size = static_cast<std::int32_t>(size);
    if (record != nullptr) std::memcpy(call.bytes, record, size);
    // The multiplexer's part is the last of a combined record: a module may
    // read on past it, to the reserved bytes and the sample rate.
    if (std::strcmp(call.module, "norvWeft") == 0 && record != nullptr) {
        call.past_size = sizeof call.past;
        std::memcpy(call.past, static_cast<const unsigned char *>(record) + size, sizeof call.past);
    }
    call.video_type = video_type;
    call.sample_rate = sample_rate;
    observer(&call);
}

}  // namespace

FIXTURE_EXPORT void fixture_configure(std::int32_t result, const char *text, fixture_observer heard_by) {
    check_result = result;
    error_text = text;
    observer = heard_by;
}

#ifndef FIXTURE_NO_CHECK
#ifdef FIXTURE_AUDIO
FIXTURE_EXPORT std::int32_t FIXTURE_CAT(FIXTURE_PREFIX, CheckSettings)(const mpeg_a_settings *audio,
                                                                       std::int32_t video_type,
                                                                       std::int32_t sample_rate) {
    tell(fixture_check_entry, audio, sizeof *audio, video_type, sample_rate);
    return check_result;
}
#else
FIXTURE_EXPORT std::int32_t FIXTURE_CAT(FIXTURE_PREFIX, CheckSettings)(const FIXTURE_RECORD *record) {
    tell(fixture_check_entry, record, sizeof *record, 0, 0);
    return check_result;
}
#endif
#endif

#ifndef FIXTURE_NO_TEXT
FIXTURE_EXPORT const char *FIXTURE_CAT(FIXTURE_PREFIX, GetLastErrString)() {
    tell(fixture_error_text_entry, nullptr, 0, 0, 0);
    return error_text;
}
#endif
