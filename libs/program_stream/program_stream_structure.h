// What the walk tells of a program stream's structure beyond its payloads,
// access units and stamps: system headers and the video headers that mark
// groups of pictures and pictures. A file judged against a disc format's
// layout needs them; the probe alone does not.
#ifndef VETRO_PROGRAM_STREAM_STRUCTURE_H
#define VETRO_PROGRAM_STREAM_STRUCTURE_H

#include <cstddef>

#include "program_stream.h"

namespace program_stream {

// Events in stream order, interleaved with the walk_listener's: a system
// header's after its pack(); a video header's after the data() that holds
// its first byte. Stream indexes and positions are the walk's.
class structure_listener {
public:
    virtual ~structure_listener() = default;
    // A system header at `offset`, after the pack header it follows.
    virtual void system_header(long long offset) = 0;
    // A sequence header (0xB3) or a group of pictures header (0xB8)
    // starting at stream byte `position`.
    virtual void video_header(std::size_t stream, long long position, int code) = 0;
    // A picture header at `position`: picture_coding_type (1 I, 2 P, 3 B,
    // 4 D).
    virtual void picture(std::size_t stream, long long position, int coding_type) = 0;
    // The picture coding extension of the latest picture: picture_structure
    // (3 a frame, 1 or 2 a field) and its flags.
    virtual void picture_coding(std::size_t stream, int structure, bool top_field_first, bool repeat_first_field,
                                bool progressive_frame) = 0;
};

// read_program_stream, telling `structure` (may be null) as well.
bool read_program_stream(byte_source &source, probe_result &result, read_error &error, walk_listener *listener,
                         structure_listener *structure);

}  // namespace program_stream

#endif
