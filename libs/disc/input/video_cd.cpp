// A VCD's or SVCD's MPEG tracks: the ISO 9660 track names them
// (MPEGAV/AVSEQnn.DAT, MPEG2/AVSEQnn.MPG) with their first sector and a
// size counted in 2048-byte blocks for their 2324-byte sectors; INFO.VCD or
// INFO.SVD says which disc it is.
#include <cstring>

#include "block_device.h"
#include "cue.h"
#include "disc_files.h"
#include "iso9660.h"

namespace disc_input::detail {
namespace {

std::string folder_of(const std::string &path) {
    const std::size_t slash = path.find_last_of("/\\");
    // The separator stays on the result, so a file name can be appended to it directly: "a/b.cue"
    // gives "a/". A bare "b.cue" gives an empty string, which leaves the joined name relative to
    // the working directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The cue sheet's one file, as a path beside the sheet; its tracks all raw
// Mode 2 sectors.
bool bin_of_cue(const disc_io::file_ops &ops, const std::string &cue_path, const std::string &text, cue::sheet &sheet,
                std::string &bin, std::vector<std::string> &warnings, std::string &error) {
    if (!cue::parse(text, sheet, error)) return false;
    if (sheet.files.size() != 1) {
        error = "a cue sheet of " + std::to_string(sheet.files.size()) + " files: a Video CD image is one .bin";
        return false;
    }
    for (const cue::track &t : sheet.tracks)
        if (t.mode != "MODE2/2352") {
            error = "track " + std::to_string(t.number) + " is " + t.mode +
                    ": a Video CD's tracks are raw Mode 2 sectors (MODE2/2352)";
            return false;
        }
    const std::string &name = sheet.files[0];
    // A name with a leading slash or backslash, or with a colon anywhere, as in "D:\x.bin", is
    // used as it stands. Joined to the sheet's folder it would point nowhere.
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos);
    const std::string folder = folder_of(cue_path);
    bin = absolute ? name : folder + name;
    if (const disc_io::path_kind kind = ops.kind(bin); kind != disc_io::path_kind::file) {
        error = "the cue sheet names '" + name + "', which is " + disc_io::kind_words(kind) +
                (kind == disc_io::path_kind::missing ? "" : ", not a file") + " ('" + bin + "')";
        return false;
    }
    // Followed, as the user's own sheet, but said: the image is not all in
    // the sheet's folder.
    if (std::string where; disc_io::lies_outside(ops, bin, folder.empty() ? "." : folder, where))
        warnings.push_back("the cue sheet names '" + name + "', outside its own folder, at '" + where + "': read there");
    return true;
}

// `format` has no initial value, so it may be read only after read_description has returned true.
struct description {
    formats::disc_format format;
    std::string kind;
};

// INFO.VCD or INFO.SVD: "VIDEO_CD" or "SUPERVCD"/"HQ-VCD", version, profile.
bool read_description(disc_io::block_device &device, const std::vector<iso9660::entry> &root, description &out,
                      std::string &error) {
    struct place {
        const char *folder, *file;
    };
    static constexpr place places[] = {{"VCD", "INFO.VCD"}, {"SVCD", "INFO.SVD"}};
    // The places are tried in order, so VCD/INFO.VCD wins on a disc that has both. A missing
    // folder, a missing file or an unreadable block moves on to the next place, while a folder
    // that cannot be listed or a wrong signature ends the search with an error.
    for (const place &where : places) {
        const iso9660::entry *folder = disc_io::find_named(root, where.folder);
        if (folder == nullptr || !folder->directory) continue;
        std::vector<iso9660::entry> inside;
        if (!iso9660::list(device, *folder, inside, error)) return false;
        const iso9660::entry *info = disc_io::find_named(inside, where.file);
        std::uint8_t block[disc_io::block_bytes];
        if (info == nullptr || !device.read_blocks(info->extent, 1, block)) continue;
        // The two bytes right after the eight-byte signature. Version 1 with profile 1 reads as
        // "VCD 1.1", version 1 with another profile as "VCD 1.0", and version 3 as "VCD of version
        // 3".
        const int version = block[8], profile = block[9];
        if (std::memcmp(block, "VIDEO_CD", 8) == 0) {
            out.format = formats::disc_format::vcd;
            out.kind = version == 2 ? "VCD 2.0" : version == 1 ? (profile == 1 ? "VCD 1.1" : "VCD 1.0")
                                                               : "VCD of version " + std::to_string(version);
        } else if (std::memcmp(block, "SUPERVCD", 8) == 0 || std::memcmp(block, "HQ-VCD  ", 8) == 0) {
            out.format = formats::disc_format::svcd;
            // The first letter is enough here, since the whole signature has already matched one
            // of the two.
            out.kind = std::string(block[0] == 'H' ? "HQ-VCD" : "SVCD") + " " + std::to_string(version) + "." +
                       std::to_string(profile);
        } else {
            error = std::string(where.folder) + "/" + where.file + " does not begin with VIDEO_CD or SUPERVCD";
            return false;
        }
        return true;
    }
    error = "a data CD image: no VCD/INFO.VCD nor SVCD/INFO.SVD, so no Video CD";
    return false;
}

// MSF in BCD, as the entries table writes an address, as a sector of the
// image (the first two seconds are the lead-in's); -1 when no BCD.
long long sector_of_msf(const std::uint8_t *msf) {
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        if ((msf[i] >> 4) > 9 || (msf[i] & 15) > 9) return -1;
        parts[i] = (msf[i] >> 4) * 10 + (msf[i] & 15);
    }
    // 75 sectors make a second, and 150 of them are the two seconds taken off. The bytes 0x00 0x10
    // 0x25 are 0 minutes, 10 seconds, 25 sectors: 10 * 75 + 25 - 150 = 625. An address below two
    // seconds comes out negative as well, and the caller refuses it like one that is no BCD.
    return (parts[0] * 60LL + parts[1]) * 75 + parts[2] - 150;
}

// What a sector's user data holds of the video: whether a packet of it
// starts there, and whether a sequence header, a GOP header and an I
// picture follow each other in it, which a player needs to start there.
struct video_start {
    bool video = false, picture = false;
};

video_start video_in(const std::uint8_t *data, std::size_t size) {
    video_start out;
    bool sequence = false, gop = false;
    // The bound keeps data[i + 5], the last byte looked at below, inside the buffer. A start code
    // cut by the sector's end is not seen.
    for (std::size_t i = 0; i + 6 <= size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const std::uint8_t code = data[i + 3];
        out.video = out.video || code == formats::video_ids.first;
        if (code == formats::sequence_header_code) sequence = true;
        // The flags enforce the order: a GOP header counts only after a sequence header, and a
        // picture only after such a GOP header. A GOP header with no sequence header before it
        // leaves `gop` false.
        if (code == formats::group_start_code) gop = sequence;
        if (code == formats::picture_start_code && gop && ((data[i + 5] >> 3) & 7) == 1) out.picture = true;
    }
    return out;
}

// The first sector from `at` that carries video, within the two seconds
// vcdimager's margins and an audio pack may take, starts a picture.
bool entry_starts_a_picture(const disc_io::open_file &image, long long at) {
    constexpr long long reach = 150;
    std::vector<std::uint8_t> raw(disc_io::raw_sector_bytes);
    // A negative `at` never enters the loop and so counts as no picture. A failed read, such as
    // one past the end of the image, ends the search the same way.
    for (long long sector = at; at >= 0 && sector < at + reach; ++sector) {
        if (!image.read_fully(static_cast<std::uint64_t>(sector) * disc_io::raw_sector_bytes, raw.data(), raw.size()))
            return false;
        // A Form 2 sector's user data follows its sync, header and subheader.
        const video_start v = video_in(raw.data() + 24, disc_io::form2_bytes);
        if (v.video) return v.picture;
    }
    return false;
}

// The entry points a player jumps to (ENTRIES.VCD or ENTRIES.SVD): each at
// a sector where a picture can start, at most 500 of them.
void judge_entries(disc_io::block_device &device, const disc_io::open_file &image, const std::vector<iso9660::entry> &root,
                   formats::disc_format format, disc &d) {
    const iso9660::entry *folder = disc_io::find_named(root, format == formats::disc_format::vcd ? "VCD" : "SVCD");
    std::vector<iso9660::entry> inside;
    std::string error;
    // A table that cannot be reached is no reason to refuse the disc: the reason stays in the
    // local `error`, and the function leaves without a finding.
    if (folder == nullptr || !iso9660::list(device, *folder, inside, error)) return;
    const char *entries_name = format == formats::disc_format::vcd ? "ENTRIES.VCD" : "ENTRIES.SVD";
    const iso9660::entry *entries = disc_io::find_named(inside, entries_name);
    std::uint8_t block[disc_io::block_bytes];
    if (entries == nullptr || !device.read_blocks(entries->extent, 1, block)) return;
    // The count is big-endian, high byte first: 0x01 0xF4 is 256 + 244 = 500.
    const std::size_t count = static_cast<std::size_t>(block[10]) << 8 | block[11];
    const auto most = static_cast<std::size_t>(formats::limits_of(format).max_entry_points);
    // Each entry's four bytes after the table's twelve, within the block.
    static_assert(12 + 4 * formats::vcd.max_entry_points <= disc_io::block_bytes &&
                  12 + 4 * formats::svcd.max_entry_points <= disc_io::block_bytes);
    const std::string limit = "at most " + std::to_string(most);
    if (count > most)
        d.findings.push_back(findings::tagged(findings::tag::V008, findings::severity::failure,
                                              "More entry points than a Video CD has: " + std::to_string(count) +
                                                  ", " + limit,
                                              std::to_string(count) + " entries", limit));
    long long off_picture = 0;
    std::string first;
    // Bounded by `most` as well as by `count`, because the count comes from the disc and may be up
    // to 65535, far more than the one block read here can hold.
    for (std::size_t i = 0; i < count && i < most; ++i) {
        // The first of an entry's four bytes is skipped, and the address is the other three. For
        // the first entry that is bytes 13 to 15 of the block, for the second bytes 17 to 19.
        const long long at = sector_of_msf(block + 12 + i * 4 + 1);
        if (entry_starts_a_picture(image, at)) continue;
        // Only the first failing entry is described, counted from 1, while the counter goes on for
        // the rest.
        if (off_picture++ == 0) first = "entry " + std::to_string(i + 1) + " at sector " + std::to_string(at);
    }
    if (off_picture > 0) {
        // One finding stands for all failing entries, so a disc with hundreds of them does not
        // flood the report; their number goes into the text when above one, and into `count`.
        d.findings.push_back(findings::tagged(
            findings::tag::V007, findings::severity::warning,
            "Entry points where no picture starts" +
                (off_picture > 1 ? ", " + std::to_string(off_picture) + " of them, the first " : std::string(": ")) +
                first + ": a player that jumps there shows nothing whole until the next I picture",
            first, "a sector with a sequence header, a GOP header and an I picture"));
        d.findings.back().count = off_picture;
    }
}

}  // namespace

