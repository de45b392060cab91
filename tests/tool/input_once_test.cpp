// A disc is opened once and each of its streams then read on its own: its
// information files are read while it is opened and never again, and no
// file is opened twice for one stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "file_access.h"
#include "probe_job.h"

namespace {

std::map<std::string, int> opens;

void *counted_open(const std::string &path, std::string &error) {
    ++opens[path.substr(path.find_last_of("/\\") + 1)];
    return disc_io::system_files().open(path, error);
}

disc_io::file_ops counted_files() {
    disc_io::file_ops ops = disc_io::system_files();
    ops.open = counted_open;
    return ops;
}

TEST(input_once, a_folders_information_files_are_read_when_it_is_opened_only) {
    const char *dir = std::getenv("VETRO_DISC_MEDIA");
    ASSERT_NE(dir, nullptr);
    const disc_io::file_ops files = counted_files();
    vetro_check::probe_setup setup;
    setup.files = &files;
    vetro_check::opened_input input;
    std::string error;
    opens.clear();
    ASSERT_TRUE(vetro_check::open_input(std::string(dir) + "/dvd/VIDEO_TS", setup, input, error)) << error;
    ASSERT_EQ(input.streams(), 3u);
    for (const auto &[name, count] : opens) EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(opens.count("VIDEO_TS.IFO"), 1u);
    for (std::size_t i = 0; i < input.streams(); ++i) {
        opens.clear();
        vetro_check::probe_report report;
        ASSERT_TRUE(vetro_check::probe_opened(input, i, setup, report, error)) << error;
        EXPECT_GT(report.stream.packs, 0) << i;
        for (const auto &[name, count] : opens) {
            EXPECT_EQ(name.find(".IFO"), std::string::npos) << name << " read again for stream " << i;
            EXPECT_EQ(count, 1) << name << " for stream " << i;
        }
    }
}

}  // namespace
