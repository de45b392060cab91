// A DVD image as a player reads it, beyond what its files hold.
#include <cctype>
#include <map>

#include "disc_files.h"

namespace disc_input::detail {
namespace {

constexpr std::uint64_t sector = 2048;
constexpr std::uint64_t ecc_block_sectors = 16;  // a scratch takes a block's sectors together

// The words come last here but third in findings::tagged, after the severity, so mind the order
// when changing either call. The finding goes to the end of the list, and judge_image relies on
// that when it sets a count through back().
void add(disc &d, findings::tag tag, findings::severity level, const std::string &found, const std::string &limit,
         const std::string &words) {
    d.findings.push_back(findings::tagged(tag, level, words, found, limit));
}

// VIDEO_TS.IFO or VTS_01_1.VOB as the book writes them: players look a
// name up as it stands.
bool book_name(const std::string &name) {
    const std::size_t dot = name.find('.');
    // One to eight characters before the first dot and exactly three after it: VTS_01_1.VOB has
    // its dot at 8 and 12 - 8 - 1 = 3.
    if (dot == std::string::npos || dot == 0 || dot > 8 || name.size() - dot - 1 != 3) return false;
    // The casts to unsigned char are needed because isupper and isdigit are undefined for negative
    // values, which a plain char above 127 can be.
    for (const char c : name)
        if (c != '.' && c != '_' && !std::isupper(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::uint64_t first_sector(const disc_file &f) { return f.pieces.empty() ? 0 : f.pieces.front().offset / sector; }
std::uint64_t last_sector(const disc_file &f) {
    // The end is rounded up to a whole sector, then one is taken off to name the last sector
    // touched. A piece at byte 4096 of 2049 bytes ends at 6145, and (6145 + 2047) / 2048 - 1 = 3,
    // so it lies in sectors 2 and 3.
    return f.pieces.empty() ? 0 : (f.pieces.back().offset + f.pieces.back().length + sector - 1) / sector - 1;
}

// The files of one set ("VIDEO_TS" or "VTS_01") in the order the book
// lays them on the disc: information file, menu VOB, title VOBs, backup.
void judge_set_layout(const std::string &stem, const std::vector<const disc_file *> &in_order, disc &d) {
    const disc_file *ifo = nullptr, *bup = nullptr;
    for (const disc_file *f : in_order) {
        // Needs names of at least three characters, or the subtraction wraps; judge_image passes
        // on only names of five or more.
        const std::string ext = lower(f->name.substr(f->name.size() - 3));
        if (ext == "ifo") ifo = f;
        if (ext == "bup") bup = f;
    }
    for (std::size_t i = 1; i < in_order.size(); ++i)
        if (first_sector(*in_order[i]) <= first_sector(*in_order[i - 1])) {
            add(d, findings::tag::V004, findings::severity::warning,
                in_order[i]->name + " at sector " + std::to_string(first_sector(*in_order[i])) + ", " +
                    in_order[i - 1]->name + " at " + std::to_string(first_sector(*in_order[i - 1])),
                "information file, menu VOB, title VOBs, backup, in that order",
                "The files of " + stem + " out of the order the DVD-Video book lays them in: " + in_order[i]->name +
                    " lies before " + in_order[i - 1]->name);
            // One finding a set is enough, since a single misplaced file can put several
            // neighbours out of order.
            break;
        }
    // Dividing by 16 gives the block a sector lies in. An information file ending at sector 300 is
    // in block 18, which runs from 288 to 303, so a backup starting at 303 is reported and one at
    // 304 is not.
    if (ifo != nullptr && bup != nullptr && last_sector(*ifo) / ecc_block_sectors == first_sector(*bup) / ecc_block_sectors)
        add(d, findings::tag::V005, findings::severity::warning,
            ifo->name + " ends at sector " + std::to_string(last_sector(*ifo)) + ", " + bup->name + " starts at " +
                std::to_string(first_sector(*bup)),
            "a backup in another 16-sector ECC block than its information file",
            "A backup in the ECC block of its information file: " + bup->name + " and " + ifo->name +
                " share sectors one scratch takes together");
}

}  // namespace

// The sector arithmetic holds only for pieces whose offsets count from the image's start, as
// read_image makes them. A folder's files each start at offset 0 of their own, and read_folder
// does not call this.
void judge_image(const std::vector<disc_file> &video_ts, bool by_udf, bool has_audio_ts, disc &d) {
    using findings::severity;
    using findings::tag;
    if (!by_udf)
        add(d, tag::V002, severity::failure, "ISO 9660 only", "a UDF file system",
            "A DVD-Video image without UDF: players and libdvdread read a DVD's files by its UDF");
    long long odd_names = 0;
    const disc_file *first_odd = nullptr;
    for (const disc_file &f : video_ts)
        if (!book_name(f.name) && odd_names++ == 0) first_odd = &f;
    if (first_odd != nullptr) {
        add(d, tag::V003, severity::failure, first_odd->name, "upper-case 8.3 names (VIDEO_TS.IFO, VTS_01_1.VOB)",
            "Names in VIDEO_TS a player does not find" +
                (odd_names > 1 ? ", " + std::to_string(odd_names) + " of them, the first " : std::string(": ")) +
                first_odd->name + ", where the DVD-Video book names files in upper case, eight letters and three");
        // Must directly follow the add above, as back() has to be the V003 finding.
        d.findings.back().count = odd_names;
    }
    if (!has_audio_ts)
        add(d, tag::V006, severity::warning, "no AUDIO_TS", "an AUDIO_TS folder beside VIDEO_TS",
            "No AUDIO_TS folder: some players look for it, empty as it is on a video disc");
    // Each set's files by their kind's order, read off their names.
    std::map<std::string, std::map<int, const disc_file *>> sets;
    for (const disc_file &f : video_ts) {
        const std::string name = lower(f.name);
        if (name.size() < 5) continue;
        const std::string ext = name.substr(name.size() - 3);
        std::string stem;
        int rank = -1;
        if (name.rfind("video_ts.", 0) == 0) {
            stem = "VIDEO_TS";
            rank = ext == "ifo" ? 0 : ext == "vob" ? 1 : ext == "bup" ? 99 : -1;
        } else if (name.size() == 12 && name.rfind("vts_", 0) == 0 && name[6] == '_') {
            stem = f.name.substr(0, 6);
            // A character that is no digit gives a value outside 0 to 9, which the range tests
            // below turn into rank -1.
            const int part = name[7] - '0';
            // VTS_01_0.VOB, the menu, gets rank 1 and VTS_01_1.VOB to VTS_01_9.VOB get 2 to 10, so
            // 99 keeps the backup behind them all.
            rank = ext == "ifo" && part == 0 ? 0 : ext == "vob" && part >= 0 && part <= 9 ? 1 + part
                   : ext == "bup" && part == 0 ? 99 : -1;
        }
        if (rank >= 0) sets[stem][rank] = &f;
    }
    // Sets are judged one at a time; how they lie relative to each other is not looked at. The
    // inner map hands its files out by rising rank, and a missing rank just makes its neighbours
    // adjacent.
    for (const auto &[stem, files] : sets) {
        std::vector<const disc_file *> in_order;
        for (const auto &[rank, f] : files) in_order.push_back(f);
        judge_set_layout(stem, in_order, d);
    }
}

}  // namespace disc_input::detail
