// Discs as people keep them: a VIDEO_TS folder (or the folder above it), a
// DVD-Video image (ISO 9660, or the UDF bridge), a VCD or SVCD image (.cue
// with its .bin, or the .bin alone). Each is read into the streams it
// plays: a DVD's titles (their cells, in the order the IFO gives, from the
// title VOBs) and menus, a Video CD's MPEG tracks; and each stream is read
// through the same table of file functions, in large blocks.
#ifndef VETRO_DISC_INPUT_H
#define VETRO_DISC_INPUT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disc_formats.h"
#include "file_access.h"
#include "finding.h"
#include "program_stream.h"

namespace disc_input {

// Bytes of a disc's file: `length` from `offset` of one of disc::files
// (for raw sectors, both count 2352-byte sectors).
struct piece {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// A playback time in frames at 25 or 30 a second; 30 stands for 29.97,
// as a time code's frames do.
struct frame_count {
    long long frames = -1;  // -1: none
    int rate = 0;           // 25 or 30
    double seconds() const {
        const double n = static_cast<double>(frames);
        return rate == 25 ? n / 25.0 : n * 1001.0 / 30000.0;
    }
};

// A cell's first and last sector, counted from the title VOBs' start,
// the VOB and cell ids its navigation packs carry, and its playback time.
struct sector_range {
    std::uint32_t first = 0, last = 0;
    int vob_id = 0, cell_id = 0;
    frame_count time;
};

// One stream the disc plays.
struct unit {
    std::string name;        // "title 2", "menu of title set 1", "track 2"
    std::string detail;      // where it comes from, in words
    bool menu = false;
    bool raw_form2 = false;  // pieces of raw sectors, read as their user data, empty Form 2 sectors left out
    frame_count ifo_time;    // the playback time the IFO claims
    std::vector<sector_range> cells;         // a title's cells as read, as its IFO gives them
    std::vector<std::uint64_t> cell_starts;  // stream bytes before each cell after the first
    // Where a player seeks in a DVD title: its title set's VOBU address
    // map, one for all the set's titles, and its program chain's time map.
    std::shared_ptr<const std::vector<std::uint32_t>> vobu_map;
    int time_unit = 0;                    // seconds between time map entries; 0 for no map
    std::vector<std::uint32_t> time_map;  // entry k's sector, from k = 1
    // What a DVD title set's information file says of its titles' streams,
    // to be held against what the stream holds.
    struct claims {
        bool known = false;
        int mpeg_version = 0;           // 1 or 2
        int line_system = 0;            // 525 or 625
        bool wide = false;              // 16:9, else 4:3
        int audio_streams = 0, subpicture_streams = 0;
    } claimed;
    bool angle_block = false;  // cells of other angles left out: its VOBUs interleave
    std::vector<piece> pieces;
    std::uint64_t bytes = 0; // what the pieces hold (raw sectors: their 2324 bytes each)
    std::vector<findings::finding> failures;  // what its files do not allow (a VOB file over 1 GiB)
    // An earlier stream of the disc this one plays again (titles whose
    // program chain is one), read once; npos for none. Such a stream has
    // no pieces or cells of its own.
    std::size_t same_as = static_cast<std::size_t>(-1);
};

struct disc {
    std::string path;
    formats::disc_format format = formats::disc_format::dvd;
    std::string kind;                  // "VIDEO_TS folder", "DVD-Video image (UDF)", "VCD 2.0 image", ...
    std::vector<std::string> files;    // what the pieces read
    std::uint64_t bytes = 0;           // the image, or the folder's files
    std::uint64_t sectors = 0;         // of 2048 bytes (DVD) or 2352 (CD)
    std::vector<std::string> warnings; // the disc's structure, for all its streams
    // What the disc as a whole does not allow, or should not do: each
    // failure refuses every stream, each warning is said once.
    std::vector<findings::finding> findings;
    std::vector<unit> units;
};

enum class opened {
    not_a_disc,  // a file to read as a program stream
    disc,
    broken,      // a disc, or meant as one, that cannot be read: `error` says why
};

// What `path` is, and when a disc, its streams. "-" is never a disc.
opened open_disc(const disc_io::file_ops &files, const std::string &path, disc &out, std::string &error);

// Told the bytes read so far of all the unit's bytes, every block.
using progress_hook = std::function<void(std::uint64_t done, std::uint64_t total)>;

// A unit's stream. A read fault, or a raw sector without its sync pattern,
// is a read error (-1).
std::unique_ptr<program_stream::byte_source> open_unit(const disc_io::file_ops &files, const disc &d, const unit &u,
                                                       std::string &error, progress_hook progress = {});

}  // namespace disc_input

#endif
