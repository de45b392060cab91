// The streams the media setup test made, read whole from VETRO_PROBE_MEDIA.
#ifndef VETRO_TESTS_PROBE_PROBE_MEDIA_H
#define VETRO_TESTS_PROBE_PROBE_MEDIA_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file's bytes; none when it or the folder is missing.
inline std::vector<std::uint8_t> media(const std::string &name) {
    const char *dir = std::getenv("VETRO_PROBE_MEDIA");
    if (dir == nullptr) return {};
    std::ifstream in(std::string(dir) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A test's name for a file: its name with '_' for '.'.
inline std::string media_test_name(const ::testing::TestParamInfo<const char *> &test) {
    std::string name = test.param;
    for (char &c : name)
        if (c == '.') c = '_';
    return name;
}

#endif