bool read_video_cd(const disc_io::file_ops &ops, disc &d, const std::string *cue_text, std::string &error) {
    cue::sheet sheet;
    if (cue_text != nullptr) {
        std::string bin;
        if (!bin_of_cue(ops, d.path, *cue_text, sheet, bin, d.warnings, error)) return false;
        d.files.assign(1, bin);
    }
    disc_io::open_file file(ops);
    if (!file.open(d.files[0], error)) return false;
    // The device keeps a reference to `file`, so `file` has to be declared first and outlive it.
    disc_io::image_blocks device(file);
    if (!device.raw()) {
        error = "'" + d.files[0] + "' holds no raw 2352-byte CD sectors";
        return false;
    }
    // open() has already refused a file of unknown size, so no negative value reaches this cast.
    d.bytes = static_cast<std::uint64_t>(file.size());
    d.sectors = device.blocks();
    if (d.bytes % disc_io::raw_sector_bytes != 0)
        d.warnings.push_back("the image's size, " + std::to_string(d.bytes) +
                             " bytes, is not a whole number of 2352-byte sectors: it may be cut");
    iso9660::volume volume;
    std::vector<iso9660::entry> root;
    if (!iso9660::read_volume(device, volume, error) || !iso9660::list(device, volume.root, root, error)) return false;
    description info;
    if (!read_description(device, root, info, error)) return false;
    d.format = info.format;
    d.kind = info.kind + " image";
    const char *folder_name = info.format == formats::disc_format::vcd ? "MPEGAV" : "MPEG2";
    const iso9660::entry *folder = disc_io::find_named(root, folder_name);
    std::vector<iso9660::entry> tracks;
    if (folder == nullptr || !iso9660::list(device, *folder, tracks, error) || tracks.empty()) {
        // A reason already in `error` is kept; this text only fills the gap when there is none.
        if (error.empty()) error = std::string("no MPEG tracks: the ") + folder_name + " folder is missing or empty";
        return false;
    }
    int number = 1;
    for (const iso9660::entry &e : tracks) {
        // Raised before its first use, so the first MPEG file is track 2: track 1 is the ISO 9660
        // track. The numbers follow the order of the listing, not the digits in the file names.
        ++number;
        // The directory's size is in 2048-byte blocks, so dividing by 2048 gives sectors: 2048000
        // bytes are 1000 sectors, which hold 1000 * 2324 = 2324000 bytes of MPEG data, the figure
        // in u.bytes below.
        const std::uint64_t sectors = e.size / disc_io::block_bytes;
        // Written as a subtraction so that no sum can overflow, and the start is tested first so
        // that the subtraction cannot wrap. In an image of 1000 sectors, a track of 200 from
        // sector 900 fails, as 200 > 100.
        if (e.extent > d.sectors || sectors > d.sectors - e.extent) {
            error = folder->name + "/" + e.name + " runs past the end of the image (sectors " + std::to_string(e.extent) +
                    " to " + std::to_string(e.extent + sectors) + " of " + std::to_string(d.sectors) + ")";
            return false;
        }
        if (e.xa && !e.form2)
            d.warnings.push_back(folder->name + "/" + e.name + " is not marked Form 2 in its CD-XA attributes");
        if (cue_text != nullptr) {
            const cue::track *t = nullptr;
            for (const cue::track &c : sheet.tracks)
                if (c.number == number) t = &c;
            // A disagreement only warns. The unit below takes its place from the directory entry,
            // not from the sheet.
            if (t == nullptr || t->index1 != static_cast<std::int64_t>(e.extent))
                d.warnings.push_back(folder->name + "/" + e.name + " starts at sector " + std::to_string(e.extent) +
                                     (t == nullptr ? ", but the cue sheet has no track " + std::to_string(number)
                                                   : ", where the cue sheet's track " + std::to_string(number) +
                                                         " starts at " + std::to_string(t->index1)));
        }
        unit u;
        u.name = "track " + std::to_string(number);
        u.detail = folder->name + "/" + e.name + ", " + std::to_string(sectors) + " sectors from sector " +
                   std::to_string(e.extent);
        u.raw_form2 = true;
        u.pieces.push_back({0, e.extent, sectors});
        u.bytes = sectors * disc_io::form2_bytes;
        d.units.push_back(std::move(u));
    }
    // Runs last, while the device and the file are still open. It can only add findings, so it
    // does not change the result.
    judge_entries(device, file, root, info.format, d);
    return true;
}

}  // namespace disc_input::detail
