// The UDF reader on any image: it must end, and every extent it gives must
// lie inside the partition it read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "udf.h"

namespace {

void check(const udf::volume &v, const udf::entry &e) {
    for (const udf::extent &x : e.extents)
        if (x.block < v.partition_start || x.block + (x.length + 2047) / 2048 > v.partition_start + v.partition_blocks)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    disc_io::memory_blocks device(data, size);
    udf::volume v;
    std::string error;
    if (!udf::read_volume(device, v, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    check(v, v.root);
    std::vector<udf::entry> root, inside;
    if (!udf::list(device, v, v.root, root, error)) return 0;
    int folders = 0;
    for (const udf::entry &e : root) {
        check(v, e);
        if (e.directory && ++folders <= 8 && udf::list(device, v, e, inside, error))
            for (const udf::entry &f : inside) check(v, f);
    }
    return 0;
}
