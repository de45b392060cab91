// Conformance module for MPEG-1 audio (Layers I and II): layer, sample rate
// and rate against the format that video_type names.
#include <cstring>

#include "disc_formats.h"
#include "module_text.h"

namespace {

// Judges MPEG audio by layer, sample rate and table rate, in that order, and stops at the first
// refusal. The text goes into this buffer and the code to the caller; a pass returns 0 without
// touching the buffer. The later steps lean on the earlier ones, since the rate lookup needs a
// layer and an index already known to be in range.
conformance::module_text last;

constexpr std::int32_t layer_not_allowed = 0x50301;   // T001
constexpr std::int32_t wrong_sample_rate = 0x50302;   // T002
constexpr std::int32_t free_format = 0x50303;         // T003
constexpr std::int32_t index_outside = 0x50304;       // T004
constexpr std::int32_t rate_not_allowed = 0x50305;    // T005

// Rows are layers, counted from 0, and columns are bitrate_index values.
constexpr std::int32_t kbit_rates[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
constexpr std::int32_t vcd_kbit = 224;

}  // namespace

CONFORMANCE_EXPORT std::int32_t norvToneCheckSettings(const mpeg_a_settings *audio, std::int32_t video_type,
                                                      std::int32_t sample_rate) {
    std::int32_t audio_type, index;
    std::memcpy(&audio_type, &audio->audio_type, sizeof audio_type);
    std::memcpy(&index, &audio->bitrate_index, sizeof index);

    const formats::format_limits &format = formats::limits_of(video_type);
    const bool layer2_only = format.mpeg_audio != formats::audio_rule::any_table_rate;
    if (layer2_only && audio_type != VETRO_AUDIO_MPEG_LAYER2)
        return last.refuse(layer_not_allowed, "T001:MPEG audio Layer %d is not allowed for %s, which takes Layer II only",
                           static_cast<int>(audio_type), format.name);
    // One of the two sample rate tests applies: a row with 44100 takes that rate alone, while a
    // row with 0 leaves the choice to the test below.
    if (format.mpeg_audio_hz != 0 && sample_rate != format.mpeg_audio_hz)
        return last.refuse(wrong_sample_rate, "T002:Sample rate (%d Hz) must be %d Hz for MPEG audio in %s",
                           static_cast<int>(sample_rate), static_cast<int>(format.mpeg_audio_hz), format.name);
    if (format.mpeg_audio_hz == 0 && !formats::standard_sample_rate(sample_rate))
        return last.refuse(wrong_sample_rate, "T002:Sample rate (%d Hz) must be 32000, 44100 or 48000 Hz for MPEG audio",
                           static_cast<int>(sample_rate));
    // Tested before the range so that 0 gets its own code and message.
    if (index == 0)
        return last.refuse(free_format, "T003:Free-format MPEG audio (bitrate_index 0) has no rate a multiplexer can plan for");
    // Guards both subscripts of the lookup: audio_type 2 reads row 1, and 0 would read row -1.
    if (index < 0 || index >= VETRO_MPEG_AUDIO_RATE_COUNT || audio_type < 1 || audio_type > 3)
        return last.refuse(index_outside, "T004:bitrate_index %d lies outside the table (1 to 14)",
                           static_cast<int>(index));
    const std::int32_t kbit = kbit_rates[audio_type - 1][index];
    if (format.mpeg_audio == formats::audio_rule::layer2_224_only && kbit != vcd_kbit)
        return last.refuse(rate_not_allowed, "T005:MPEG audio rate (%d kbit/s) must be %d kbit/s for %s",
                           static_cast<int>(kbit), static_cast<int>(vcd_kbit), format.name);
    return 0;
}

CONFORMANCE_EXPORT const char *norvToneGetLastErrString() { return last.text; }
