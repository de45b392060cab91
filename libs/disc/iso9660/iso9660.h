// ISO 9660 read-only: the primary volume descriptor, directories and their
// records, with the CD-XA system use field (which says whether a file's
// sectors are Mode 2 Form 2, as a VCD's MPEG tracks are).
#ifndef VETRO_ISO9660_H
#define VETRO_ISO9660_H

#include <cstdint>
#include <string>
#include <vector>

#include "block_device.h"

namespace iso9660 {

struct entry {
    std::string name;         // without the ";1" version
    bool directory = false;
    std::uint32_t extent = 0; // first logical block
    std::uint32_t size = 0;   // bytes as recorded (2048 a block, Form 2 files too)
    bool xa = false;          // a CD-XA system use field is there
    bool form2 = false;       // CD-XA: the file's sectors are Mode 2 Form 2
    bool interleaved = false; // CD-XA
};

struct volume {
    std::string system_id, volume_id;  // trailing spaces removed
    std::uint32_t volume_blocks = 0;
    entry root;
};

// Reads the volume descriptors from block 16 on. False, with `error`, when
// there is no primary volume descriptor or it is damaged.
bool read_volume(disc_io::block_device &device, volume &out, std::string &error);

// The records of directory `dir`, "." and ".." left out. Bounded: at most
// 4 MiB of directory and 65536 entries.
bool list(disc_io::block_device &device, const entry &dir, std::vector<entry> &out, std::string &error);

}  // namespace iso9660

#endif
