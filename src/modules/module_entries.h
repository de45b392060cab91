// The two entries of each encoder module, as the library calls them.
#ifndef VETRO_MODULES_MODULE_ENTRIES_H
#define VETRO_MODULES_MODULE_ENTRIES_H

#include <cstddef>
#include <cstdint>

#include "vetro.h"

namespace vetro::modules {

// Video, multiplexer, MPEG audio, PCM audio, AC-3 audio.
inline constexpr std::size_t module_count = 5;

// An entry as the platform hands it back; cast to its real type to call it.
using module_entry = void (*)();

using video_check_entry = std::int32_t (*)(const mpeg_v_settings *video);
using mux_check_entry = std::int32_t (*)(const mpeg_m_settings *mux);
using audio_check_entry = std::int32_t (*)(const mpeg_a_settings *audio, std::int32_t video_type,
                                           std::int32_t sample_rate);
using error_text_entry = const char *(*)();

}  // namespace vetro::modules

#endif
