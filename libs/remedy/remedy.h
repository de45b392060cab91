// How to mend what the file judge and the delivery replay find in a
// program stream: for each finding, and for the whole file in the fewest
// passes, the least work that mends it (a stream copy into a rebuilt
// multiplex, a header rewritten, one stream re-encoded, all of them), as
// commands for ffmpeg, and mpeg2enc and mplex where ffmpeg cannot. The
// commands are built from the file's own streams and never run here.
#ifndef VETRO_REMEDY_H
#define VETRO_REMEDY_H

#include <string>
#include <vector>

#include "disc_formats.h"
#include "finding.h"
#include "program_stream.h"
#include "shell_quote.h"

namespace remedy {

using formats::disc_format;

// A finding to mend (the judge's, D001, or a title larger than the disc
// asked about), by its tag and the stream it names.
using fault = findings::finding;

// The job's figures a remedy is built from (bit/s; 0 where unknown).
struct figures {
    long long mux_rate_bit_s = 0;   // what the rebuilt multiplex needs: the recommended rate
    long long max_video_bit_s = 0;  // the most video the format's own mux rate carries beside the audio,
                                    // sequence headers aligned
    long long disc_video_bit_s = 0; // the most video that fits the disc asked about, for the file's duration
    double disc_seconds = 0;        // that duration
};

struct request {
    const program_stream::probe_result *stream = nullptr;
    disc_format format = disc_format::mpeg2;  // what the mended file is to be
    std::string input, output;  // paths as the user gave them
    // A stream of a disc: what ffmpeg reads instead of `input` (the title's
    // files, joined), or, where no command can read it, what to do first.
    std::string ffmpeg_input;
    std::string unreadable;
    std::vector<pipeline> take_out;  // the steps that take the stream out of an image first
    figures job;
    std::vector<fault> faults;
};

// From the least work to the most; `none` when no command mends it.
enum class work { copy, metadata, reencode_stream, reencode_all, none };
const char *work_name(work w);   // "copy", "metadata", "reencode_stream", "reencode_all", "none"
const char *work_words(work w);  // "stream copy", ...

struct plan {
    std::vector<std::string> tags;    // the findings it mends
    work level = work::copy;
    std::string what;                 // what it does and why that much, a sentence
    std::vector<pipeline> steps;      // run in order, each only after the one before succeeded
    std::vector<std::string> notes;   // what the result is like, what to watch
};

struct answer {
    std::vector<plan> per_fault;  // in the order of the faults, one for each, each its own output
    plan whole;                   // every fault at once, into the request's output
};

answer remedies(const request &req);

// The pack size of the multiplex a remedy writes: the format's own, or for
// plain MPEG a sector's size where the file has it, else ffmpeg's 2048.
long long rebuilt_pack_size(disc_format format, const program_stream::probe_result &stream);

// Beside the input, with "-mended" before its extension (".mpg" when it
// has none); standard input has no such place: "mended.mpg".
std::string default_output(const std::string &input);

// `path` with "-name" before its extension (".mpg" when it has none),
// spaces and slashes in the name made dashes: one output per remedy.
std::string named_output(const std::string &path, const std::string &name);

// The versions the remedies were proven with, in words.
const char *proven_with();

}  // namespace remedy

#endif
