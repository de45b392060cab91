// A whole disc image on any bytes, through the file functions held in
// memory: what it is, its streams, and each stream read to its end. It must
// end, a broken disc must say why, and no stream may hold more bytes than
// its pieces do.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "disc_input.h"
#include "memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    disc_io::memory_file_set set;
    set.files["disc.iso"].assign(data, data + size);
    const disc_io::file_ops &ops = disc_io::memory_files(set);
    disc_input::disc d;
    std::string error;
    const disc_input::opened what = disc_input::open_disc(ops, "disc.iso", d, error);
    if (what == disc_input::opened::broken && error.empty()) std::abort();
    if (what != disc_input::opened::disc) return 0;
    for (std::size_t i = 0; i < d.units.size() && i < 8; ++i) {
        auto source = disc_input::open_unit(ops, d, d.units[i], error);
        if (!source) std::abort();  // the one file is there
        program_stream::probe_result result;
        program_stream::read_error fault;
        program_stream::read_program_stream(*source, result, fault);
        if (result.bytes > static_cast<long long>(d.units[i].bytes)) std::abort();
    }
    return 0;
}
