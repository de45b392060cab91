// What each finding asks of each stream, and the same for all findings
// at once: the plan's commands are built from these.
#ifndef VETRO_REMEDY_NEEDS_H
#define VETRO_REMEDY_NEEDS_H

#include <string>
#include <vector>

#include "remedy.h"

namespace remedy::detail {

// What happens to a stream, from the least work to the most.
// `lpcm`: LPCM's samples written anew as they are, which ffmpeg needs to
// multiplex them again.
enum class action { keep, drop, aspect, lpcm, encode, pulldown };

struct stream_need {
    action act = action::keep;
    bool pad_start = false;  // audio: silence before it, so that it starts with the picture
    bool widen = false;      // video: to a width at which the format takes 16:9
    long long audio_bit_s = 0;  // audio: the rate it is re-encoded at (0: its own, snapped to the format's)
};

struct needs {
    std::vector<stream_need> streams;  // by index into probe_result::streams
    std::vector<std::string> reasons;  // a clause for each finding: what it needs and why
    std::vector<std::string> notes;
    std::string manual;                // set when no command mends it: what to do instead
    bool most_video_that_fits = false; // the video re-encoded, and declared, at most at what the format's
                                       // mux rate carries beside the audio
    bool fit_disc = false;             // and at most what fits the disc
};

// The facts the needs are judged by.
struct facts {
    const program_stream::probe_result &result;
    disc_format format;
    const program_stream::stream_info *video;  // the first video stream, or null
    std::size_t video_index;
    int max_audio_streams, max_subpictures;
    const std::vector<fault> &faults;          // every finding of the file, for the causes they share
};

facts facts_of(const request &req);
bool is_film(const program_stream::stream_info &video);  // 23.976 or 24 frames a second

// The aspect ratio code (2, 4:3; 3, 16:9) the mended video declares at the
// width it ends with: its own where the format takes it there, else the
// one nearest the shape its pictures are made for.
int shown_aspect(const facts &f, int width);

// An audio stream whose frames, with the packet that brings the next, are
// larger than its buffer bound: no mux rate delivers it in time.
bool frames_exceed_bound(const program_stream::stream_info &s, long long pack_size);

// The rates, in kbit/s from the lowest, of the audio a re-encoding for
// the format writes: AC-3 for DVD, MPEG-1 Layer II for the others.
std::vector<int> audio_rates(disc_format format);

// The first video stream of another codec than MPEG's (H.264, HEVC,
// MPEG-4 Part 2, VC-1), or null: carried as it is where a remedy copies.
const program_stream::stream_info *other_video(const program_stream::probe_result &r);

// The needs of one finding, added to `into` (each stream keeps the most
// work any finding asks of it).
void add_needs(const facts &f, const fault &found, const figures &job, needs &into);

}  // namespace remedy::detail

#endif
