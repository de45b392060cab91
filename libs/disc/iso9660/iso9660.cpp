/*
 * Reads an ISO 9660 image through a block device, one directory at a time. read_volume scans the
 * descriptors for the primary one and takes the root's directory record from it; that entry, or a
 * directory entry from an earlier list call, is what list needs. Both decode records with
 * read_record, which checks lengths before it reads. Failures return false with a text in error,
 * and no state is kept between calls.
 */
#include "iso9660.h"

#include <cstring>

namespace iso9660 {
namespace {

using disc_io::block_bytes;

std::uint32_t both32(const std::uint8_t *p) {  // the little-endian half of a both-endian field
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string trimmed(const std::uint8_t *p, std::size_t n) {
    std::string s(reinterpret_cast<const char *>(p), n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// One directory record of `length` bytes at `r`; false when it is damaged.
bool read_record(const std::uint8_t *r, std::size_t length, entry &e) {
    // 33 fixed bytes and at least one byte of name make the smallest record.
    if (length < 34) return false;
    const std::size_t name_length = r[32];
    // The name length comes from the disc, so it is held to the record before the name is copied.
    if (33 + name_length > length) return false;
    e.extent = both32(r + 2);
    e.size = both32(r + 10);
    e.directory = (r[25] & 0x02) != 0;
    e.name = std::string(reinterpret_cast<const char *>(r + 33), name_length);
    // README.TXT;1 becomes README.TXT, and README.;1 loses its dot as well: cutting the version
    // first is what brings the dot to the end.
    const auto semicolon = e.name.find(';');
    if (semicolon != std::string::npos) e.name.resize(semicolon);
    if (!e.name.empty() && e.name.back() == '.') e.name.pop_back();
    // CD-XA: 14 bytes after the name (padded to even), "XA" at their bytes 6-7.
    const std::size_t su = 33 + name_length + (name_length % 2 == 0 ? 1 : 0);
    // For a 12-byte name su is 33 + 12 + 1 = 46, so the record must have at least 60 bytes for the
    // field to be read.
    if (su + 14 <= length && r[su + 6] == 'X' && r[su + 7] == 'A') {
        const unsigned attributes = static_cast<unsigned>(r[su + 4]) << 8 | r[su + 5];
        e.xa = true;
        e.form2 = (attributes & 0x1000) != 0;
        e.interleaved = (attributes & 0x2000) != 0;
    }
    return true;
}

}  // namespace

bool read_volume(disc_io::block_device &device, volume &out, std::string &error) {
    std::uint8_t block[block_bytes];
    // The limit of 64 blocks ends the search in a set that has no terminator.
    for (std::uint64_t b = 16; b < 16 + 64; ++b) {
        if (!device.read_blocks(b, 1, block)) {
            error = "no ISO 9660 volume descriptor at block " + std::to_string(b) + " (the image ends, or is damaged)";
            return false;
        }
        if (std::memcmp(block + 1, "CD001", 5) != 0) {
            error = "no ISO 9660 volume descriptor at block " + std::to_string(b);
            return false;
        }
        if (block[0] == 255) break;  // the set's terminator
        if (block[0] != 1) continue;
        out.system_id = trimmed(block + 8, 32);
        out.volume_id = trimmed(block + 40, 32);
        out.volume_blocks = both32(block + 80);
        const unsigned logical = static_cast<unsigned>(block[128]) | static_cast<unsigned>(block[129]) << 8;
        // Extents are used directly as device block numbers, which works when both kinds of block
        // have one size.
        if (logical != block_bytes) {
            error = "an ISO 9660 volume of " + std::to_string(logical) + "-byte logical blocks (2048 only are read)";
            return false;
        }
        if (!read_record(block + 156, block[156], out.root) || !out.root.directory) {
            error = "the ISO 9660 root directory record is damaged";
            return false;
        }
        out.root.name.clear();
        return true;
    }
    error = "no ISO 9660 primary volume descriptor";
    return false;
}

bool list(disc_io::block_device &device, const entry &dir, std::vector<entry> &out, std::string &error) {
    out.clear();
    constexpr std::uint32_t largest = 4u << 20;
    if (dir.size > largest) {
        error = "the ISO 9660 directory '" + dir.name + "' is larger than 4 MiB";
        return false;
    }
    const std::size_t blocks = (dir.size + block_bytes - 1) / block_bytes;
    std::vector<std::uint8_t> data(blocks * block_bytes);
    if (!device.read_blocks(dir.extent, blocks, data.data())) {
        error = "the ISO 9660 directory '" + dir.name + "' at block " + std::to_string(dir.extent) +
                " lies past the end of the image";
        return false;
    }
    // Records never cross a block; a 0 length pads to the next block.
    for (std::size_t at = 0; at < data.size() && out.size() < 65536;) {
        const std::size_t length = data[at];
        // At byte 2000 the block ends at 2048, so a record of 60 bytes there is refused as
        // damaged.
        const std::size_t block_end = (at / block_bytes + 1) * block_bytes;
        if (length == 0) {
            at = block_end;
            continue;
        }
        entry e;
        if (at + length > block_end || !read_record(data.data() + at, length, e)) {
            error = "a damaged ISO 9660 directory record in '" + dir.name + "' at block " +
                    std::to_string(dir.extent + at / block_bytes);
            return false;
        }
        // ISO 9660 names the directory itself by a single byte 0 and its parent by a single byte
        // 1.
        const bool self_or_parent = data[at + 32] == 1 && data[at + 33] <= 1;
        if (!self_or_parent) out.push_back(std::move(e));
        at += length;
    }
    return true;
}

}  // namespace iso9660
