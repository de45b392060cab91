// Every title of the test discs as the disc reader reads it, held to
// libdvdread's reading of the same disc (oracle/DISC.txt, written by
// ifo_oracle.c when the discs are made): the IFO's playback time as frames
// at its frame rate, each cell's sectors, the time map and the VOBU
// address map, and the frames the title's pictures show, their repeated
// fields counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disc_input.h"

namespace {

// One cell as the oracle's "cell" line gives it: the first two numbers. The cell's time, which
// follows them on that line, is not kept.
struct oracle_cell {
    std::uint32_t first = 0, last = 0;
};

// One "title" line together with the lines after it, up to the next "title". A title whose program
// chain has no time map gets no such line, so time_unit stays 0 and time_map empty, and the disc
// reader is expected to report the same.
struct oracle_title {
    long long frames = 0;
    int rate = 0;
    std::vector<oracle_cell> cells;
    int time_unit = 0;
    std::vector<std::uint32_t> time_map, vobu_map;
};

// Takes the numbers left on the line, stopping at its end or at the first word that is no number.
// What stands before the list, the keyword and for a time map its unit, has to be read off first.
std::vector<std::uint32_t> sectors(std::istringstream &fields) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t s = 0; fields >> s;) out.push_back(s);
    return out;
}

// With the variable unset the result is empty and paths begin at "/", so the oracle's file is not
// found and the test stops at its check for an empty reading.
std::string media_dir() {
    const char *dir = std::getenv("VETRO_DISC_MEDIA");
    return dir == nullptr ? std::string() : dir;
}

// A file that cannot be opened gives no titles, which the caller must check. Lines opening with
// another word, such as "log", are passed over.
std::vector<oracle_title> oracle(const std::string &disc) {
    std::ifstream in(media_dir() + "/oracle/" + disc + ".txt");
    std::vector<oracle_title> titles;
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields >> word;
        int skip = 0, h = 0, m = 0, s = 0, f = 0, rate = 0;
        if (word == "title") {
            // The five skipped numbers are the title, its title set, its number there, its
            // chapters and its angles. The cell count at the end is left unread, since the "cell"
            // lines are counted instead.
            fields >> skip >> skip >> skip >> skip >> skip >> h >> m >> s >> f >> rate;
            titles.emplace_back();
            // For 0 h 0 min 3 s and 12 frames at 25: ((0 * 60 + 0) * 60 + 3) * 25 + 12 = 87. NTSC
            // counts at the nominal 30, so 40 s are 1200 frames.
            titles.back().frames = ((h * 60LL + m) * 60 + s) * rate + f;
            titles.back().rate = rate;
        } else if (word == "cell" && !titles.empty()) {
            oracle_cell c;
            fields >> c.first >> c.last;
            titles.back().cells.push_back(c);
        } else if (word == "time_map" && !titles.empty()) {
            fields >> titles.back().time_unit;
            titles.back().time_map = sectors(fields);
        } else if (word == "vobu_map" && !titles.empty()) {
            titles.back().vobu_map = sectors(fields);
        }
    }
    return titles;
}

// The parameter names both the disc under the media directory and its reading, oracle/NAME.txt.
class ifo_oracle_test : public ::testing::TestWithParam<const char *> {};

TEST_P(ifo_oracle_test, every_title_reads_as_libdvdread_reads_it) {
    const std::vector<oracle_title> want = oracle(GetParam());
    ASSERT_FALSE(want.empty()) << "no oracle reading of " << GetParam() << " in " << media_dir();
    const disc_io::file_ops &files = disc_io::system_files();
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(disc_input::open_disc(files, media_dir() + "/" + GetParam(), d, error), disc_input::opened::disc)
        << error;
    std::size_t titles = 0;
    // Menus have no line in the oracle, so they are left out of the count. The loop below uses one
    // index for both lists and so relies on the titles standing before the menus in d.units.
    for (const disc_input::unit &u : d.units) titles += u.menu ? 0 : 1;
    ASSERT_EQ(titles, want.size());
    for (std::size_t t = 0; t < want.size(); ++t) {
        SCOPED_TRACE(d.units[t].name);
        // A title that repeats an earlier unit is compared through that unit: with same_as 0,
        // title index 2 is read from d.units[0]. An index not below t means the title stands for
        // itself.
        const disc_input::unit &u = d.units[t].same_as < t ? d.units[d.units[t].same_as] : d.units[t];
        EXPECT_EQ(u.ifo_time.rate, want[t].rate);
        EXPECT_EQ(u.ifo_time.frames, want[t].frames);
        ASSERT_EQ(u.cells.size(), want[t].cells.size());
        for (std::size_t c = 0; c < u.cells.size(); ++c) {
            EXPECT_EQ(u.cells[c].first, want[t].cells[c].first) << "cell " << c + 1;
            EXPECT_EQ(u.cells[c].last, want[t].cells[c].last) << "cell " << c + 1;
        }
        EXPECT_EQ(u.time_unit, want[t].time_unit);
        EXPECT_EQ(u.time_map, want[t].time_map);
        ASSERT_TRUE(u.vobu_map);
        EXPECT_EQ(*u.vobu_map, want[t].vobu_map);
        auto source = disc_input::open_unit(files, d, u, error);
        ASSERT_TRUE(source) << error;
        program_stream::probe_result r;
        program_stream::read_error fault;
        ASSERT_TRUE(program_stream::read_program_stream(*source, r, fault)) << fault.message;
        ASSERT_NE(r.first_video(), nullptr);
        // Two fields make a frame. Four film pictures shown for 3, 2, 3 and 2 fields are 10
        // fields, so 5 frames, where counting pictures would give 4. One frame of difference is
        // allowed.
        EXPECT_NEAR(static_cast<double>(r.first_video()->fields / 2), static_cast<double>(want[t].frames), 1.0);
    }
}

