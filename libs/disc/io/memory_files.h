// Files held in memory, by path, behind the same table of functions as the
// system's: for tests, which put faults in them, and for fuzz targets.
#ifndef VETRO_DISC_IO_MEMORY_FILES_H
#define VETRO_DISC_IO_MEMORY_FILES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "file_access.h"

namespace disc_io {

struct memory_file_set {
    std::map<std::string, std::vector<std::uint8_t>> files;  // no folders: every path is a file
    // Reads of a path that holds `fail_in` fail from byte `fail_from` on.
    std::string fail_in;
    std::uint64_t fail_from = ~std::uint64_t{0};
};

// The table reads `set` until it is called with another; one set at a time.
const file_ops &memory_files(memory_file_set &set);

}  // namespace disc_io

#endif
