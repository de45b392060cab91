#ifndef VETRO_RECORDS_BUILD_ALL_SETTINGS_H
#define VETRO_RECORDS_BUILD_ALL_SETTINGS_H

#include <cstdint>
#include <optional>

#include "vetro.h"

namespace vetro::records {

// Copies the three part records byte for byte into their places in `out`
// and, when given, the sample rate. Nothing else of `out` is written.
void build_all_settings(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                        const mpeg_m_settings *mux, std::optional<std::int32_t> sample_rate,
                        mpeg_all_settings *out);

}  // namespace vetro::records

#endif
