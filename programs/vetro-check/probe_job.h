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
#include "json_writer.h"
#include "plot.h"
#include "program_stream.h"
#include "vetro.h"

namespace vetro_check {

struct probe_report {
    std::string path;
    mpeg_all_settings job{};  // the job the stream holds, as the record gives it
    program_stream::probe_result stream;
    // What the reading found, each once, in the order found: the oddities
    // and what the job could not take (warnings), the delivery's D001, the
    // judge's findings (or F040 and F041 without --as).
    std::vector<findings::finding> found;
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
    std::optional<formats::disc_format> as;  // with --as, the format the file is judged as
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
    std::optional<formats::disc_format> as;  // --as: the disc format the stream is judged as
    bool plot = false;                   // --plot or --csv: gather the series too
};

// An input --probe names, opened: a disc's file system and information
// files are read once here, and each of its streams is then walked on its
// own; a plain file is read when its one stream is.
struct opened_input {
    std::string path;
    std::optional<formats::disc_format> as;  // what its streams are judged as: --as, or a disc's own format
    std::shared_ptr<const disc_input::disc> disc;  // null for a program-stream file
    std::size_t streams() const { return disc != nullptr ? disc->units.size() : 1; }
};

// Opens `path` ("-" for standard input), judged `setup.as`. False, with
// `error` naming the path and the reason, for a broken disc, a disc
// without streams, or an --as that names another format than a disc's own.
bool open_input(const std::string &path, const probe_setup &setup, opened_input &input, std::string &error);

// Reads stream `index` of `input` into `report`, the job it holds in
// `report.job`. False, with `error` naming the file (and a disc's stream),
// the reason and the byte offset, when it is no readable program stream.
bool probe_opened(const opened_input &input, std::size_t index, const probe_setup &setup, probe_report &report,
                  std::string &error);

// The texts of the findings of one severity, in their order.
std::vector<std::string> lines_of(const probe_report &report, findings::severity level);

// The disc as one line and a line for each of its streams, for the text
// answer; and as the JSON object of the "disc" key.
std::string disc_streams_text(const disc_input::disc &d);
// The disc's own warnings, in words: its structure's, then its tagged ones.
std::vector<std::string> disc_warnings(const disc_input::disc &d);
void disc_streams_json(json_writer &j, const disc_input::disc &d);

// What was read, a line each, for --show, the delivery replay with it.
std::string probe_text(const probe_report &report);

// What was read, as the JSON object of the "probe" key.
void probe_json(json_writer &j, const probe_report &report);

}  // namespace vetro_check

#endif
