// The cue sheet reader on any text: it must end, and a sheet it takes has
// tracks, each with INDEX 01 and a file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    cue::sheet sheet;
    std::string error;
    const std::string text(reinterpret_cast<const char *>(data), size);
    if (!cue::parse(text, sheet, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (sheet.tracks.empty() || sheet.tracks.size() > 99) std::abort();
    for (const cue::track &t : sheet.tracks)
        if (t.index1 < 0 || t.file >= sheet.files.size()) std::abort();
    return 0;
}
