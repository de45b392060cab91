// UDF 1.02 read-only, as DVD-Video discs carry it: the anchor volume
// descriptor pointer, the partition, logical volume and file set
// descriptors, file entries and file identifiers, short and long
// allocation descriptors. Every descriptor's tag is checked: its checksum,
// its CRC and where it says it lies.
#ifndef VETRO_UDF_H
#define VETRO_UDF_H

#include <cstdint>
#include <string>
#include <vector>

#include "block_device.h"

namespace udf {

// Bytes on the disc: `length` of them from block `block` (absolute).
struct extent {
    std::uint64_t block = 0;
    std::uint64_t length = 0;
};

struct entry {
    std::string name;
    bool directory = false;
    std::uint64_t size = 0;             // the information length
    std::vector<extent> extents;        // where the bytes are, in order
    std::vector<std::uint8_t> embedded; // or the bytes themselves, inside the file entry
};

struct volume {
    std::string volume_id;
    std::uint64_t partition_start = 0, partition_blocks = 0;
    entry root;
};

// Whether a descriptor tag at `block` (the location it must name) is sound:
// false with `error` saying why.
bool check_tag(const std::uint8_t *descriptor, std::size_t size, std::uint32_t location, std::string &error);

// Reads the volume: anchor at block 256, the main volume descriptor
// sequence, the file set descriptor and the root directory's file entry.
bool read_volume(disc_io::block_device &device, volume &out, std::string &error);

// The entries of directory `dir`, the parent left out; at most 4 MiB of
// directory and 65536 entries.
bool list(disc_io::block_device &device, const volume &v, const entry &dir, std::vector<entry> &out,
          std::string &error);

}  // namespace udf

#endif
