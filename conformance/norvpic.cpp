// Conformance module for the video part: the video rate against the format
// that video_type names.
#include <cmath>
#include <cstring>

#include "disc_formats.h"
#include "module_text.h"

namespace {

// Judges a video record by its type code and by the one bit rate its rate mode selects. The check
// stops at the first broken rule, writes the reason into this shared buffer and returns the
// matching code. A pass returns 0 and leaves older text in place, so the getter's text belongs to
// a result only when that result was nonzero.
conformance::module_text last;

constexpr std::int32_t rate_not_positive = 0x50101;  // P001
constexpr std::int32_t rate_over_ceiling = 0x50102;  // P002
constexpr std::int32_t unknown_video_type = 0x50103; // P003

}  // namespace

CONFORMANCE_EXPORT std::int32_t norvPicCheckSettings(const mpeg_v_settings *video) {
    std::int32_t video_type, rate_mode;
    double bit_rate, alt_bit_rate;
    std::memcpy(&video_type, &video->video_type, sizeof video_type);
    std::memcpy(&rate_mode, &video->rate_mode, sizeof rate_mode);
    std::memcpy(&bit_rate, &video->bit_rate, sizeof bit_rate);
    std::memcpy(&alt_bit_rate, &video->alt_bit_rate, sizeof alt_bit_rate);

    if (video_type < VETRO_VIDEO_MPEG1 || video_type > VETRO_VIDEO_DVD)
        return last.refuse(unknown_video_type,
                           "P003:Video type %d is none of MPEG-1 (0), VCD (1), MPEG-2 (2), SVCD (3) and DVD (4)",
                           static_cast<int>(video_type));
    // Any other mode selects alt_bit_rate; the rate not selected is never judged.
    const double rate = rate_mode == VETRO_RATE_MODE_BIT_RATE ? bit_rate : alt_bit_rate;
    // NaN fails every comparison, so the negated test refuses it along with zero and negatives;
    // isfinite stops infinity.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return last.refuse(rate_not_positive, "P001:Video rate (%s bit/s) must be above 0 and finite",
                           conformance::rate_text(rate).text);
    const formats::format_limits &format = formats::limits_of(video_type);
    // A rate equal to the ceiling passes: against 1151929, 1151929.5 is refused.
    if (format.max_video_bit_s > 0.0 && rate > format.max_video_bit_s)
        return last.refuse(rate_over_ceiling, "P002:Video rate (%s bit/s) is above the %s ceiling (%s bit/s)",
                           conformance::rate_text(rate).text, format.name,
                           conformance::rate_text(format.max_video_bit_s).text);
    return 0;
}

CONFORMANCE_EXPORT const char *norvPicGetLastErrString() { return last.text; }
