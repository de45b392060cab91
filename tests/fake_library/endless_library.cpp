// A faulty stand-in for the library: every call refuses with C001, and the
// failure walk never ends, or, built with FAKE_WALK_LENGTH, ends after that
// many failures: one more than a record can have is the case a host's bound
// must still catch. A host must bound its walk against it.
#include <cstdint>

#include "vetro.h"

#if defined(_WIN32)
#define FAKE_EXPORT extern "C"
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
constexpr char endless_message[] = "C001:Video (1) and audio (2) bitrates are too high for the User mux rate (3)";

// Failures reported since the walk began.
std::int32_t reported = 0;

std::int32_t start_walk() {
    reported = 1;
    return VETRO_RESULT_BITRATE_TOO_HIGH;
}

std::int32_t walk_on() {
#ifdef FAKE_WALK_LENGTH
    if (reported >= FAKE_WALK_LENGTH) return 0;
#endif
    ++reported;
    return VETRO_RESULT_BITRATE_TOO_HIGH;
}
}  // namespace

FAKE_EXPORT std::int32_t vetroSettings(const mpeg_v_settings *, const mpeg_a_settings *, const mpeg_m_settings *,
                                       std::int32_t) {
    return start_walk();
}
FAKE_EXPORT std::int32_t vetroAllSettings(const mpeg_all_settings *) { return start_walk(); }
FAKE_EXPORT const char *vetroGetLastErrString() { return endless_message; }
FAKE_EXPORT std::int32_t vetroCrossCheck(const mpeg_v_settings *, const mpeg_a_settings *, const mpeg_m_settings *) {
    return start_walk();
}
FAKE_EXPORT std::int32_t vetroAllCrossCheck(const mpeg_all_settings *) { return start_walk(); }
FAKE_EXPORT std::int32_t vetroAllCrossCheckFirst(printer_resolver, const mpeg_all_settings *) { return start_walk(); }
FAKE_EXPORT std::int32_t vetroAllCrossCheckNext(const mpeg_all_settings *) { return walk_on(); }
