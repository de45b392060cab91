// CUE sheets, read-only: the FILE lines, each TRACK with its mode and its
// INDEX points. Times are mm:ss:ff, 75 frames (sectors) a second.
#ifndef VETRO_CUE_H
#define VETRO_CUE_H

#include <cstdint>
#include <string>
#include <vector>

namespace cue {

struct track {
    int number = 0;
    std::string mode;            // as written, upper case: "MODE2/2352", "AUDIO"
    int sector_bytes = 0;        // from the mode: 2352, 2336, 2048; 0 when it names none
    std::size_t file = 0;        // index into sheet::files
    std::int64_t index0 = -1;    // sector of INDEX 00 in its file, -1 for none
    std::int64_t index1 = -1;    // sector of INDEX 01
};

struct sheet {
    std::vector<std::string> files;  // as written, quotes removed
    std::vector<track> tracks;
};

// False, with `error` naming the line and the reason, for a sheet that is
// not one: a TRACK before any FILE, a track without INDEX 01, times out of
// order, an unknown command. At most 99 tracks and 64 KiB of text.
bool parse(const std::string &text, sheet &out, std::string &error);

}  // namespace cue

#endif
