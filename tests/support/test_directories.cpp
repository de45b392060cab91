#include <atomic>
#include <chrono>

#include "test_directories.h"

namespace vetro_test {

std::filesystem::path fresh_directory(const char *tag) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("vetro-" + std::string(tag) + "-" + std::to_string(stamp) + "-" +
                    std::to_string(counter++));
        if (std::filesystem::create_directories(dir)) return dir;
    }
}

std::filesystem::path copy_built_library(const std::filesystem::path &directory) {
    const auto target = directory / library_file_name();
    std::filesystem::copy_file(program_directory() / library_file_name(), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

}  // namespace vetro_test
