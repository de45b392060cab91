/*
 * Serves 2048-byte blocks from an image file or from memory. The image_blocks constructor looks at
 * the first sector once, and that fixes the sector size for every later read. Both readers check
 * the range before they copy anything.
 */
#include "block_device.h"

#include <cstring>

namespace disc_io {

bool has_sector_sync(const std::uint8_t *sector) {
    static constexpr std::uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    return std::memcmp(sector, sync, sizeof sync) == 0;
}

image_blocks::image_blocks(const open_file &file) : file_(file) {
    std::uint8_t first[raw_sector_bytes];
    raw_ = file.size() >= static_cast<long long>(raw_sector_bytes) && file.read_fully(0, first, sizeof first) &&
           has_sector_sync(first);
    // A cut last sector is not counted: 4705 raw bytes make 2 blocks. An unknown size gives 0
    // blocks.
    blocks_ = file.size() < 0 ? 0 : static_cast<std::uint64_t>(file.size()) / sector_bytes();
}

bool image_blocks::read_blocks(std::uint64_t first, std::size_t count, std::uint8_t *out) {
    // Subtracting avoids the overflow that first + count could have.
    if (first > blocks_ || count > blocks_ - first) return false;
    if (!raw_) return file_.read_fully(first * block_bytes, out, count * block_bytes);
    std::uint8_t sector[raw_sector_bytes];
    // A bad sector midway fails the call, with the earlier blocks already in `out`.
    for (std::size_t i = 0; i < count; ++i) {
        if (!file_.read_fully((first + i) * raw_sector_bytes, sector, sizeof sector) || !has_sector_sync(sector))
            return false;
        // Mode 1 user data follows the header; Mode 2 Form 1 its subheader.
        std::memcpy(out + i * block_bytes, sector + (sector[15] == 1 ? 16 : 24), block_bytes);
    }
    return true;
}

bool memory_blocks::read_blocks(std::uint64_t first, std::size_t count, std::uint8_t *out) {
    const std::uint64_t total = blocks();
    if (first > total || count > total - first) return false;
    if (count == 0) return true;  // `out` may be null then
    std::memcpy(out, data_ + first * block_bytes, count * block_bytes);
    return true;
}

}  // namespace disc_io
