// A DVD-Video's titles and menus from its IFO files.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "disc_files.h"
#include "dvd_tables.h"
#include "ifo.h"

namespace disc_input::detail {
namespace {

// Pieces count bytes while cells count sectors. The 64-bit type matters: it widens the 32-bit
// sector numbers multiplied by it, which would otherwise wrap at 4 GiB.
constexpr std::uint64_t sector = 2048;
// A VOB file holds at most 1 GiB (dvdauthor starts the next at 524,272 sectors).
constexpr std::uint64_t vob_limit_sectors = 524288;

std::string two_digits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// "0:00:03 and 12 frames at 25 frames/s".
std::string time_text(const ifo::playback_time &t) {
    char text[80];
    std::snprintf(text, sizeof text, "%d:%02d:%02d and %d frame%s %s", t.hours, t.minutes, t.seconds, t.frames,
                  t.frames == 1 ? "" : "s",
                  t.frame_rate == 25 ? "at 25 frames/s" : t.frame_rate == 30 ? "at 29.97 frames/s" : "at no frame rate");
    return text;
}

// An information file, or its backup (.BUP) where the file does not read;
// a backup that differs, or none, is said. `missing` gathers the backups
// not there.
template <class Table>
bool read_info(const disc_io::file_ops &ops, const std::vector<disc_file> &files, const disc_file &ifo,
               const std::string &stem, bool (*parse)(const std::uint8_t *, std::size_t, Table &, std::string &),
               Table &out, disc &d, std::vector<std::string> &missing, std::string &error) {
    const disc_file *bup = disc_io::find_named(files, stem + ".BUP");
    std::vector<std::uint8_t> bytes, backup;
    bool read = read_file(ops, d, ifo, ifo_limit, bytes, error);
    if (read && !parse(bytes.data(), bytes.size(), out, error)) {
        error = ifo.name + ": " + error;
        read = false;
    }
    // A missing backup fails nothing by itself: the result is then that of the information file
    // alone, with `error` already set if it did not read.
    if (bup == nullptr) {
        missing.push_back(stem + ".BUP");
        return read;
    }
    std::string why;
    // The backup is read even when the information file parsed, since only a comparison of the
    // bytes shows that the two differ. Its own fault goes to `why`, which keeps `error` for the
    // information file.
    const bool backup_read = read_file(ops, d, *bup, ifo_limit, backup, why);
    if (read) {
        if (!backup_read || backup != bytes) {
            // Where one file is the start of the other, the loop stops at the shorter one's
            // length, and that is the byte the warning names.
            std::size_t at = 0;
            while (at < bytes.size() && at < backup.size() && bytes[at] == backup[at]) ++at;
            d.warnings.push_back(ifo.name + " and its backup " + bup->name + " differ (" +
                                 (backup_read ? std::to_string(bytes.size()) + " and " + std::to_string(backup.size()) +
                                                    " bytes, the first difference at byte " + std::to_string(at)
                                              : why) +
                                 "): the IFO is read");
        }
        return true;
    }
    // The backup is parsed into a table of its own, so nothing a failed parse left in `out` mixes
    // with it; `out` is replaced only once the backup has parsed.
    Table from_backup;
    if (!backup_read || !parse(backup.data(), backup.size(), from_backup, why)) {
        error += "; its backup " + bup->name + ": " + why;
        return false;
    }
    // The disc stays readable, so the reason the information file failed becomes a warning, and
    // `error` is emptied for the caller, which goes on.
    d.warnings.push_back(error + ": read from its backup " + bup->name);
    error.clear();
    out = std::move(from_backup);
    return true;
}

// The VOB files of a set, from VTS_nn_1.VOB on (or one menu VOB) as one
// sector space; `from` and `to` the file numbers.
bool vob_space(const std::vector<disc_file> &files, const std::string &stem, int from, int to,
               std::vector<findings::finding> &failures, std::vector<piece> &space, std::uint64_t &bytes) {
    space.clear();
    bytes = 0;
    // A negative number stands for the name without one, so -1 to -1 looks for VIDEO_TS.VOB alone.
    // The first number not found ends the space: sectors count on from file to file, and a file
    // after a gap would have no known place.
    for (int n = from; n <= to; ++n) {
        const std::string name = n < 0 ? stem + ".VOB" : stem + "_" + std::to_string(n) + ".VOB";
        const disc_file *f = disc_io::find_named(files, name);
        if (f == nullptr) break;
        // An oversized file is recorded as a failure but still joins the space, because leaving it
        // out would shift the sectors of the files after it.
        if (f->size > vob_limit_sectors * sector) {
            findings::finding too_large;
            too_large.code = findings::tag::V001;
            too_large.found = std::to_string(f->size) + " bytes";
            too_large.limit = "1 GiB, 524288 sectors";
            too_large.text = "V001:" + f->name + " holds " + std::to_string(f->size) +
                             " bytes, more than a VOB file may (1 GiB, 524288 sectors)";
            failures.push_back(std::move(too_large));
        }
        std::vector<piece> whole;
        slice(f->pieces, 0, f->size, whole);
        space.insert(space.end(), whole.begin(), whole.end());
        bytes += f->size;
    }
    // False both when no file was found and when those found are empty.
    return bytes > 0;
}

// A menu VOB as a stream, with what its information file declares of it.
void add_menu(const std::vector<disc_file> &files, const std::string &stem, const std::string &name,
              std::vector<findings::finding> declared, disc &d) {
    std::vector<piece> space;
    std::uint64_t bytes = 0;
    unit u;
    u.failures = std::move(declared);
    // VIDEO_TS has its menu in VIDEO_TS.VOB, a title set in the file numbered 0. Without such a
    // file, or with an empty one, no unit is added and the declared failures are dropped with `u`.
    if (!vob_space(files, stem, stem == "VIDEO_TS" ? -1 : 0, stem == "VIDEO_TS" ? -1 : 0, u.failures, space, bytes))
        return;
    u.name = name;
    u.detail = stem + (stem == "VIDEO_TS" ? ".VOB" : "_0.VOB");
    u.menu = true;
    u.pieces = space;
    u.bytes = bytes;
    d.units.push_back(std::move(u));
}

// The cells the cell address table lists for a cell, held against its
// playback entry.
void check_addresses(const ifo::title_set &set, const ifo::cell &c, const std::string &where, disc &d) {
    // Without a table there is nothing to hold the cell against, and no warning is given.
    if (set.addresses.empty()) return;
    for (const ifo::cell_address &a : set.addresses)
        if (a.vob_id == c.vob_id && a.cell_id == c.cell_id) {
            // The first entry with the same ids decides. The cell may be shorter than its entry
            // but not reach beyond it: sectors 100 to 250 against an entry of 100 to 200 give a
            // warning, 120 to 180 none.
            if (c.first_sector < a.first_sector || c.last_sector > a.last_sector)
                d.warnings.push_back(where + ": its sectors " + std::to_string(c.first_sector) + " to " +
                                     std::to_string(c.last_sector) + " lie outside those the cell address table gives (" +
                                     std::to_string(a.first_sector) + " to " + std::to_string(a.last_sector) + ")");
            return;
        }
    d.warnings.push_back(where + ": VOB " + std::to_string(c.vob_id) + " cell " + std::to_string(c.cell_id) +
                         " is not in the cell address table");
}

}  // namespace

// Works in three passes: the manager and its menu, then each title set's tables, menu and VOB
// space, then the titles, whose cells are cut out of those spaces. The title sets come first
// because a title refers to its set by number. Menus enter `d.units` before the titles, and the
// end of the function puts them behind. A false return can leave `d` partly filled.
bool read_dvd(const disc_io::file_ops &ops, const std::vector<disc_file> &video_ts, disc &d, std::string &error) {
    const disc_file *vmg_file = disc_io::find_named(video_ts, "VIDEO_TS.IFO");
    if (vmg_file == nullptr) {
        error = "no VIDEO_TS.IFO in the VIDEO_TS folder";
        return false;
    }
    ifo::manager vmg;
    std::vector<std::string> missing;
    if (!read_info(ops, video_ts, *vmg_file, "VIDEO_TS", ifo::read_manager, vmg, d, missing, error)) return false;
    for (findings::finding &f : judge_manager(vmg)) d.findings.push_back(std::move(f));
    add_menu(video_ts, "VIDEO_TS", "menu of the video manager",
             judge_menu("VIDEO_TS.IFO", vmg.menu_audio_streams, vmg.menu_subpicture_streams), d);
    // These three vectors run in parallel, title set n at index n - 1, and are sized once, so
    // references into them stay valid through the loops below.
    std::vector<ifo::title_set> sets(static_cast<std::size_t>(vmg.title_sets));
    std::vector<std::vector<piece>> spaces(sets.size());
    std::vector<std::vector<findings::finding>> set_failures(sets.size());
    for (int n = 1; n <= vmg.title_sets; ++n) {
        const std::string stem = "VTS_" + two_digits(n);
        const disc_file *f = disc_io::find_named(video_ts, stem + "_0.IFO");
        if (f == nullptr) {
            error = "title set " + std::to_string(n) + " has no " + stem + "_0.IFO";
            return false;
        }
        if (!read_info(ops, video_ts, *f, stem + "_0", ifo::read_title_set, sets[static_cast<std::size_t>(n - 1)], d,
                       missing, error))
            return false;
        const ifo::title_set &set = sets[static_cast<std::size_t>(n - 1)];
        // Failures are gathered per title set, the VOB size ones from `vob_space` included, and
        // copied later to each title of the set that has its own stream.
        for (findings::finding &x : judge_title_set(n, set)) set_failures[static_cast<std::size_t>(n - 1)].push_back(std::move(x));
        add_menu(video_ts, stem, "menu of title set " + std::to_string(n),
                 judge_menu(stem + "_0.IFO", set.menu_audio_streams, set.menu_subpicture_streams), d);
        std::uint64_t vob_bytes = 0;
        // Title VOBs are numbered 1 to 9; number 0 is the menu. A title set without any fails the
        // whole disc, whether or not a title names it.
        if (!vob_space(video_ts, stem, 1, 9, set_failures[static_cast<std::size_t>(n - 1)],
                       spaces[static_cast<std::size_t>(n - 1)], vob_bytes)) {
            error = "title set " + std::to_string(n) + " has no title VOBs (" + stem + "_1.VOB)";
            return false;
        }
    }
    if (!missing.empty()) {
        std::string names;
        for (const std::string &m : missing) names += (names.empty() ? "" : ", ") + m;
        d.warnings.push_back(names + (missing.size() == 1 ? " is" : " are") +
                             " missing: a damaged IFO would have no backup to be read from");
    }
    // The first title to play each program chain: a title naming it again
    // is the same stream, read once, however many titles claim it.
    std::map<std::pair<int, int>, std::size_t> first_of_chain;
    // One shared copy of the map per title set, so that its titles do not each carry their own.
    std::vector<std::shared_ptr<const std::vector<std::uint32_t>>> vobu_maps;
    for (const ifo::title_set &set : sets) vobu_maps.push_back(std::make_shared<const std::vector<std::uint32_t>>(set.vobu_map));
    for (std::size_t t = 0; t < vmg.titles.size(); ++t) {
        const ifo::title &title = vmg.titles[t];
        const ifo::title_set &set = sets[static_cast<std::size_t>(title.title_set - 1)];
        const std::string name = "title " + std::to_string(t + 1);
        // The title's number comes from the manager and the list it indexes from the title set's
        // own file, so the two can disagree. Both this number and the chain found through it count
        // from 1.
        if (title.set_title < 1 || static_cast<std::size_t>(title.set_title) > set.title_chains.size()) {
            error = "VIDEO_TS.IFO: " + name + " is title " + std::to_string(title.set_title) + " of title set " +
                    std::to_string(title.title_set) + ", which has " + std::to_string(set.title_chains.size());
            return false;
        }
        const int chain = set.title_chains[static_cast<std::size_t>(title.set_title - 1)];
        const ifo::program_chain &pgc = set.chains[static_cast<std::size_t>(chain - 1)];
        // Stores the index this title's unit is about to take. That holds because a title that
        // gets past here either adds exactly one unit or fails the disc.
        const auto [first, is_new] = first_of_chain.try_emplace({title.title_set, chain}, d.units.size());
        if (!is_new) {
            // The reference is last used before the push below, which may move the units.
            const unit &original = d.units[first->second];
            unit u;
            u.name = name;
            u.detail = "title set " + std::to_string(title.title_set) + ", its title " +
                       std::to_string(title.set_title) + ", the same program chain as " + original.name;
            // Points at the title that holds the pieces, not at another repeat, since the map
            // keeps the first title's index.
            u.same_as = first->second;
            u.ifo_time = original.ifo_time;
            u.bytes = original.bytes;
            d.units.push_back(std::move(u));
            continue;
        }
        const std::vector<piece> &space = spaces[static_cast<std::size_t>(title.title_set - 1)];
        std::uint64_t space_sectors = 0;
        for (const piece &p : space) space_sectors += p.length / sector;
        unit u;
        u.name = name;
        u.failures = set_failures[static_cast<std::size_t>(title.title_set - 1)];
        // Without a valid time the count stays at -1, meaning none.
        if (pgc.time.valid) u.ifo_time = {pgc.time.total_frames(), pgc.time.frame_rate};
        int other_angles = 0;
        for (std::size_t c = 0; c < pgc.cells.size(); ++c) {
            const ifo::cell &cell = pgc.cells[c];
            const std::string where = name + ", cell " + std::to_string(c + 1);
            // An angle block holds a cell for each angle: the first is read.
            if (cell.block_type == 1 && cell.block_mode >= 2) {
                // Mode 1, the block's first cell, falls through and is read; 2 and 3 are skipped.
                // A block of three angles thus gives one cell and a count of two others.
                ++other_angles;
                continue;
            }
            // Sectors count from 0, so a space of 1000 sectors ends at 999 and a cell ending at
            // 1000 is refused.
            if (cell.last_sector >= space_sectors) {
                error = "VTS_" + two_digits(title.title_set) + "_0.IFO: " + where + " ends at sector " +
                        std::to_string(cell.last_sector) + ", past the title VOBs' " + std::to_string(space_sectors) +
                        " sectors";
                return false;
            }
            check_addresses(set, cell, where, d);
            // `u.bytes` does not yet include this cell, so it is the cell's start in the stream.
            // Cells of 10 and 5 sectors give a single entry, 20480.
            if (!u.cells.empty()) u.cell_starts.push_back(u.bytes);
            std::vector<piece> cut;
            // The last sector is included, hence the + 1: sectors 100 to 149 are 50 sectors,
            // 102400 bytes from byte 204800.
            slice(space, cell.first_sector * sector, (std::uint64_t{cell.last_sector} - cell.first_sector + 1) * sector, cut);
            for (const piece &p : cut) {
                // Cells that lie one after another in the same host file merge into one piece, so
                // a run of them is not split at each cell boundary. `cell_starts` still keeps the
                // boundaries.
                if (!u.pieces.empty() && u.pieces.back().file == p.file && u.pieces.back().offset + u.pieces.back().length == p.offset)
                    u.pieces.back().length += p.length;
                else
                    u.pieces.push_back(p);
            }
            u.bytes += (std::uint64_t{cell.last_sector} - cell.first_sector + 1) * sector;
            u.cells.push_back({cell.first_sector, cell.last_sector, cell.vob_id, cell.cell_id,
                               cell.time.valid ? frame_count{cell.time.total_frames(), cell.time.frame_rate} : frame_count{}});
        }
        u.angle_block = other_angles > 0;
        if (!set.vobu_map.empty()) u.vobu_map = vobu_maps[static_cast<std::size_t>(title.title_set - 1)];
        // There may be fewer time maps than program chains: chain 3 with two maps keeps a
        // `time_unit` of 0, which means no map.
        if (static_cast<std::size_t>(chain) <= set.time_maps.size()) {
            u.time_unit = set.time_maps[static_cast<std::size_t>(chain - 1)].unit_seconds;
            u.time_map = set.time_maps[static_cast<std::size_t>(chain - 1)].sectors;
        }
        {
            const ifo::stream_attributes &a = set.titles;
            u.claimed = {true, a.mpeg_version, a.line_system, a.aspect == 3, a.audio_streams, a.subpicture_streams};
        }
        u.detail = "title set " + std::to_string(title.title_set) + ", its title " + std::to_string(title.set_title) +
                   ", " + std::to_string(title.chapters) + " chapter" + (title.chapters == 1 ? "" : "s") + ", " +
                   std::to_string(u.cells.size()) + " cell" + (u.cells.size() == 1 ? "" : "s") +
                   (other_angles > 0 ? " of the first angle (" + std::to_string(other_angles) + " of other angles left)" : "") +
                   ", " +
                   (pgc.time.valid ? time_text(pgc.time) : std::string("no valid playback time")) + " in the IFO";
        // `u.cells` holds only the cells kept, so a chain whose cells were all skipped as other
        // angles also ends here.
        if (u.cells.empty()) {
            error = "VIDEO_TS.IFO: " + name + " has no cells to play";
            return false;
        }
        d.units.push_back(std::move(u));
    }
    // The titles first, in their order; the menus after them. The menus
    // came first, so a title's index moves down by their count.
    const std::size_t menus = d.units.size() - vmg.titles.size();
    // The partition has to be stable: `same_as` indexes and title order rely on the titles keeping
    // their sequence.
    std::stable_partition(d.units.begin(), d.units.end(), [](const unit &u) { return !u.menu; });
    // With two menus in front, the first title moves from index 2 to 0, and a repeat of it has its
    // `same_as` changed from 2 to 0 as well.
    for (unit &u : d.units)
        if (u.same_as != static_cast<std::size_t>(-1)) u.same_as -= menus;
    return true;
}

}  // namespace disc_input::detail
