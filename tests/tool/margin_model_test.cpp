// The recommended mux rate against the needs measured in real multiplexes
// (programs/vetro-check/margins.tsv): every job's largest need, over its contents and
// lengths, carried within 1 %, a few jobs' answers exactly, each stream
// paying at least its own bytes, the largest VCD job at VCD's own rate,
// and the advice line that says a rate the rules accept is below the
// recommended one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fit.h"
#include "margin_model.h"
#include "job_options.h"
#include "support/tool_fit.h"
#include "vetro.h"

namespace {

using vetro_test::fit_of;

bool says(const vetro_check::fit_answer &answer, const std::string &part) {
    return std::any_of(answer.advice.begin(), answer.advice.end(),
                       [&](const std::string &line) { return line.find(part) != std::string::npos; });
}

// A row of the table as vetro-check options, as the measuring script gives
// them (LPCM: 16-bit stereo, 32 bits a sample period; several audio
// streams joined by +, the first the job's own, the others extra).
std::vector<std::string> job_args(const std::string &format, const std::string &video, const std::string &audio) {
    std::vector<std::string> args{"--preset", format, "--video-rate", video};
    std::size_t from = 0;
    for (bool first = true; from <= audio.size(); first = false) {
        const std::size_t plus = std::min(audio.find('+', from), audio.size());
        const std::string one = audio.substr(from, plus - from);
        args.insert(args.end(), {first ? "--audio" : "--extra-audio", one == "lpcm" ? "pcm32" : one});
        from = plus + 1;
    }
    return args;
}

// A job of the table: its largest need over every content and length.
struct measured_job {
    std::string format, video, audio;
    long long rule_need = 0, need = 0;
    int variants = 0;
};

std::vector<measured_job> table_jobs() {
    std::ifstream in(VETRO_MARGIN_TABLE);
    std::map<std::string, measured_job> jobs;
    std::string line, content, seconds, ffmpeg_need, mplex_need, need;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("format\t", 0) == 0) continue;
        std::istringstream fields(line);
        measured_job r;
        fields >> r.format >> r.video >> r.audio >> content >> seconds >> r.rule_need >> ffmpeg_need >> mplex_need >> need;
        EXPECT_TRUE(fields) << "an unreadable row: " << line;
        if (!fields) continue;
        measured_job &job = jobs.try_emplace(r.format + " " + r.video + " " + r.audio, r).first->second;
        EXPECT_EQ(job.rule_need, r.rule_need) << line;
        // "none": no muxer counted (ffmpeg's LPCM, mplex's noisy pictures).
        if (need != "none") job.need = std::max(job.need, std::stoll(need));
        ++job.variants;
    }
    std::vector<measured_job> out;
    for (const auto &[name, job] : jobs) out.push_back(job);
    return out;
}

// At or above the largest need, at most 1 % above it or at the rules'
// need where that is higher, and within the format's standard rate
// wherever the need is, as scripts/fit-margins.py fits it; jobs of several audio streams, each stream
// counted, the same.
TEST(MarginModel, CarriesEveryMeasuredJob) {
    const std::vector<measured_job> jobs = table_jobs();
    ASSERT_GE(jobs.size(), 58u) << VETRO_MARGIN_TABLE;
    const auto several = std::count_if(jobs.begin(), jobs.end(), [](const measured_job &r) {
        return r.audio.find('+') != std::string::npos;
    });
    EXPECT_GE(several, 15);
    for (const measured_job &r : jobs) {
        const std::string name = r.format + " " + r.video + " " + r.audio;
        // Four contents, two lengths.
        EXPECT_EQ(r.variants, 8) << name;
        ASSERT_GT(r.need, 0) << name;
        const vetro_check::fit_answer a = fit_of(job_args(r.format, r.video, r.audio));
        ASSERT_TRUE(a.needed_mux_rate && a.recommended_mux_rate) << name;
        EXPECT_EQ(*a.needed_mux_rate, r.rule_need) << name << ": the rules' need moved since the measurement";
        long long top = std::max(r.need * 1010 / 1000, r.rule_need);
        const long long standard = r.format == "vcd"    ? 3528
                                   : r.format == "svcd" ? 6972
                                   : r.format == "dvd"  ? 25200
                                                        : top;
        if (r.need <= standard) top = std::min(top, standard);
        EXPECT_GE(*a.recommended_mux_rate, r.need) << name;
        EXPECT_LE(*a.recommended_mux_rate, top) << name;
    }
}

