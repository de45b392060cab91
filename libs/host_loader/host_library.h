// Loads the library the way a host does: by path, entries by ordinal on
// Windows and by name elsewhere.
#ifndef VETRO_HOST_LOADER_HOST_LIBRARY_H
#define VETRO_HOST_LOADER_HOST_LIBRARY_H

#include <filesystem>
#include <string>

namespace vetro_host {

class host_library {
public:
    explicit host_library(const std::filesystem::path &path);
    ~host_library();
    host_library(const host_library &) = delete;
    host_library &operator=(const host_library &) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string &error() const { return error_; }

    // The export with this ordinal (Windows) or this name (elsewhere).
    void *entry(int ordinal, const char *name) const;
    // The export with this name, on every platform.
    void *entry_by_name(const char *name) const;

    // The library's full path as the system reports it to the library itself
    // (GetModuleFileNameA, dladdr): empty when it cannot be had.
    std::string own_path() const;

    template <typename Fn>
    Fn get(int ordinal, const char *name) const {
        return reinterpret_cast<Fn>(entry(ordinal, name));
    }

private:
    void *handle_ = nullptr;
    std::string error_;
};

// The directory that holds the running program.
std::filesystem::path program_directory();

// File name of the product library on this platform: "vetro.dll", or the
// shared object's soname ("libvetro.so.1"), the name it runs by; the bare
// ".so" link is for linking and comes with the development files alone.
const char *library_file_name();

// The library a host finds without being told: beside the program, else in
// the installed library folder, a path from the program's folder fixed when
// building ("../lib", "../lib/x86_64-linux-gnu"); the one beside the program
// when neither exists.
std::filesystem::path default_library();

// File name of an encoder module on this platform, from its base name:
// "norvpic" gives "norvpic.dll" or "libnorvpic.so".
std::string module_file_name(const char *base);

// The version of the library file at `path`, as its file says it: the
// version resource of a DLL, the real file name behind a shared object's
// link ("1.0.0 (libvetro.so.1.0.0)"). Empty when the file tells none.
std::string library_version(const std::filesystem::path &path);

// Whether the library at this full path is loaded in the process now.
bool is_loaded(const std::filesystem::path &path);

}  // namespace vetro_host

#endif
