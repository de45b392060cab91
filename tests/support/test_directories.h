// Fresh directories for tests that need a library loaded from nowhere else.
#ifndef VETRO_TESTS_TEST_DIRECTORIES_H
#define VETRO_TESTS_TEST_DIRECTORIES_H

#include <filesystem>
#include <system_error>

#include "host_library.h"
#include "support/module_copies.h"

namespace vetro_test {

using vetro_host::host_library;
using vetro_host::is_loaded;
using vetro_host::library_file_name;
using vetro_host::module_file_name;
using vetro_host::program_directory;

// A new, empty directory under the system's temporary directory.
std::filesystem::path fresh_directory(const char *tag);

// A fresh directory that is removed, with what it holds, at scope end.
class scoped_directory {
public:
    explicit scoped_directory(const char *tag) : path_(fresh_directory(tag)) {}
    ~scoped_directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scoped_directory(const scoped_directory &) = delete;
    scoped_directory &operator=(const scoped_directory &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vetro_test

#endif
