// What each finding asks of each stream, and the same for all findings
// at once: the plan's commands are built from these.
#ifndef VETRO_REMEDY_NEEDS_H
#define VETRO_REMEDY_NEEDS_H

#include <string>
#include <vector>

#include "remedy.h"

namespace remedy::detail {

// What happens to a stream, from the least work to the most.
enum class action { keep, drop, aspect, encode, pulldown };

struct stream_need {
    action act = action::keep;
    bool pad_start = false;  // audio: silence before it, so that it starts with the picture
    bool resize = false;     // video: to a picture size the format takes
};

struct needs {
    std::vector<stream_need> streams;  // by index into probe_result::streams
    std::vector<std::string> reasons;  // a clause for each finding: what it needs and why
    std::vector<std::string> notes;
    std::string manual;                // set when no command mends it: what to do instead
    bool most_video_that_fits = false; // the video re-encoded at the most the format's mux rate carries
    bool fit_disc = false;             // and at most what fits the disc
};

// The facts the needs are judged by.
struct facts {
    const program_stream::probe_result &result;
    disc_format format;
    const program_stream::stream_info *video;  // the first video stream, or null
    std::size_t video_index;
    int max_audio_streams, max_subpictures;
};

facts facts_of(const request &req);
bool is_film(const program_stream::stream_info &video);  // 23.976 or 24 frames a second

// The aspect ratio code (2, 4:3; 3, 16:9) the mended video declares: its
// own where the format takes it at the width it ends with (`resized`: the
// format's full width), else the one nearest the shape of its pictures.
int shown_aspect(const facts &f, bool resized);

// The needs of one finding, added to `into` (each stream keeps the most
// work any finding asks of it).
void add_needs(const facts &f, const fault &found, const figures &job, needs &into);

}  // namespace remedy::detail

#endif
