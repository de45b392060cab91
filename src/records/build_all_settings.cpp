/*
 * Assembles a combined record by copying each part record to its own offset in `out`. Bytes
 * outside the parts and the rate keep what they held, so a caller that needs them defined must set
 * them itself.
 */
#include "records/build_all_settings.h"

#include <cstring>

namespace vetro::records {

void build_all_settings(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                        const mpeg_m_settings *mux, std::optional<std::int32_t> sample_rate,
                        mpeg_all_settings *out) {
    auto *bytes = reinterpret_cast<unsigned char *>(out);
    std::memcpy(bytes + offsetof(mpeg_all_settings, video), video, sizeof *video);
    std::memcpy(bytes + offsetof(mpeg_all_settings, audio), audio, sizeof *audio);
    std::memcpy(bytes + offsetof(mpeg_all_settings, mux), mux, sizeof *mux);
    // An empty optional leaves the field alone; a rate of 0 still counts as given and is written.
    if (sample_rate) {
        const std::int32_t rate = *sample_rate;
        std::memcpy(bytes + offsetof(mpeg_all_settings, sample_rate), &rate, sizeof rate);
    }
}

}  // namespace vetro::records
