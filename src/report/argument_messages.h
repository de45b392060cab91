// Fixed texts of the null-record refusals (result 2).
#ifndef VETRO_REPORT_ARGUMENT_MESSAGES_H
#define VETRO_REPORT_ARGUMENT_MESSAGES_H

namespace vetro::report::messages {

inline constexpr char invalid_video[] = "Invalid mpeg_v_settings structure";
inline constexpr char invalid_audio[] = "Invalid mpeg_a_settings structure";
inline constexpr char invalid_mux[] = "Invalid mpeg_m_settings structure";
inline constexpr char invalid_all[] = "Invalid mpeg_all_settings structure";

// The refusal for the first null part record, in the order video, audio,
// multiplexer; null when all three are given.
inline const char *null_part_message(const void *video, const void *audio, const void *mux) {
    if (video == nullptr) return invalid_video;
    if (audio == nullptr) return invalid_audio;
    if (mux == nullptr) return invalid_mux;
    return nullptr;
}

}  // namespace vetro::report::messages

#endif
