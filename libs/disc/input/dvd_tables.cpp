/*
 * Checks the parsed tables of a DVD's information files against each other and against the limits
 * in formats::dvd, and returns the breaches as findings. Each judging function sets up one
 * collector per kind of fault, walks the tables adding a place for every breach, and at the end
 * lets the collectors that counted something write their finding. A fault that repeats therefore
 * gives one finding with a count and its first place, not a long list. The parsed structures are
 * only read, and the places in the messages number titles, chains, programs and cells from 1,
 * while the vectors count from 0.
 */
#include "dvd_tables.h"

#include <string>

#include "disc_formats.h"

namespace disc_input::detail {
namespace {

// A kind of fault in one file: how often, and the first.
class found_in {
public:
    found_in(std::string file, findings::tag tag, std::string what, std::string limit)
        : file_(std::move(file)), tag_(tag), what_(std::move(what)), limit_(std::move(limit)) {}
    // Only the first place is kept, later ones just raise the count, so the order in which a
    // caller walks its tables decides which place the message names.
    void add(const std::string &place) {
        if (count_++ == 0) first_ = place;
    }
    // Writes nothing when no place was added, so callers can pass all their collectors through
    // without asking first. With three places the text reads "file: what, 3 times, the first:
    // place; limit"; with one, the part about times is left out.
    void into(std::vector<findings::finding> &out) const {
        if (count_ == 0) return;
        out.push_back(findings::tagged(tag_, findings::severity::failure,
                                       file_ + ": " + what_ +
                                           (count_ > 1 ? ", " + std::to_string(count_) + " times, the first" : std::string()) +
                                           ": " + first_ + "; " + limit_,
                                       first_, limit_));
        out.back().count = count_;
    }

private:
    std::string file_;
    findings::tag tag_;
    std::string what_, limit_, first_;
    long long count_ = 0;
};

const formats::format_limits &book = formats::dvd;

// Pads to the width file names use: 3 becomes "03" and 12 stays "12".
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Shared by the manager and the title sets. A table that starts exactly at the last sector passes;
// only a start beyond it is added.
void judge_pointers(std::uint32_t last_sector, const std::vector<ifo::table_pointer> &tables, found_in &out) {
    for (const ifo::table_pointer &t : tables)
        if (t.sector > last_sector)
            out.add(std::string(t.name) + " at sector " + std::to_string(t.sector) + ", the file's last " +
                    std::to_string(last_sector));
}

}  // namespace

// Both kinds of stream feed one collector, so a file over both limits gives a single finding with
// count 2 that names the audio streams, as they are added first.
std::vector<findings::finding> judge_menu(const std::string &file, int audio, int subpictures) {
    found_in streams(file, findings::tag::V023, "More streams than the book allows",
                     "a menu has at most " + std::to_string(book.max_menu_audio_streams) + " audio and " +
                         std::to_string(book.max_menu_subpicture_streams) + " subpicture stream");
    if (audio > book.max_menu_audio_streams) streams.add("the menus' " + std::to_string(audio) + " audio streams");
    if (subpictures > book.max_menu_subpicture_streams)
        streams.add("the menus' " + std::to_string(subpictures) + " subpicture streams");
    std::vector<findings::finding> out;
    streams.into(out);
    return out;
}

std::vector<findings::finding> judge_manager(const ifo::manager &vmg) {
    const std::string file = "VIDEO_TS.IFO";
    found_in pointers(file, findings::tag::V019, "Tables past the end the file gives itself",
                      "a table starts at most at the file's last sector");
    found_in angles(file, findings::tag::V024, "Titles of no angle or of more than 9",
                    "a title has 1 to 9 angles");
    found_in titles(file, findings::tag::V025, "A disc of no title or of more than 99",
                    "a disc has 1 to 99 titles");
    judge_pointers(vmg.last_sector, vmg.tables, pointers);
    // A title of 0 angles is as wrong as one of 10: even a title without a choice of angle counts
    // as having 1.
    for (std::size_t t = 0; t < vmg.titles.size(); ++t)
        if (vmg.titles[t].angles < 1 || vmg.titles[t].angles > 9)
            angles.add("title " + std::to_string(t + 1) + " of " + std::to_string(vmg.titles[t].angles) + " angles");
    if (vmg.titles.empty() || vmg.titles.size() > 99) titles.add(std::to_string(vmg.titles.size()) + " titles");
    std::vector<findings::finding> out;
    // The order of this list is the order of the findings, whatever order the checks ran in.
    for (const found_in *f : {&pointers, &angles, &titles}) f->into(out);
    return out;
}

std::vector<findings::finding> judge_title_set(int number, const ifo::title_set &set) {
    const std::string file = "VTS_" + two_digits(number) + "_0.IFO";
    found_in map(file, findings::tag::V016, "Programs that start at cells their program chain does not have",
                 "each program starts at a cell of its chain, after the program before");
    found_in programs(file, findings::tag::V017, "Program chains of more programs than cells",
                      "a program holds at least one cell");
    found_in chapters(file, findings::tag::V018, "Chapters at program chains or programs the title set does not have",
                      "each chapter names a program of a program chain of the set");
    found_in pointers(file, findings::tag::V019, "Tables past the end the file gives itself",
                      "a table starts at most at the file's last sector");
    // Filled from two places, the cells of the program chains and the cell address table, so its
    // count is the sum of both.
    found_in ids(file, findings::tag::V022, "Cells of VOB or cell id 0", "VOB and cell ids count from 1");
    found_in streams(file, findings::tag::V023, "More streams than the book allows",
                     "a title has at most " + std::to_string(book.max_audio_streams) + " audio and " +
                         std::to_string(book.max_subpicture_streams) + " subpicture streams");
    judge_pointers(set.last_sector, set.tables, pointers);
    for (std::size_t c = 0; c < set.chains.size(); ++c) {
        const ifo::program_chain &pgc = set.chains[c];
        const std::string chain = "program chain " + std::to_string(c + 1);
        // Signed, because it is compared with program and cell numbers held as int; an unsigned
        // count would turn a negative number into a huge one.
        const int cells = static_cast<int>(pgc.cells.size());
        // Each program needs a first cell of its own, so a chain of 3 programs over 2 cells cannot
        // be laid out.
        if (pgc.programs > cells)
            programs.add(chain + ": " + std::to_string(pgc.programs) + " programs, " + std::to_string(cells) + " cells");
        // Starts below the lowest valid cell, so the first program is held only to the range from
        // 1 to the number of cells.
        int before = 0;
        for (std::size_t p = 0; p < pgc.program_map.size(); ++p) {
            const int first = pgc.program_map[p];
            // Starts must rise strictly. In a chain of 4 cells a map of 1, 3, 3 has its third
            // program reported, as it would leave the second without a cell.
            if (first < 1 || first > cells || first <= before)
                map.add(chain + ", program " + std::to_string(p + 1) + " at cell " + std::to_string(first) + " of " +
                        std::to_string(cells));
            // Taken from a reported entry too, so the next program is compared with what the map
            // says: with 5 cells, a map of 1, 9, 2 counts two faults, 9 for its range and 2 for
            // coming after 9.
            before = first;
        }
        for (std::size_t i = 0; i < pgc.cells.size(); ++i)
            if (pgc.cells[i].vob_id == 0 || pgc.cells[i].cell_id == 0)
                ids.add(chain + ", cell " + std::to_string(i + 1) + ": VOB " + std::to_string(pgc.cells[i].vob_id) +
                        " cell " + std::to_string(pgc.cells[i].cell_id));
    }
    // This table lists cells by the same pair of ids, so it is held to the same rule even where
    // the chains are in order.
    for (const ifo::cell_address &a : set.addresses)
        if (a.vob_id == 0 || a.cell_id == 0)
            ids.add("the cell address table: VOB " + std::to_string(a.vob_id) + " cell " + std::to_string(a.cell_id));
    for (std::size_t t = 0; t < set.parts.size(); ++t)
        for (std::size_t p = 0; p < set.parts[t].size(); ++p) {
            const ifo::part &part = set.parts[t][p];
            // Chapters name chains from 1, so chain 2 is chains[1]. The test for at least 1 comes
            // before the cast, which would make a negative number huge.
            const bool chain = part.chain >= 1 && static_cast<std::size_t>(part.chain) <= set.chains.size();
            // The order of the tests matters: chains is indexed only once `chain` is known to be
            // true, and the message below picks its branch by the same flag. A chapter at program
            // 4 of a chain with 3 programs is reported with that 3, one at chain 5 of 2 with the
            // number of chains.
            if (!chain || part.program < 1 || part.program > set.chains[static_cast<std::size_t>(part.chain - 1)].programs)
                chapters.add("title " + std::to_string(t + 1) + " of the set, chapter " + std::to_string(p + 1) +
                             " at program " + std::to_string(part.program) + " of program chain " +
                             std::to_string(part.chain) +
                             (chain ? ", which has " + std::to_string(set.chains[static_cast<std::size_t>(part.chain - 1)].programs)
                                    : ", of " + std::to_string(set.chains.size()) + " chains"));
        }
    if (set.titles.audio_streams > book.max_audio_streams)
        streams.add("the titles' " + std::to_string(set.titles.audio_streams) + " audio streams");
    if (set.titles.subpicture_streams > book.max_subpicture_streams)
        streams.add("the titles' " + std::to_string(set.titles.subpicture_streams) + " subpicture streams");
    std::vector<findings::finding> out;
    for (const found_in *f : {&map, &programs, &chapters, &pointers, &ids, &streams}) f->into(out);
    return out;
}

}  // namespace disc_input::detail
