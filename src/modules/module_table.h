// The five encoder modules as loaded at attach: handle and two entries each.
#ifndef VETRO_MODULES_MODULE_TABLE_H
#define VETRO_MODULES_MODULE_TABLE_H

#include <cstddef>

#include "modules/module_entries.h"

namespace vetro::modules {

enum module_slot_id : std::size_t { video_module, mux_module, mpeg_audio_module, pcm_audio_module, ac3_audio_module };

struct module_slot {
    void *handle;              // null: not loaded, and both entries null
    module_entry check;        // ...CheckSettings, null when unavailable
    module_entry error_text;   // ...GetLastErrString, null when unavailable
};

// Written only by load_modules and unload_modules; all null at load.
extern module_slot module_table[module_count];

struct module_names {
    const char *check;
    const char *error_text;
    bool error_text_first;  // the multiplexer's text entry is resolved first
};

extern const module_names module_entry_names[module_count];

}  // namespace vetro::modules

#endif
