// What a path is: a folder with VIDEO_TS, a DVD image, a Video CD image
// or its cue sheet, or none of them.
#include <cstring>

#include "block_device.h"
#include "disc_files.h"
#include "iso9660.h"
#include "udf.h"

namespace disc_input {
namespace detail {
namespace {

// The suffix must be given in lower case, since only the text is lowered before comparing.
bool ends_with(const std::string &text, const char *suffix) {
    const std::size_t n = std::strlen(suffix);
    // The length is tested first: for a text shorter than the suffix, size() - n would wrap and
    // substr would throw.
    return text.size() >= n && lower(text.substr(text.size() - n)) == suffix;
}

// The entry of `folder` named `name` in any case, or "".
std::string find_name(const disc_io::file_ops &ops, const std::string &folder, const std::string &name) {
    std::vector<std::string> names;
    std::string why;
    // A folder that cannot be listed counts as one without the name, and the reason is dropped;
    // read_folder lists the folder again itself and reports the failure there.
    if (!ops.list(folder, names, why)) return "";
    for (const std::string &n : names)
        if (lower(n) == lower(name)) return n;
    return "";
}

// Takes either the folder that holds VIDEO_TS or the VIDEO_TS folder itself. Each regular file
// becomes one entry in d.files and one disc_file whose single piece points back at that entry; the
// information files and backups are also read into memory before read_dvd gets the list.
bool read_folder(const disc_io::file_ops &ops, const std::string &path, disc &d, std::string &error) {
    std::string folder = path;
    const std::string inner = find_name(ops, path, "VIDEO_TS");
    // A plain file named VIDEO_TS does not count, and then the given path is itself searched for
    // the disc's files.
    if (!inner.empty() && ops.kind(disc_io::join_path(path, inner)) == disc_io::path_kind::folder)
        folder = disc_io::join_path(path, inner);
    std::vector<std::string> names;
    if (!ops.list(folder, names, error)) {
        error = "cannot list the folder: " + error;
        return false;
    }
    std::vector<disc_file> files;
    for (const std::string &name : names) {
        const std::string full = disc_io::join_path(folder, name);
        const bool disc_name = ends_with(name, ".ifo") || ends_with(name, ".bup") || ends_with(name, ".vob");
        if (const disc_io::path_kind kind = ops.kind(full); kind != disc_io::path_kind::file) {
            // Subfolders and other odd entries are passed over unless their name claims to be a
            // disc file, which ends the reading with an error.
            if (!disc_name) continue;
            // Never opened: a FIFO would wait for a writer.
            error = name + " is " +
                    (kind == disc_io::path_kind::missing ? std::string("a link to nothing")
                                                         : disc_io::kind_words(kind) + std::string(", not a file")) +
                    ": a disc's files are read as files";
            return false;
        }
        // Followed, as the user's own folder, but said: the disc is not all in it.
        if (std::string where; disc_name && disc_io::lies_outside(ops, full, folder, where))
            d.warnings.push_back(name + " lies outside the folder, at '" + where + "': read there");
        disc_io::open_file f(ops);
        if (!f.open(full, error)) return false;
        d.files.push_back(full);
        d.bytes += static_cast<std::uint64_t>(f.size());
        disc_file df;
        df.name = name;
        df.size = static_cast<std::uint64_t>(f.size());
        // The index is that of the path pushed just above, so d.files must grow before the piece
        // is made. In a folder each file starts at its own offset 0.
        df.pieces.push_back({d.files.size() - 1, 0, df.size});
        // The limit keeps a huge file that merely has the right ending from being loaded whole.
        // Neither a larger file nor a failed read is an error here: is_held stays false and the
        // buffer empty.
        if ((ends_with(name, ".ifo") || ends_with(name, ".bup")) && df.size <= ifo_limit) {
            df.held.resize(static_cast<std::size_t>(df.size));
            df.is_held = f.read_fully(0, df.held.data(), df.held.size());
            if (!df.is_held) df.held.clear();
        }
        files.push_back(std::move(df));
    }
    if (disc_io::find_named(files, "VIDEO_TS.IFO") == nullptr) {
        error = "a folder without VIDEO_TS.IFO (neither in it nor in a VIDEO_TS folder inside it)";
        return false;
    }
    d.kind = "VIDEO_TS folder";
    d.sectors = 0;
    // Each file is rounded up by itself, as a file takes whole sectors on a disc: two files of
    // 2049 bytes count as 4 sectors, not 3.
    for (const disc_file &f : files) d.sectors += (f.size + 2047) / 2048;
    return read_dvd(ops, files, d, error);
}

// The files of an image's VIDEO_TS folder through UDF.
bool udf_files(disc_io::block_device &device, std::vector<disc_file> &out, bool &has_video_ts, bool &has_audio_ts,
               std::string &error) {
    udf::volume v;
    if (!udf::read_volume(device, v, error)) return false;
    std::vector<udf::entry> root, inside;
    if (!udf::list(device, v, v.root, root, error)) return false;
    const udf::entry *video_ts = disc_io::find_named(root, "VIDEO_TS");
    const udf::entry *audio_ts = disc_io::find_named(root, "AUDIO_TS");
    // Set before the early return below, because the caller reads both flags whenever this
    // function returns true.
    has_video_ts = video_ts != nullptr && video_ts->directory;
    has_audio_ts = audio_ts != nullptr && audio_ts->directory;
    // A readable file system without the folder is a success with no files. Returning false would
    // send read_image on to ISO 9660 as if the UDF were broken.
    if (!has_video_ts) return true;
    if (!udf::list(device, v, *video_ts, inside, error)) return false;
    for (const udf::entry &e : inside) {
        // Pieces are built from extents, so an entry with embedded bytes is left out, as are
        // subfolders.
        if (e.directory || !e.embedded.empty()) continue;
        disc_file f;
        f.name = e.name;
        f.size = e.size;
        std::uint64_t left = e.size;
        for (const udf::extent &x : e.extents) {
            // Extents may cover more than the file's size, so each piece is cut to what is left: a
            // size of 5000 over extents of 4096 and 2048 bytes gives pieces of 4096 and 904.
            const std::uint64_t n = x.length < left ? x.length : left;
            // File 0 is the image itself, the only entry in d.files when an image is read, and the
            // offset is in bytes from its start.
            f.pieces.push_back({0, x.block * disc_io::block_bytes, n});
            left -= n;
        }
        // Extents that run out early would leave a file shorter than it says, so the whole UDF
        // reading fails and read_image turns to ISO 9660.
        if (left > 0) {
            error = "the UDF file " + e.name + " has fewer bytes in its extents than its size";
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

// Keeps the same contract as udf_files: true with has_video_ts false means a readable file system
// that lacks the folder.
bool iso_files(disc_io::block_device &device, std::vector<disc_file> &out, bool &has_video_ts, bool &has_audio_ts,
               std::string &error) {
    iso9660::volume v;
    if (!iso9660::read_volume(device, v, error)) return false;
    std::vector<iso9660::entry> root, inside;
    if (!iso9660::list(device, v.root, root, error)) return false;
    const iso9660::entry *video_ts = disc_io::find_named(root, "VIDEO_TS");
    const iso9660::entry *audio_ts = disc_io::find_named(root, "AUDIO_TS");
    has_video_ts = video_ts != nullptr && video_ts->directory;
    has_audio_ts = audio_ts != nullptr && audio_ts->directory;
    if (!has_video_ts) return true;
    if (!iso9660::list(device, *video_ts, inside, error)) return false;
    for (const iso9660::entry &e : inside) {
        if (e.directory) continue;
        // A file over 4 GiB takes several records of one name: its extents in order.
        if (!out.empty() && lower(out.back().name) == lower(e.name)) {
            // Only neighbouring records are joined, so this relies on the listing keeping a file's
            // records together and in order. The block number is widened to 64 bits before the
            // product, since block 2097152 times 2048 is already 2 to the 32nd.
            out.back().pieces.push_back({0, std::uint64_t{e.extent} * disc_io::block_bytes, e.size});
            out.back().size += e.size;
            continue;
        }
        disc_file f;
        f.name = e.name;
        f.size = e.size;
        f.pieces.push_back({0, std::uint64_t{e.extent} * disc_io::block_bytes, e.size});
        out.push_back(std::move(f));
    }
    return true;
}

// A bridge disc's two file systems must agree on VIDEO_TS: a player reads
// the UDF, a computer often the ISO 9660.
void compare_bridge(disc_io::block_device &device, const std::vector<disc_file> &by_udf, disc &d) {
    std::vector<disc_file> by_iso;
    bool has_video_ts = false, has_audio_ts = false;
    std::string error;
    if (!iso_files(device, by_iso, has_video_ts, has_audio_ts, error) || !has_video_ts) return;  // UDF alone is a DVD too
    // Runs from the UDF's files only, so a file found in the ISO 9660 alone gives no warning. Size
    // and the start of the first piece are compared; later pieces are not.
    for (const disc_file &f : by_udf) {
        const disc_file *g = disc_io::find_named(by_iso, f.name);
        if (g == nullptr)
            d.warnings.push_back(f.name + " is in the UDF's VIDEO_TS but not in the ISO 9660's");
        else if (g->size != f.size || g->pieces.empty() || f.pieces.empty() || g->pieces[0].offset != f.pieces[0].offset)
            d.warnings.push_back(f.name + " differs between the UDF (" + std::to_string(f.size) + " bytes at byte " +
                                 std::to_string(f.pieces.empty() ? 0 : f.pieces[0].offset) + ") and the ISO 9660 (" +
                                 std::to_string(g->size) + " bytes at byte " +
                                 std::to_string(g->pieces.empty() ? 0 : g->pieces[0].offset) + "): the UDF is read");
    }
}

}  // namespace

// Expects d.files[0] to hold the image's path, as open_disc sets it. Raw CD sectors go to the
// Video CD reader; anything else is tried as UDF, then as ISO 9660, and the files found are
// checked against the image's size before read_dvd uses them.
bool read_image(const disc_io::file_ops &ops, disc &d, std::string &error) {
    disc_io::open_file file(ops);
    if (!file.open(d.files[0], error)) return false;
    disc_io::image_blocks device(file);
    d.bytes = static_cast<std::uint64_t>(file.size());
    d.sectors = device.blocks();
    // No cue sheet comes with an image opened by itself, hence the null pointer.
    if (device.raw()) return read_video_cd(ops, d, nullptr, error);
    // Only a warning, because the files may still lie wholly inside; the check of the pieces
    // further down decides that.
    if (d.bytes % disc_io::block_bytes != 0)
        d.warnings.push_back("the image's size, " + std::to_string(d.bytes) +
                             " bytes, is not a whole number of 2048-byte sectors: it may be cut");
    std::vector<disc_file> files;
    bool has_video_ts = false, has_audio_ts = false;
    std::string udf_error;
    const bool by_udf = udf_files(device, files, has_video_ts, has_audio_ts, udf_error);
    if (by_udf) {
        d.kind = "DVD-Video image (UDF)";
        compare_bridge(device, files, d);
    } else {
        // udf_files may have added some files before it failed, and iso_files joins records to the
        // last entry it finds, so the list must start empty.
        files.clear();
        std::string iso_error;
        if (!iso_files(device, files, has_video_ts, has_audio_ts, iso_error)) {
            error = "neither a UDF nor an ISO 9660 image: " + udf_error + "; " + iso_error;
            return false;
        }
        d.kind = "DVD-Video image (ISO 9660)";
        // An anchor that is there but damaged is worth saying: players read UDF.
        std::uint8_t anchor[disc_io::block_bytes];
        // The first two bytes are the descriptor's tag number, low byte first, and 2 marks an
        // anchor, which UDF places at block 256. Without one the image is taken as plain ISO 9660
        // and this warning is left out.
        if (device.read_blocks(256, 1, anchor) && anchor[0] == 2 && anchor[1] == 0)
            d.warnings.push_back("the image's UDF cannot be read (" + udf_error + "): read by its ISO 9660");
    }
    if (!has_video_ts) {
        error = "an image without a VIDEO_TS folder: no DVD-Video";
        return false;
    }
    const std::uint64_t size = d.bytes;
    // The offset is tested first so that size - p.offset cannot wrap, and subtracting avoids a sum
    // that could overflow. In an image of 10000 bytes a piece at 8192 of 2048 bytes fails, as only
    // 1808 bytes are left.
    for (const disc_file &f : files)
        for (const piece &p : f.pieces)
            if (p.offset > size || p.length > size - p.offset) {
                error = "the image ends inside " + f.name + " (" + std::to_string(size) + " bytes; it needs " +
                        std::to_string(p.offset + p.length) + "): the image is cut";
                return false;
            }
    if (!read_dvd(ops, files, d, error)) return false;
    judge_image(files, by_udf, has_audio_ts, d);
    return true;
}

}  // namespace detail

// Answers not_a_disc for a path the caller may try as something else, and broken when the path
// could not be opened or was taken for a disc that could not be read. What a file is gets decided
// in order: cue sheet by name, then image by content, then image by name.
opened open_disc(const disc_io::file_ops &ops, const std::string &path, disc &out, std::string &error) {
    using namespace detail;
    // Clears what an earlier call left, since the readers append to the lists in `out` and use
    // positions in out.files as file numbers.
    out = disc{};
    out.path = path;
    if (path == "-") return opened::not_a_disc;
    const disc_io::path_kind kind = ops.kind(path);
    if (kind == disc_io::path_kind::folder)
        return read_folder(ops, path, out, error) ? opened::disc : opened::broken;
    if (kind != disc_io::path_kind::file) return opened::not_a_disc;
    if (ends_with(path, ".cue")) {
        disc_io::open_file sheet(ops);
        if (!sheet.open(path, error)) return opened::broken;
        // Checked before the text is allocated, so a large file that merely ends in .cue is not
        // loaded.
        if (sheet.size() > 65536) {
            error = "a cue sheet larger than 64 KiB";
            return opened::broken;
        }
        std::string text(static_cast<std::size_t>(sheet.size()), '\0');
        if (!sheet.read_fully(0, reinterpret_cast<std::uint8_t *>(text.data()), text.size())) {
            error = "cannot read the cue sheet";
            return opened::broken;
        }
        return read_video_cd(ops, out, &text, error) ? opened::disc : opened::broken;
    }
    // An image is told by its content: raw CD sectors, or a volume
    // descriptor at block 16, whatever the name.
    disc_io::open_file file(ops);
    if (!file.open(path, error)) return opened::broken;
    std::uint8_t head[disc_io::raw_sector_bytes];
    // The head buffer is read only when a whole raw sector fits in the file; a shorter file cannot
    // be a raw image.
    const bool long_enough = file.size() >= static_cast<long long>(sizeof head);
    const bool raw = long_enough && file.read_fully(0, head, sizeof head) && disc_io::has_sector_sync(head);
    std::uint8_t descriptor[6];
    // Block 16 starts at byte 32768 and must be there whole, hence 17 blocks or 34816 bytes. The
    // first byte is the descriptor's type, so the letters are compared from the second on.
    const bool iso = file.size() >= 17 * 2048 && file.read_fully(16 * 2048, descriptor, 6) &&
                     std::memcmp(descriptor + 1, "CD001", 5) == 0;
    const bool named_image = ends_with(path, ".iso") || ends_with(path, ".bin") || ends_with(path, ".img");
    // With neither the content nor the name of an image, the file is left to other readers; a name
    // alone is enough to go on and say what is wrong.
    if (!raw && !iso && !named_image) return opened::not_a_disc;
    if (!raw && !iso) {
        error = file.size() < 17 * 2048 ? "too short for a disc image (" + std::to_string(file.size()) + " bytes)"
                                        : "neither raw CD sectors nor an ISO 9660 or UDF volume";
        // A program stream named .bin or .img is still one.
        if (!ends_with(path, ".iso") && long_enough && head[0] == 0 && head[1] == 0 && head[2] == 1 &&
            head[3] == formats::pack_start_code)
            return opened::not_a_disc;
        return opened::broken;
    }
    // Must come before read_image, which opens files[0] and numbers its pieces' file as 0.
    out.files.push_back(path);
    return read_image(ops, out, error) ? opened::disc : opened::broken;
}

}  // namespace disc_input
