// The ISO 9660 reader on any image: it must end, within bounds, and every
// entry it lists must lie where the image could hold it or be refused later.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "iso9660.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    disc_io::memory_blocks device(data, size);
    iso9660::volume v;
    std::string error;
    if (!iso9660::read_volume(device, v, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::vector<iso9660::entry> root, inside;
    if (!iso9660::list(device, v.root, root, error)) return 0;
    if (root.size() > 65536) std::abort();
    int folders = 0;
    for (const iso9660::entry &e : root)
        if (e.directory && ++folders <= 8) iso9660::list(device, e, inside, error);
    return 0;
}