struct row_case {
    const char *name;
    std::vector<std::string> args;
    std::int32_t needed, recommended;
};

std::ostream &operator<<(std::ostream &out, const row_case &c) { return out << c.name; }

class MeasuredRow : public ::testing::TestWithParam<row_case> {};

TEST_P(MeasuredRow, Answer) {
    const vetro_check::fit_answer a = fit_of(GetParam().args);
    EXPECT_EQ(a.needed_mux_rate, GetParam().needed);
    EXPECT_EQ(a.recommended_mux_rate, GetParam().recommended);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeasuredRow,
    ::testing::Values(
        row_case{"vcd_1151929_mp2_224", job_args("vcd", "1151929", "mp2:224"), 3485, 3528},
        row_case{"vcd_600k_mp2_224_at_the_pace", job_args("vcd", "600k", "mp2:224"), 2087, 3482},
        row_case{"svcd_2400k_mp2_224", job_args("svcd", "2400k", "mp2:224"), 6664, 6696},
        row_case{"svcd_2000k_mp2_224_mp2_224", job_args("svcd", "2000k", "mp2:224+mp2:224"), 5648, 6247},
        row_case{"svcd_1500k_two_streams_at_the_start_up", job_args("svcd", "1500k", "mp2:384+mp2:128"), 4785, 5224},
        row_case{"dvd_8000k_ac3_448", job_args("dvd", "8000k", "ac3:448"), 21498, 21608},
        row_case{"dvd_8000k_ac3_448_ac3_192", job_args("dvd", "8000k", "ac3:448+ac3:192"), 21498, 22096},
        row_case{"dvd_6000k_ac3_448_mp2_224", job_args("dvd", "6000k", "ac3:448+mp2:224"), 16409, 17091},
        row_case{"dvd_3000k_three_ac3", job_args("dvd", "3000k", "ac3:448+ac3:192+ac3:192"), 8775, 9868},
        row_case{"dvd_3000k_lpcm", job_args("dvd", "3000k", "lpcm"), 11543, 11659},
        row_case{"mpeg2_8000k_ac3_448_the_rules_need", job_args("mpeg2", "8000k", "ac3:448"), 21498, 21498}),
    [](const auto &info) { return std::string(info.param.name); });

// A stream added costs the multiplex at least its own bytes, and leaves
// room for at least as much less video: within the format's ceiling, and
// on a disc for a duration. (SVCD alone: its rules' maximum holds a job
// of one stream below what the multiplex carries.)
struct added_case {
    const char *name;
    std::vector<std::string> job;
    std::string extra;
    std::int64_t bit_s;
};

std::ostream &operator<<(std::ostream &out, const added_case &c) { return out << c.name; }

class StreamAdded : public ::testing::TestWithParam<added_case> {};

