// What the module loader needs of the operating system, as a table handed to
// it, so tests can stand a recording fake in for the real one.
#ifndef VETRO_MODULES_PLATFORM_H
#define VETRO_MODULES_PLATFORM_H

#include <cstddef>

#include "modules/module_entries.h"

namespace vetro::modules {

inline constexpr std::size_t path_capacity = 260;  // MAX_PATH, terminator included

struct platform {
    // Writes the NUL-terminated full path of this library, found from `self`
    // (its module handle, or an address inside it), into `buffer`. Returns
    // the path's length; 0 when there is none, `capacity` or more when it
    // did not fit.
    std::size_t (*own_path)(void *self, char *buffer, std::size_t capacity);
    void *(*load_library)(const char *path);                  // null when it cannot be loaded
    module_entry (*resolve_entry)(void *handle, const char *name);  // null when not exported
    void (*free_library)(void *handle);                       // failures are ignored
    char separator;                                           // the one directory separator looked for
    const char *module_files[module_count];                   // in slot order
};

// The table of the platform the library is built for.
extern const platform platform_default;

}  // namespace vetro::modules

#endif
