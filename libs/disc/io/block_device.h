// A disc's 2048-byte logical blocks, as the file systems on it address
// them: from an image of 2048-byte sectors, from the user data of raw
// 2352-byte sectors (Mode 1, or Mode 2 Form 1), or from memory.
#ifndef VETRO_DISC_IO_BLOCK_DEVICE_H
#define VETRO_DISC_IO_BLOCK_DEVICE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_access.h"

namespace disc_io {

constexpr std::size_t block_bytes = 2048;
constexpr std::size_t raw_sector_bytes = 2352;
constexpr std::size_t form2_bytes = 2324;

class block_device {
public:
    virtual ~block_device() = default;
    // `count` blocks from `first` into `out`; false past the end or on a fault.
    virtual bool read_blocks(std::uint64_t first, std::size_t count, std::uint8_t *out) = 0;
    virtual std::uint64_t blocks() const = 0;
};

// Whether `sector` (2352 bytes) starts with the sync pattern of a CD sector.
bool has_sector_sync(const std::uint8_t *sector);

// The blocks of an image file: 2048-byte sectors, or raw 2352-byte ones
// (told by the sync pattern of the first sector).
class image_blocks final : public block_device {
public:
    explicit image_blocks(const open_file &file);
    bool read_blocks(std::uint64_t first, std::size_t count, std::uint8_t *out) override;
    std::uint64_t blocks() const override { return blocks_; }
    bool raw() const { return raw_; }
    std::uint64_t sector_bytes() const { return raw_ ? raw_sector_bytes : block_bytes; }

private:
    const open_file &file_;
    bool raw_ = false;
    std::uint64_t blocks_ = 0;
};

// Blocks in memory, for tests and fuzz targets.
class memory_blocks final : public block_device {
public:
    memory_blocks(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool read_blocks(std::uint64_t first, std::size_t count, std::uint8_t *out) override;
    std::uint64_t blocks() const override { return size_ / block_bytes; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
};

}  // namespace disc_io

#endif
