// Conformance module for PCM audio: whether the format takes it, and its
// sample rate.
#include "disc_formats.h"
#include "module_text.h"

namespace {

// Judges PCM audio from the format code and sample rate alone; the settings record is an unnamed
// parameter and is never read. The first broken rule fills this buffer and sets the result. A pass
// leaves the buffer as it was.
conformance::module_text last;

constexpr std::int32_t pcm_not_allowed = 0x50401;    // R001
constexpr std::int32_t wrong_sample_rate = 0x50402;  // R002

}  // namespace

CONFORMANCE_EXPORT std::int32_t norvRawCheckSettings(const mpeg_a_settings *, std::int32_t video_type,
                                                     std::int32_t sample_rate) {
    const formats::format_limits &format = formats::limits_of(video_type);
    if (!format.pcm_allowed)
        return last.refuse(pcm_not_allowed, "R001:PCM audio is not allowed for %s", format.name);
    // Comes before the general test, so 0 Hz on a DVD gets the message that names the two DVD
    // rates. Both tests return the same code.
    if (video_type == VETRO_VIDEO_DVD && !formats::dvd_pcm_rate(sample_rate))
        return last.refuse(wrong_sample_rate, "R002:Sample rate (%d Hz) must be 48000 or 96000 Hz for PCM in DVD",
                           static_cast<int>(sample_rate));
    if (sample_rate <= 0)
        return last.refuse(wrong_sample_rate, "R002:Sample rate (%d Hz) must be above 0 for PCM",
                           static_cast<int>(sample_rate));
    return 0;
}

CONFORMANCE_EXPORT const char *norvRawGetLastErrString() { return last.text; }
