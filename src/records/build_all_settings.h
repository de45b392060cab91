#ifndef VETRO_RECORDS_BUILD_ALL_SETTINGS_H
#define VETRO_RECORDS_BUILD_ALL_SETTINGS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "records/fixed_copy.h"
#include "vetro.h"

namespace vetro::records {

// Copies the three part records byte for byte into their places in `out`
// and, when given, the sample rate. Nothing else of `out` is written. In
// line, so that the caller's record is filled where it lies, in vector
// moves.
inline void build_all_settings(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                               const mpeg_m_settings *mux, std::optional<std::int32_t> sample_rate,
                               mpeg_all_settings *out) {
    auto *bytes = reinterpret_cast<unsigned char *>(out);
    copy_fixed<sizeof *video>(bytes + offsetof(mpeg_all_settings, video), video);
    copy_fixed<sizeof *audio>(bytes + offsetof(mpeg_all_settings, audio), audio);
    copy_fixed<sizeof *mux>(bytes + offsetof(mpeg_all_settings, mux), mux);
    if (sample_rate) {
        const std::int32_t rate = *sample_rate;
        std::memcpy(bytes + offsetof(mpeg_all_settings, sample_rate), &rate, sizeof rate);
    }
}

}  // namespace vetro::records

#endif
