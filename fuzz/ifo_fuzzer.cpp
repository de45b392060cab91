// The IFO reader on any bytes, as a video manager and as a title set: it
// must end, and what it reads must hold together.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ifo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string error;
    ifo::manager vmg;
    if (ifo::read_manager(data, size, vmg, error)) {
        for (const ifo::title &t : vmg.titles)
            if (t.title_set < 1 || t.title_set > vmg.title_sets) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    ifo::title_set vts;
    if (ifo::read_title_set(data, size, vts, error)) {
        for (int chain : vts.title_chains)
            if (chain < 1 || static_cast<std::size_t>(chain) > vts.chains.size()) std::abort();
        for (const ifo::program_chain &pgc : vts.chains)
            for (const ifo::cell &c : pgc.cells)
                if (c.last_sector < c.first_sector) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
