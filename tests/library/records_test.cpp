// The combined record: layout as seen from C and C++, and assembly.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "records/build_all_settings.h"
#include "vetro.h"

extern "C" size_t vetro_c_view_of_layout(size_t index);

namespace {

TEST(RecordLayout, CSeesTheSameOffsetsAsCxx) {
    const size_t cxx[] = {
        sizeof(mpeg_v_settings), sizeof(mpeg_a_settings), sizeof(mpeg_m_settings),
        sizeof(mpeg_all_settings), offsetof(mpeg_v_settings, alt_bit_rate),
        offsetof(mpeg_m_settings, user_mux_rate), offsetof(mpeg_all_settings, sample_rate),
    };
    for (size_t i = 0; i < std::size(cxx); ++i) EXPECT_EQ(vetro_c_view_of_layout(i), cxx[i]) << i;
    EXPECT_EQ(vetro_c_view_of_layout(std::size(cxx)), 0u);
}

template <typename T>
void fill_pattern(T &record, unsigned char seed) {
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

using builder = void (*)(const mpeg_v_settings *, const mpeg_a_settings *, const mpeg_m_settings *,
                         std::optional<std::int32_t>, mpeg_all_settings *);

struct assembly_case {
    const char *name;
    builder build;
    bool needs_avx;
};

// Each way of assembling, on the processor that runs the tests.
class Assembly : public ::testing::TestWithParam<assembly_case> {
protected:
    void SetUp() override {
#if defined(__x86_64__)
        if (GetParam().needs_avx && !__builtin_cpu_supports("avx")) GTEST_SKIP() << "no AVX here";
#endif
        fill_pattern(video, 1);
        fill_pattern(audio, 2);
        fill_pattern(mux, 3);
        std::memset(&combined, 0xAA, sizeof combined);
    }
    const unsigned char *at(size_t offset) const {
        return reinterpret_cast<const unsigned char *>(&combined) + offset;
    }

    mpeg_v_settings video;
    mpeg_a_settings audio;
    mpeg_m_settings mux;
    mpeg_all_settings combined;
};

TEST_P(Assembly, CopiesEachPartByteForByte) {
    GetParam().build(&video, &audio, &mux, 48000, &combined);
    EXPECT_EQ(std::memcmp(at(0), &video, 877), 0);
    EXPECT_EQ(std::memcmp(at(877), &audio, 36), 0);
    EXPECT_EQ(std::memcmp(at(913), &mux, 108), 0);
    std::int32_t type_in_audio, type_in_combined, rate;
    std::memcpy(&type_in_audio, reinterpret_cast<const unsigned char *>(&audio) + 4, 4);
    std::memcpy(&type_in_combined, at(881), 4);
    EXPECT_EQ(type_in_combined, type_in_audio);
    std::memcpy(&rate, at(1029), 4);
    EXPECT_EQ(rate, 48000);
}

TEST_P(Assembly, LeavesGapAndUngivenSampleRateUnwritten) {
    GetParam().build(&video, &audio, &mux, std::nullopt, &combined);
    for (size_t offset = 1021; offset < 1033; ++offset) EXPECT_EQ(*at(offset), 0xAA) << offset;
}

const assembly_case assembly_cases[] = {
    {"in_16_byte_moves", vetro::records::build_all_settings, false},
#if defined(__x86_64__)
    {"in_32_byte_moves", vetro::records::build_all_settings_avx, true},
#endif
};

INSTANTIATE_TEST_SUITE_P(Ways, Assembly, ::testing::ValuesIn(assembly_cases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(HeaderVersion, AgreesWithTheProject) {
    EXPECT_STREQ(VETRO_VERSION_STRING, VETRO_PROJECT_VERSION);
    EXPECT_EQ(VETRO_VERSION_MAJOR, VETRO_PROJECT_VERSION_MAJOR);
    EXPECT_EQ(VETRO_VERSION_MINOR, VETRO_PROJECT_VERSION_MINOR);
    EXPECT_EQ(VETRO_VERSION_PATCH, VETRO_PROJECT_VERSION_PATCH);
}

}  // namespace
