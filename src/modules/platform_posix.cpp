// The module loader's platform on POSIX systems: the dynamic linker.
#include <dlfcn.h>

#include <cstring>

#include "modules/platform.h"

namespace vetro::modules {
namespace {

// `self` is an address inside this library; the linker knows its file.
std::size_t own_path(void *self, char *buffer, std::size_t capacity) {
    Dl_info info;
    if (dladdr(self, &info) == 0 || info.dli_fname == nullptr) return 0;
    const std::size_t length = std::strlen(info.dli_fname);
    if (length >= capacity) return capacity;
    std::memcpy(buffer, info.dli_fname, length + 1);
    return length;
}

void *load_library(const char *path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

module_entry resolve_entry(void *handle, const char *name) {
    return reinterpret_cast<module_entry>(dlsym(handle, name));
}

void free_library(void *handle) { dlclose(handle); }

}  // namespace

const platform platform_default = {
    own_path,
    load_library,
    resolve_entry,
    free_library,
    '/',
    {"libnorvpic.so", "libnorvweft.so", "libnorvtone.so", "libnorvraw.so", "libnorvsurr.so"},
};

}  // namespace vetro::modules
