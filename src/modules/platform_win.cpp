// The module loader's platform on Windows: KERNEL32, ANSI forms throughout.
#include <windows.h>

#include "modules/platform.h"

namespace vetro::modules {
namespace {

std::size_t own_path(void *self, char *buffer, std::size_t capacity) {
    // A result of `capacity` means the path was cut to fit.
    return GetModuleFileNameA(static_cast<HMODULE>(self), buffer, static_cast<DWORD>(capacity));
}

void *load_library(const char *path) { return reinterpret_cast<void *>(LoadLibraryA(path)); }

module_entry resolve_entry(void *handle, const char *name) {
    return reinterpret_cast<module_entry>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void free_library(void *handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace

const platform platform_default = {
    own_path,
    load_library,
    resolve_entry,
    free_library,
    '\\',
    {"norvpic.dll", "norvweft.dll", "norvtone.dll", "norvraw.dll", "norvsurr.dll"},
};

}  // namespace vetro::modules