TEST_P(StreamAdded, CostsItsOwnBytes) {
    const added_case &c = GetParam();
    std::vector<std::string> with = c.job;
    with.insert(with.end(), {"--extra-audio", c.extra});
    const vetro_check::fit_answer alone = fit_of(c.job), both = fit_of(with);
    ASSERT_TRUE(alone.recommended_mux_rate && both.recommended_mux_rate);
    EXPECT_GE(std::int64_t{*both.recommended_mux_rate} - *alone.recommended_mux_rate, c.bit_s / 400);
    ASSERT_TRUE(alone.real_max_video_rate && both.real_max_video_rate);
    // Where the rules' maximum, not the multiplex, holds the job alone, the
    // stream takes the room left first.
    if (*alone.real_max_video_rate < alone.max_video_rate.value_or(INT32_MAX)) {
        EXPECT_GE(std::int64_t{*alone.real_max_video_rate} - *both.real_max_video_rate, c.bit_s);
    }
    if (alone.disc && alone.disc->most_video_rate) {
        ASSERT_TRUE(both.disc && both.disc->most_video_rate);
        EXPECT_GE(std::int64_t{*alone.disc->most_video_rate} - *both.disc->most_video_rate, c.bit_s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StreamAdded,
    ::testing::Values(
        added_case{"dvd5_ac3_192", {"--preset", "dvd", "--duration", "90:00", "--disc", "dvd5"}, "ac3:192", 192000},
        added_case{"dvd5_mp2_224", {"--preset", "dvd", "--duration", "90:00", "--disc", "dvd5"}, "mp2:224", 224000},
        added_case{"dvd_lpcm", {"--preset", "dvd", "--video-rate", "3M"}, "lpcm:48k:2:16", 1536000},
        added_case{"dvd_dts", {"--preset", "dvd", "--video-rate", "3M"}, "dts:768", 768000},
        added_case{"svcd_mp2_224", {"--preset", "svcd", "--video-rate", "2M"}, "mp2:224", 224000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MarginModel, LargestVcdJobCarriedAtVcdRate) {
    const vetro_check::fit_answer a = fit_of({"--preset", "vcd", "--video-rate", "1151929"});
    ASSERT_TRUE(a.recommended_mux_rate);
    EXPECT_LE(*a.recommended_mux_rate, 3528);
    EXPECT_FALSE(says(a, "no VCD mux rate carries"));
    EXPECT_FALSE(says(a, "accepted by the rules, but"));
}

// The line appears exactly when the job's rate, one the rules accept, lies
// below the recommended one.
TEST(MarginModel, BelowTheRecommendedRateSaysSo) {
    for (const auto &job : {job_args("vcd", "1150k", "mp2:224"), job_args("vcd", "600k", "mp2:224"),
                            job_args("dvd", "6000k", "ac3:448"), job_args("svcd", "2000k", "mp2:224")}) {
        const vetro_check::fit_answer first = fit_of(job);
        ASSERT_TRUE(first.needed_mux_rate && first.recommended_mux_rate);
        const std::int32_t need = *first.needed_mux_rate, recommended = *first.recommended_mux_rate;
        ASSERT_GT(recommended, need) << job[1];
        for (const std::int32_t rate : {need - 1, need, recommended - 1, recommended, recommended + 1}) {
            std::vector<std::string> at = job;
            at.insert(at.end(), {"--mux-units", std::to_string(rate)});
            EXPECT_EQ(says(fit_of(at), "accepted by the rules, but"), rate >= need && rate < recommended)
                << job[1] << " " << job[3] << " at " << rate;
        }
    }
}

// The model itself: it grows with each rate, a rate the library counts as
// none costs nothing, and a mux type without a model keeps the need.
mpeg_all_settings record_of(const std::vector<std::string> &args) {
    std::string error;
    const auto req = vetro_check::read_request(args, error);
    EXPECT_TRUE(req) << error;
    return req ? req->record : mpeg_all_settings{};
}

TEST(MarginModel, GrowsWithTheVideoRate) {
    for (const char *format : {"vcd", "svcd", "dvd", "mpeg2"}) {
        const vetro_check::format_margin *margin = nullptr;
        std::int32_t last = 0;
        for (std::int64_t video = 0; video <= 12000000; video += 60001) {
            const mpeg_all_settings r = record_of({"--preset", format, "--video-rate", std::to_string(video)});
            margin = vetro_check::margin_of(r.mux.mux_type);
            // A need that grows too, as the rules' does.
            const std::int64_t need = 1 + video / 400;
            const std::int32_t recommended = vetro_check::recommended_rate(r, need, margin);
            EXPECT_GE(recommended, last) << format << " at " << video;
            EXPECT_GE(recommended, need) << format << " at " << video;
            last = recommended;
        }
        EXPECT_NE(margin, nullptr) << format;
    }
}

TEST(MarginModel, RatesTheLibraryCountsAsNone) {
    mpeg_all_settings r = record_of({"--preset", "dvd", "--audio", "none"});
    const vetro_check::format_margin *dvd = vetro_check::margin_of(VETRO_MUX_DVD);
    ASSERT_NE(dvd, nullptr);
    // No rate at all: a DVD's fixed cost alone, a VCD's pace.
    r.video.bit_rate = 0.0;
    EXPECT_EQ(vetro_check::recommended_rate(r, 1, dvd), 122);
    EXPECT_EQ(vetro_check::recommended_rate(r, 1, vetro_check::margin_of(VETRO_MUX_VCD)), 3482);
    for (const double odd : {-1000000.0, std::nan(""), 1e300, -1e300}) {
        r.video.bit_rate = odd;
        EXPECT_EQ(vetro_check::recommended_rate(r, 5, dvd), 122) << odd;
    }
    EXPECT_EQ(vetro_check::recommended_rate(r, INT64_C(3000000000), dvd), INT32_MAX);
    EXPECT_EQ(vetro_check::recommended_rate(r, 1234, vetro_check::margin_of(VETRO_MUX_CROSS_CHECK_OFF)), 1234);
    EXPECT_EQ(vetro_check::margin_of(VETRO_MUX_CROSS_CHECK_OFF), nullptr);
}

}  // namespace
