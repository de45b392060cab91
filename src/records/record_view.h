// Reading the fields the library uses, by their offsets in the combined
// record, either from a combined record or straight from the three part
// records and a sample rate, which then need not be assembled at all.
// Fields lie at unaligned offsets, so they are read through memcpy, never
// through a reference to a packed member.
#ifndef VETRO_RECORDS_RECORD_VIEW_H
#define VETRO_RECORDS_RECORD_VIEW_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/record_fields.h"
#include "vetro.h"

namespace vetro::records {

// A combined record the host passed.
class combined_view {
public:
    explicit combined_view(const mpeg_all_settings *record)
        : bytes_(reinterpret_cast<const unsigned char *>(record)) {}

    template <typename T, std::size_t Offset>
    T get() const {
        T value;
        std::memcpy(&value, bytes_ + Offset, sizeof value);
        return value;
    }

private:
    const unsigned char *bytes_;
};

// The three parts as a combined record assembled from them would hold them,
// with the given sample rate and zeros in the bytes between.
class parts_view {
public:
    parts_view(const mpeg_v_settings *video, const mpeg_a_settings *audio, const mpeg_m_settings *mux,
               std::int32_t sample_rate)
        : video_(reinterpret_cast<const unsigned char *>(video)),
          audio_(reinterpret_cast<const unsigned char *>(audio)),
          mux_(reinterpret_cast<const unsigned char *>(mux)),
          sample_rate_(sample_rate) {}

    template <typename T, std::size_t Offset>
    T get() const {
        static_assert(Offset == at::sample_rate || (Offset >= at::mux_part ? Offset + sizeof(T) <= at::mux_part + sizeof(mpeg_m_settings)
                      : Offset >= at::audio_part ? Offset + sizeof(T) <= at::mux_part
                                                 : Offset + sizeof(T) <= at::audio_part),
                      "a field lies within one part, or is the sample rate");
        if constexpr (Offset == at::sample_rate) {
            return static_cast<T>(sample_rate_);
        } else {
            T value;
            if constexpr (Offset >= at::mux_part) std::memcpy(&value, mux_ + (Offset - at::mux_part), sizeof value);
            else if constexpr (Offset >= at::audio_part) std::memcpy(&value, audio_ + (Offset - at::audio_part), sizeof value);
            else std::memcpy(&value, video_ + Offset, sizeof value);
            return value;
        }
    }

private:
    const unsigned char *video_, *audio_, *mux_;
    std::int32_t sample_rate_;
};

}  // namespace vetro::records

#endif
