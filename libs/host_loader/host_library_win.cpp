/*
 * Loads the product library through the Win32 module calls and answers questions about module
 * files. The handle taken in the constructor serves the lookups and own_path(), and the destructor
 * gives it back.
 */
#include <windows.h>

#include "host_library.h"

namespace vetro_host {

host_library::host_library(const std::filesystem::path &path) {
    handle_ = reinterpret_cast<void *>(LoadLibraryA(path.string().c_str()));
    if (handle_ == nullptr) error_ = "LoadLibraryA failed, error " + std::to_string(GetLastError());
}

host_library::~host_library() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void *host_library::entry(int ordinal, const char *) const {
    // The ordinal travels in the low word of the name pointer, which is how GetProcAddress tells
    // it from a name.
    return reinterpret_cast<void *>(
        GetProcAddress(static_cast<HMODULE>(handle_), MAKEINTRESOURCEA(ordinal)));
}

void *host_library::entry_by_name(const char *name) const {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string host_library::own_path() const {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(handle_), path, MAX_PATH);
    // A full buffer means the path was cut short, so it counts as unknown.
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

std::filesystem::path program_directory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::string(path, length)).parent_path();
}

const char *library_file_name() { return VETRO_LIBRARY_FILE; }

std::string module_file_name(const char *base) { return std::string(base) + ".dll"; }

std::string library_version(const std::filesystem::path &path) {
    const std::string file = path.string();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) return "";
    std::string data(size, '\0');
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(file.c_str(), 0, size, data.data()) ||
        !VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&info), &length) || info == nullptr)
        return "";
    // info points into data, which must live until here. Each half holds two 16-bit numbers:
    // 0x00010002 and 0x00030004 give "1.2.3", the fourth left out.
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS));
}

// GetModuleHandleA does not raise the module's reference count, so there is nothing to free.
bool is_loaded(const std::filesystem::path &path) { return GetModuleHandleA(path.string().c_str()) != nullptr; }

}  // namespace vetro_host
