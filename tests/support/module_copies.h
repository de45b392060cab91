// The library and encoder modules copied into a directory of the caller's
// own, so that the library loads the modules from there and nowhere else.
// Header-only: the tests, the benchmark and the validation fuzzer share it.
#ifndef VETRO_TESTS_MODULE_COPIES_H
#define VETRO_TESTS_MODULE_COPIES_H

#include <filesystem>
#include <string>

#include "host_library.h"

namespace vetro_test {

// The base names of the five encoder modules, in the order the library
// loads them.
inline constexpr const char *module_bases[] = {"norvpic", "norvweft", "norvtone", "norvraw", "norvsurr"};

// Where the fixture modules of one variant ("full", "check_only",
// "text_only", "bare") are built.
inline std::filesystem::path fixture_modules(const char *variant = "full") {
    return vetro_host::program_directory() / "fixtures" / variant;
}

// Copies the module `base` from the directory `from` into `to`.
inline void copy_module(const char *base, const std::filesystem::path &from, const std::filesystem::path &to) {
    const std::string file = vetro_host::module_file_name(base);
    std::filesystem::copy_file(from / file, to / file);
}

// Copies all five modules from the directory `from` into `to`.
inline void copy_modules(const std::filesystem::path &from, const std::filesystem::path &to) {
    for (const char *base : module_bases) copy_module(base, from, to);
}

// Copies the built library from beside the running program into `to` and
// returns the copy's path.
inline std::filesystem::path copy_built_library(const std::filesystem::path &to) {
    const auto target = to / vetro_host::library_file_name();
    std::filesystem::copy_file(vetro_host::program_directory() / vetro_host::library_file_name(), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

}  // namespace vetro_test

#endif
