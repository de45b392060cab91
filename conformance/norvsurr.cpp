// Conformance module for AC-3 audio: whether the format takes it, its
// sample rate and its rate.
#include <cstring>

#include "disc_formats.h"
#include "module_text.h"

namespace {

// Judges AC-3 audio in a fixed order: permission, sample rate, table index, then the rate found at
// that index. The first failure fills this buffer and decides the result, so a record with several
// faults reports one of them. A pass does not clear the text.
conformance::module_text last;

constexpr std::int32_t ac3_not_allowed = 0x50501;    // S001
constexpr std::int32_t wrong_sample_rate = 0x50502;  // S002
constexpr std::int32_t index_outside = 0x50503;      // S003
constexpr std::int32_t rate_over_ceiling = 0x50504;  // S004

constexpr std::int32_t kbit_rates[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

}  // namespace

CONFORMANCE_EXPORT std::int32_t norvSurrCheckSettings(const mpeg_a_settings *audio, std::int32_t video_type,
                                                      std::int32_t sample_rate) {
    std::int32_t index;
    // Copying bytes puts no alignment demand on the field inside the record.
    std::memcpy(&index, &audio->ac3_rate_index, sizeof index);

    const formats::format_limits &format = formats::limits_of(video_type);
    if (!format.ac3_allowed)
        return last.refuse(ac3_not_allowed, "S001:AC-3 audio is not allowed for %s", format.name);
    // The MPEG audio rate of the row serves AC-3 too. When it is 0, the next test takes over with
    // the standard rates.
    if (format.mpeg_audio_hz != 0 && sample_rate != format.mpeg_audio_hz)
        return last.refuse(wrong_sample_rate, "S002:Sample rate (%d Hz) must be %d Hz for AC-3 in %s",
                           static_cast<int>(sample_rate), static_cast<int>(format.mpeg_audio_hz), format.name);
    if (format.mpeg_audio_hz == 0 && !formats::standard_sample_rate(sample_rate))
        return last.refuse(wrong_sample_rate, "S002:Sample rate (%d Hz) must be 32000, 44100 or 48000 Hz for AC-3",
                           static_cast<int>(sample_rate));
    // Index 0 is a real entry here. This test must stay ahead of the lookup below, and its message
    // spells out the range, so a new table size needs new text.
    if (index < 0 || index >= VETRO_AC3_RATE_COUNT)
        return last.refuse(index_outside, "S003:ac3_rate_index %d lies outside the table (0 to 18)",
                           static_cast<int>(index));
    if (format.max_ac3_kbit != 0 && kbit_rates[index] > format.max_ac3_kbit)
        return last.refuse(rate_over_ceiling, "S004:AC-3 rate (%d kbit/s) is above the %s ceiling (%d kbit/s)",
                           static_cast<int>(kbit_rates[index]), format.name, static_cast<int>(format.max_ac3_kbit));
    return 0;
}

CONFORMANCE_EXPORT const char *norvSurrGetLastErrString() { return last.text; }
