/*
 * Loads the product library with dlopen, looks up its entries by name, and reads paths and
 * versions from the dynamic linker and the file system.
 */
#include <dlfcn.h>

#include "host_library.h"

namespace vetro_host {

host_library::host_library(const std::filesystem::path &path) {
    // RTLD_NOW makes an unresolved function fail here instead of at a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) error_ = dlerror();
}

host_library::~host_library() {
    if (handle_ != nullptr) dlclose(handle_);
}

void *host_library::entry(int, const char *name) const { return entry_by_name(name); }

void *host_library::entry_by_name(const char *name) const { return dlsym(handle_, name); }

std::string host_library::own_path() const {
    Dl_info info;
    // dladdr needs an address inside the library, so one of its exports supplies it.
    void *symbol = dlsym(handle_, "vetroGetLastErrString");
    if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return "";
    return info.dli_fname;
}

std::filesystem::path program_directory() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

const char *library_file_name() { return VETRO_LIBRARY_FILE; }

std::string module_file_name(const char *base) { return "lib" + std::string(base) + ".so"; }

std::string library_version(const std::filesystem::path &path) {
    std::error_code ec;
    const std::string real = std::filesystem::canonical(path, ec).filename().string();
    const auto so = real.find(".so.");
    if (ec || so == std::string::npos) return "";
    return real.substr(so + 4) + " (" + real + ")";
}

bool is_loaded(const std::filesystem::path &path) {
    // RTLD_NOLOAD finds the library only if it is already loaded, but still adds a reference,
    // which dlclose gives back.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

}  // namespace vetro_host
