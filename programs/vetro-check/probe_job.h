// --probe FILE: a job read from a program stream's own headers, and what
// the reading found, in words and as JSON.
#ifndef VETRO_CHECK_PROBE_JOB_H
#define VETRO_CHECK_PROBE_JOB_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc_input.h"
#include "file_judge.h"
#include "plot.h"
#include "program_stream.h"
#include "vetro.h"

namespace vetro_check {

struct probe_report {
    std::string path;
    program_stream::probe_result stream;
    std::vector<std::string> warnings;  // the oddities, and what the job could not take
    std::string audio_unresolved;       // set when the record cannot hold the first audio stream
    std::int32_t format = VETRO_VIDEO_MPEG2;  // the type the probe read it as (a VETRO_VIDEO_ code)
    // The delivery replay against the SCRs, by stream index; and for VCD
    // and SVCD at the disc's pace (`disc_pace` sectors a second, else 0),
    // as information only.
    // Capped: no byte before its SCR, none faster than the disc reads;
    // the drift: how far the disc's fixed pace runs ahead of the SCRs at
    // the end (seconds, negative behind).
    std::vector<program_stream::stream_delivery> delivery, disc_delivery, capped_delivery;
    int disc_pace = 0;
    double disc_drift_seconds = 0;
    std::vector<std::string> delivery_failures;  // D001, one per stream with late units after start-up
    // With --as, the format the file is judged as, and what the judge
    // found (warnings are in `warnings` too); without, F040 and F041.
    std::optional<file_judge::disc> as;
    std::vector<file_judge::finding> findings;
    // For a disc: the disc, and which of its streams this is.
    std::shared_ptr<const disc_input::disc> disc;
    std::size_t unit = 0;
    // With --plot or --csv: the series gathered during the same pass.
    std::shared_ptr<const plot::document> plot;
};

// Tells the bytes read of the input, for a progress line.
using progress_hook = disc_input::progress_hook;

// What --probe reads, through these file functions (the system's unless a
// test gives others), telling `progress` as it reads.
struct probe_setup {
    const disc_io::file_ops *files = nullptr;
    progress_hook progress;
    std::optional<file_judge::disc> as;  // --as: the disc format the stream is judged as
    bool plot = false;                   // --plot or --csv: gather the series too
};

// Reads `path` ("-" for standard input) and replaces `record` with the job
// it holds; with `as`, judges the file as that disc format, whose job it
// then is. False, with `error` naming the file, the reason and the byte
// offset, when it is no readable program stream.
bool probe_into(const std::string &path, const std::optional<file_judge::disc> &as, mpeg_all_settings &record,
                probe_report &report, std::string &error);

// The failures among the findings, as the verdict lists them.
std::vector<std::string> file_failures(const probe_report &report);

// The same for any path --probe takes: a program-stream file, or a disc
// (a VIDEO_TS folder, a DVD or Video CD image, a cue sheet), of which
// stream `unit` is read. `units` is set to the disc's count of streams (1
// for a file); a disc's error names the stream.
bool probe_input(const std::string &path, std::size_t unit, const probe_setup &setup, mpeg_all_settings &record,
                 probe_report &report, std::size_t &units, std::string &error);

// The disc as one line and a line for each of its streams, for the text
// answer; and as the JSON object of the "disc" key.
std::string disc_streams_text(const disc_input::disc &d);
std::string disc_streams_json(const disc_input::disc &d);

// What was read, a line each, for --show, the delivery replay with it.
std::string probe_text(const probe_report &report);

// What was read, as the JSON object of the "probe" key.
std::string probe_json(const probe_report &report);

}  // namespace vetro_check

#endif
