// The plot's numbers against a second reading: each stream's bytes per
// second in the CSV equal the sizes of ffprobe's access units (its parser
// on: one packet a unit) bucketed by their DTS (PTS where a unit has
// none) in whole seconds from the first SCR, to the byte.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "collector.h"
#include "probe_media.h"
#include "program_stream.h"

namespace {

using per_second = std::map<std::pair<std::string, long long>, long long>;  // (stream id, second): bytes

// Our name for ffprobe's stream id: 0x1e0 is 0xE0, 0x80 private stream
// 1's substream 0x80.
std::string id_name(const std::string &ffprobe_id) {
    const long long id = std::stoll(ffprobe_id, nullptr, 16);
    char name[16];
    if (id > 0xFF)
        std::snprintf(name, sizeof name, "0x%02llX", id & 0xFF);
    else
        std::snprintf(name, sizeof name, "0xBD/0x%02llX", id);
    return name;
}

std::map<std::string, std::string> fields(const std::string &line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) {
        const auto eq = field.find('=');
        if (eq != std::string::npos) out[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return out;
}

per_second ffprobe_seconds(const std::string &name, long long first_scr) {
    const auto text = media(name + ".units");
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::map<std::string, std::string> ids;
    std::vector<std::map<std::string, std::string>> units;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("index=", 0) == 0) ids[fields(line)["index"]] = id_name(fields(line)["id"]);
        if (line.rfind("stream_index=", 0) == 0) units.push_back(fields(line));
    }
    per_second out;
    for (auto &f : units) {
        const std::string &stamp = f["dts"] != "N/A" ? f["dts"] : f["pts"];
        if (stamp == "N/A") continue;
        const long long ticks = std::stoll(stamp) * 300 - first_scr;
        out[{ids[f["stream_index"]], ticks < 0 ? 0 : ticks / 27000000}] += std::stoll(f["size"]);
    }
    return out;
}

// The CSV's "second" rows of the streams, by their id.
per_second csv_seconds(const std::string &csv) {
    std::istringstream lines(csv);
    per_second out;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
        if (cells.size() < 6 || cells[0] != "second" || cells[4].rfind("0x", 0) != 0) continue;
        const long long bytes = std::stoll(cells[5]);
        if (bytes > 0) out[{cells[4].substr(0, cells[4].find(' ')), std::stoll(cells[1])}] = bytes;
    }
    return out;
}

class plot_numbers : public ::testing::TestWithParam<const char *> {};

TEST_P(plot_numbers, bytes_per_second_are_ffprobes_units) {
    const auto bytes = media(GetParam());
    if (bytes.empty()) GTEST_SKIP() << "no media (VETRO_PROBE_MEDIA)";
    program_stream::memory_source source(bytes.data(), bytes.size());
    program_stream::probe_result result;
    program_stream::read_error error;
    program_stream::delivery_replay clock;
    plot::collector series(result, clock);
    program_stream::walk_fanout walk({&clock, &series});
    ASSERT_TRUE(program_stream::read_program_stream(source, result, error, &walk)) << error.message;
    const per_second ours = csv_seconds(plot::csv(series.take()));
    const per_second theirs = ffprobe_seconds(GetParam(), result.first_scr);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);
}

INSTANTIATE_TEST_SUITE_P(files, plot_numbers,
                         ::testing::Values("ffmpeg_svcd.mpg", "mplex_4.mpg", "ffmpeg_dvd.vob", "two_audio.mpg",
                                           "mplex_8.mpg"),
                         media_test_name);

}  // namespace
