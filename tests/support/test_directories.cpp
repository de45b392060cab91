/*
 * Names a directory from the tag, a clock stamp and a shared counter, until one is new.
 */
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
        // create_directories returns false for a directory that exists, so the next count is
        // tried.
        if (std::filesystem::create_directories(dir)) return dir;
    }
}

}  // namespace vetro_test
