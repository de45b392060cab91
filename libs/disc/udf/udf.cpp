/*
 * Follows the chain of UDF descriptors from the anchor to the root directory, then lists
 * directories on request. Each step gives the place of the next: anchor, volume descriptor
 * sequence, file set, file entry, extents. read_volume must come first, as list needs the
 * partition start and size it stored to make block numbers absolute. The reader class holds the
 * steps both share and writes failures into the caller's error string. Volume descriptors are
 * located by absolute block, the file set and file entries by block within the partition, and
 * check_tag is given the matching number.
 */
#include "udf.h"

#include <cstring>

namespace udf {
namespace {

using disc_io::block_bytes;

enum tag_id : unsigned {
    primary_volume = 1, anchor = 2, partition = 5, logical_volume = 6, terminating = 8,
    file_set = 256, file_identifier = 257, file_entry = 261, extended_file_entry = 266,
};

unsigned le16(const std::uint8_t *p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }
std::uint32_t le32(const std::uint8_t *p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }
std::uint64_t le64(const std::uint8_t *p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

// CRC-CCITT, polynomial 0x1021, from 0, as descriptor tags carry it.
unsigned crc16(const std::uint8_t *p, std::size_t n) {
    // The mask after each shift keeps the register to 16 bits, as unsigned is wider. No bytes give
    // 0.
    unsigned crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<unsigned>(p[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

// A d-string of OSTA compressed unicode: 8 (bytes) or 16 (UTF-16BE) bits a
// character; characters past Latin-1 become '?', as no name here needs them.
std::string cs0(const std::uint8_t *p, std::size_t n) {
    // The first byte tells the character width and counts in n, so n = 5 with 8 gives four
    // characters. Another first byte gives an empty string, not an error.
    std::string s;
    if (n == 0) return s;
    if (p[0] == 8)
        for (std::size_t i = 1; i < n; ++i) s += static_cast<char>(p[i]);
    else if (p[0] == 16)
        for (std::size_t i = 1; i + 1 < n; i += 2) s += p[i] == 0 ? static_cast<char>(p[i + 1]) : '?';
    return s;
}

// The parts of a long allocation descriptor used here. Its partition reference is not kept: block
// is taken within the one partition that read_volume found.
struct long_ad {
    std::uint32_t length;  // bytes, the extent type in the top two bits removed
    unsigned type;
    std::uint32_t block;   // logical block in the partition
};

long_ad read_long_ad(const std::uint8_t *p) {
    const std::uint32_t word = le32(p);
    return {word & 0x3FFFFFFF, word >> 30, le32(p + 4)};
}

class reader {
public:
    reader(disc_io::block_device &device, std::string &error) : device_(device), error_(error) {}

    bool fail(const std::string &why) {
        error_ = why;
        return false;
    }

    // A descriptor block whose tag must be `id` at `location`.
    bool descriptor(std::uint64_t block, std::uint32_t location, unsigned id, std::uint8_t *out, const char *what) {
        if (!device_.read_blocks(block, 1, out))
            return fail(std::string("the UDF ") + what + " at block " + std::to_string(block) +
                        " lies past the end of the image");
        std::string why;
        if (!check_tag(out, block_bytes, location, why))
            return fail(std::string("the UDF ") + what + " at block " + std::to_string(block) + ": " + why);
        // The tag is verified before its identifier is compared, so damage is reported as damage
        // and not as a wrong type.
        if (le16(out) != id)
            return fail(std::string("the UDF ") + what + " at block " + std::to_string(block) + " has tag " +
                        std::to_string(le16(out)) + ", not " + std::to_string(id));
        return true;
    }

    // The file entry that `icb` points to, into `e`.
    bool file(const volume &v, const long_ad &icb, entry &e) {
        std::uint8_t fe[block_bytes];
        if (icb.block >= v.partition_blocks) return fail("a UDF file entry outside the partition");
        if (!device_.read_blocks(v.partition_start + icb.block, 1, fe))
            return fail("the UDF file entry at block " + std::to_string(v.partition_start + icb.block) +
                        " lies past the end of the image");
        std::string why;
        // The tag names the block within the partition, so icb.block is passed and not the
        // absolute block just read.
        if (!check_tag(fe, block_bytes, icb.block, why))
            return fail("the UDF file entry of '" + e.name + "': " + why);
        const unsigned id = le16(fe);
        if (id != file_entry && id != extended_file_entry)
            return fail("the UDF file entry of '" + e.name + "' has tag " + std::to_string(id));
        const bool extended = id == extended_file_entry;
        const unsigned file_type = fe[16 + 11];
        e.directory = file_type == 4;
        e.size = le64(fe + 56);
        // The extended entry has a longer fixed part, so both lengths and the data after them lie
        // 40 bytes further on.
        const std::size_t ea = le32(fe + (extended ? 208 : 168)), ads = le32(fe + (extended ? 212 : 172));
        const std::size_t start = (extended ? 216 : 176) + ea;
        // Each length is held to a block first, so the sum tested last cannot wrap. A plain entry
        // without extended attributes has room for 2048 - 176 = 1872 bytes of descriptors.
        if (ea > block_bytes || ads > block_bytes || start + ads > block_bytes)
            return fail("the UDF file entry of '" + e.name + "' has allocation descriptors past its block");
        const std::uint8_t *p = fe + start;
        // The low three bits of the ICB flags choose the form: 0 short descriptors, 1 long ones, 3
        // the file's own bytes in their place.
        switch (le16(fe + 16 + 18) & 7) {
            case 0:  // short: position in this partition
                for (std::size_t i = 0; i + 8 <= ads; i += 8) {
                    const std::uint32_t word = le32(p + i);
                    if (!add_extent(v, e, word & 0x3FFFFFFF, word >> 30, le32(p + i + 4))) return false;
                }
                break;
            case 1:
                for (std::size_t i = 0; i + 16 <= ads; i += 16) {
                    const long_ad ad = read_long_ad(p + i);
                    if (!add_extent(v, e, ad.length, ad.type, ad.block)) return false;
                }
                break;
            case 3:
                e.embedded.assign(p, p + ads);
                // list copies size bytes out of embedded, so a size past the embedded bytes has to
                // be refused here.
                if (e.size > ads) return fail("the UDF file entry of '" + e.name + "' embeds fewer bytes than its size");
                break;
            default:
                return fail("the UDF file entry of '" + e.name + "' uses extended allocation descriptors");
        }
        return true;
    }

    // Turns one extent within the partition into an absolute one and appends it, so the order of
    // the descriptors is the order of the file's bytes. A zero length adds nothing and is no
    // error.
    bool add_extent(const volume &v, entry &e, std::uint32_t length, unsigned type, std::uint32_t block) {
        if (length == 0) return true;
        if (type == 3) return fail("the UDF file '" + e.name + "' continues its descriptors elsewhere, which 1.02 discs do not");
        if (type != 0) return fail("the UDF file '" + e.name + "' has an extent that is not recorded");
        const std::uint64_t blocks = (static_cast<std::uint64_t>(length) + block_bytes - 1) / block_bytes;
        // The start is tested first, as the subtraction would wrap for a block past the
        // partition's end.
        if (block > v.partition_blocks || blocks > v.partition_blocks - block)
            return fail("the UDF file '" + e.name + "' has an extent past its partition");
        if (e.extents.size() >= 4096) return fail("the UDF file '" + e.name + "' has more than 4096 extents");
        e.extents.push_back({v.partition_start + block, length});
        return true;
    }

    disc_io::block_device &device_;
    std::string &error_;
};

}  // namespace

bool check_tag(const std::uint8_t *d, std::size_t size, std::uint32_t location, std::string &error) {
    // Byte 4 holds the checksum itself and is left out of the sum, which is compared modulo 256.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4) sum += d[i];
    if ((sum & 0xFF) != d[4]) {
        error = "its descriptor tag's checksum is wrong";
        return false;
    }
    const std::size_t crc_length = le16(d + 10);
    // The CRC length comes from the disc, so it is held to size before crc16 reads that far; in a
    // 2048-byte block it can be 2032 at most.
    if (16 + crc_length > size) {
        error = "its descriptor tag's CRC covers more than the descriptor";
        return false;
    }
    if (crc16(d + 16, crc_length) != le16(d + 8)) {
        error = "its descriptor's CRC is wrong";
        return false;
    }
    if (le32(d + 12) != location) {
        error = "its descriptor tag names block " + std::to_string(le32(d + 12)) + ", not " + std::to_string(location);
        return false;
    }
    return true;
}

bool read_volume(disc_io::block_device &device, volume &out, std::string &error) {
    reader r(device, error);
    std::uint8_t block[block_bytes];
    if (!r.descriptor(256, 256, anchor, block, "anchor volume descriptor pointer")) return false;
    const std::uint32_t vds_length = le32(block + 16), vds_block = le32(block + 20);
    bool have_partition = false, have_volume = false;
    long_ad fsd{};
    unsigned partition_number = 0, mapped_partition = 0;
    // Stops at a terminator, at the sequence's length or after 64 blocks. The partition and
    // logical volume may come in either order, so the checks that need both wait until after the
    // loop; of several of one kind the last read wins.
    for (std::uint32_t i = 0; i < vds_length / block_bytes && i < 64; ++i) {
        const std::uint64_t b = static_cast<std::uint64_t>(vds_block) + i;
        if (!device.read_blocks(b, 1, block))
            return r.fail("the UDF volume descriptor sequence runs past the end of the image at block " + std::to_string(b));
        std::string why;
        if (!check_tag(block, block_bytes, static_cast<std::uint32_t>(b), why))
            return r.fail("the UDF volume descriptor at block " + std::to_string(b) + ": " + why);
        const unsigned id = le16(block);
        if (id == terminating) break;
        // The field has 32 bytes, with the used length in the last. A length above 31 is cut to
        // 31, which keeps that last byte out of the name.
        if (id == primary_volume) out.volume_id = cs0(block + 24, block[24 + 31] < 32 ? block[24 + 31] : 31);
        if (id == partition) {
            have_partition = true;
            partition_number = le16(block + 22);
            out.partition_start = le32(block + 188);
            out.partition_blocks = le32(block + 192);
        }
        if (id == logical_volume) {
            if (le32(block + 212) != block_bytes)
                return r.fail("a UDF logical volume of " + std::to_string(le32(block + 212)) + "-byte blocks");
            fsd = read_long_ad(block + 248);
            // The first partition map starts at byte 440: its type comes first, and for type 1 the
            // partition number is at its byte 4.
            if (le32(block + 268) < 1 || block[440] != 1)
                return r.fail("the UDF logical volume has no type 1 partition map");
            mapped_partition = le16(block + 440 + 4);
            have_volume = true;
        }
    }
    if (!have_partition || !have_volume)
        return r.fail(std::string("the UDF volume descriptor sequence has no ") +
                      (have_partition ? "logical volume descriptor" : "partition descriptor"));
    if (mapped_partition != partition_number)
        return r.fail("the UDF logical volume maps partition " + std::to_string(mapped_partition) +
                      ", which no partition descriptor describes");
    if (out.partition_start > device.blocks() || fsd.block >= out.partition_blocks)
        return r.fail("the UDF partition or file set lies past the end of the image");
    if (!r.descriptor(out.partition_start + fsd.block, fsd.block, file_set, block, "file set descriptor")) return false;
    // file() appends extents, so the root must start empty even when the caller's volume was
    // filled before.
    out.root = entry{};
    return r.file(out, read_long_ad(block + 400), out.root);
}

bool list(disc_io::block_device &device, const volume &v, const entry &dir, std::vector<entry> &out,
          std::string &error) {
    out.clear();
    reader r(device, error);
    constexpr std::uint64_t largest = 4u << 20;
    if (dir.size > largest) return r.fail("the UDF directory '" + dir.name + "' is larger than 4 MiB");
    std::vector<std::uint8_t> data;
    if (!dir.embedded.empty()) {
        // The embedded area may be longer than the directory; size is within it because file()
        // checked that.
        data.assign(dir.embedded.begin(), dir.embedded.begin() + static_cast<std::ptrdiff_t>(dir.size));
    } else {
        for (const extent &x : dir.extents) {
            const std::size_t at = data.size();
            const std::size_t blocks = static_cast<std::size_t>((x.length + block_bytes - 1) / block_bytes);
            if (at + blocks * block_bytes > largest + block_bytes)
                return r.fail("the UDF directory '" + dir.name + "' is larger than 4 MiB");
            // The device reads whole blocks, so the buffer grows by whole blocks and is then cut
            // back to the extent's length, which lets the next extent's bytes follow directly.
            data.resize(at + blocks * block_bytes);
            if (!device.read_blocks(x.block, blocks, data.data() + at))
                return r.fail("the UDF directory '" + dir.name + "' lies past the end of the image");
            data.resize(at + static_cast<std::size_t>(x.length));
        }
        if (data.size() > dir.size) data.resize(static_cast<std::size_t>(dir.size));
    }
    for (std::size_t at = 0; at + 38 <= data.size() && out.size() < 65536;) {
        const std::uint8_t *f = data.data() + at;
        const std::size_t name_length = f[19], use_length = le16(f + 36);
        // Identifiers are padded to a multiple of 4: a 5-byte name and no use field give (38 + 5 +
        // 3) & ~3 = 44. Unlike ISO 9660 records, they may cross a block.
        const std::size_t length = (38 + use_length + name_length + 3) & ~std::size_t{3};
        if (at + 38 + use_length + name_length > data.size())
            return r.fail("a UDF file identifier in '" + dir.name + "' runs past its directory");
        std::string why;
        // A file identifier's tag names the block it starts in; not every
        // writer counts it alike, so its location is not held against it.
        if (!check_tag(f, data.size() - at, le32(f + 12), why) || le16(f) != file_identifier)
            return r.fail("a UDF file identifier in '" + dir.name + "': " +
                          (why.empty() ? "a tag of another descriptor" : why));
        const unsigned characteristics = f[18];
        if ((characteristics & 0x0C) == 0) {  // neither deleted nor the parent
            entry e;
            e.name = cs0(f + 38 + use_length, name_length);
            // The name is set before this call so that file() can put it into its messages. One
            // unreadable file entry fails the whole listing, and out keeps the entries read before
            // it.
            if (!r.file(v, read_long_ad(f + 20), e)) return false;
            out.push_back(std::move(e));
        }
        at += length;
    }
    return true;
}

}  // namespace udf