// A folder and its images (one without backups); PAL 3 s and 12 frames;
// NTSC of 2 and 40 s and film with soft pulldown; IFOs damaged where their
// backups are not, in a folder and an image; seek tables edited.
INSTANTIATE_TEST_SUITE_P(discs, ifo_oracle_test,
                         ::testing::Values("dvd", "udf.iso", "no_bup.iso", "pal_frames", "ntsc", "zeroed_vts",
                                           "zeroed_vmg", "zeroed_vts.iso", "seek_vobu_map", "seek_time_map",
                                           "tables_chapter", "tables_pointers", "tables_titles"));

// The tables held to each other and to the book's limits, a case a check:
// the tag the disc reader gives, and the field libdvdread doubts in its
// log when it opens the same disc ("" where it reads on without a word).
struct table_case {
    const char *disc;
    findings::tag tag;
    const char *libdvdread;
};

// Keeps just the failed checks and the refused files; whatever else libdvdread logs does not count
// as a doubt.
std::vector<std::string> logged(const std::string &disc) {
    std::ifstream in(media_dir() + "/oracle/" + disc + ".txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("log CHECK_VALUE", 0) == 0 || line.rfind("log open failed", 0) == 0) out.push_back(line);
    return out;
}

class ifo_tables_test : public ::testing::TestWithParam<table_case> {};

TEST_P(ifo_tables_test, each_check_as_libdvdread_doubts_it) {
    const table_case &c = GetParam();
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(disc_input::open_disc(disc_io::system_files(), media_dir() + "/" + c.disc, d, error),
              disc_input::opened::disc)
        << error;
    // Findings are kept in two places, on the disc and on each unit, and a check may report in
    // either.
    std::vector<findings::tag> tags;
    for (const findings::finding &f : d.findings) tags.push_back(f.code);
    for (const disc_input::unit &u : d.units)
        for (const findings::finding &f : u.failures) tags.push_back(f.code);
    EXPECT_NE(std::find(tags.begin(), tags.end(), c.tag), tags.end()) << findings::tag_name(c.tag);
    // A disc damaged for one check must not set off others; V021 alone is tolerated beside the
    // expected tag.
    for (const findings::tag t : tags) EXPECT_TRUE(t == c.tag || t == findings::tag::V021) << findings::tag_name(t);
    const std::vector<std::string> log = logged(c.disc);
    if (*c.libdvdread == '\0') {
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front();
        return;
    }
    // Without this the loop below would pass on an empty log.
    ASSERT_FALSE(log.empty()) << "libdvdread doubted nothing in " << c.disc;
    for (const std::string &line : log) EXPECT_NE(line.find(c.libdvdread), std::string::npos) << line;
}

// The last text of a case is part of the condition libdvdread prints when its check fails. V023
// has two cases, for the audio streams of the titles and of the menu.
INSTANTIATE_TEST_SUITE_P(
    cases, ifo_tables_test,
    ::testing::Values(table_case{"tables_program_map", findings::tag::V016, ""},
                      table_case{"tables_chapter", findings::tag::V018, ""},
                      table_case{"tables_pointers", findings::tag::V019, "<= vtsi_mat->vtsi_last_sector"},
                      table_case{"tables_cell_id", findings::tag::V022, "cell_id > 0"},
                      table_case{"tables_audio", findings::tag::V023, "nr_of_vts_audio_streams <= 8"},
                      table_case{"tables_angles", findings::tag::V024, "nr_of_angles < 10"},
                      table_case{"tables_titles", findings::tag::V025, "nr_of_srpts < 100"},
                      table_case{"menu_audio", findings::tag::V023, "nr_of_vtsm_audio_streams <= 1"}));

// One disc that raises two tags, which the parameterized test would reject. Their order is
// compared too.
TEST(ifo_tables_test, programs_beyond_cells_leave_programs_at_no_cell) {
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(disc_input::open_disc(disc_io::system_files(), media_dir() + "/tables_programs", d, error),
              disc_input::opened::disc);
    std::vector<std::string> tags;
    for (const findings::finding &f : d.units[0].failures) tags.push_back(f.tag_text());
    EXPECT_EQ(tags, (std::vector<std::string>{"V016", "V017"}));
    // The whole line is compared, with libdvdread's own source line number in it, so a reading
    // made with a release where that check has moved needs this text changed.
    EXPECT_EQ(logged("tables_programs"),
              std::vector<std::string>(2, "log CHECK_VALUE failed in src/ifo_read.c:898 for pgc->nr_of_programs <= pgc->nr_of_cells"));
}

// The counterpart to the damaged discs: here not even V021 is accepted.
TEST(ifo_tables_test, an_authored_disc_has_none) {
    disc_input::disc d;
    std::string error;
    ASSERT_EQ(disc_input::open_disc(disc_io::system_files(), media_dir() + "/dvd", d, error), disc_input::opened::disc);
    EXPECT_TRUE(d.findings.empty());
    for (const disc_input::unit &u : d.units) EXPECT_TRUE(u.failures.empty()) << u.name;
    EXPECT_TRUE(logged("dvd").empty());
}

}  // namespace
