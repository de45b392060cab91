// --probe FILE: a job read from a program stream's own headers, and what
// the reading found, in words and as JSON.
#ifndef VETRO_CHECK_PROBE_JOB_H
#define VETRO_CHECK_PROBE_JOB_H

#include <string>
#include <vector>

#include "program_stream.h"
#include "vetro.h"

namespace vetro_check {

struct probe_report {
    std::string path;
    program_stream::probe_result stream;
    std::vector<std::string> warnings;  // the oddities, and what the job could not take
    std::string audio_unresolved;       // set when the record cannot hold the first audio stream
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
};

// Reads `path` ("-" for standard input) and replaces `record` with the job
// it holds. False, with `error` naming the file, the reason and the byte
// offset, when it is no readable program stream.
bool probe_into(const std::string &path, mpeg_all_settings &record, probe_report &report, std::string &error);

// What was read, a line each, for --show, the delivery replay with it.
std::string probe_text(const probe_report &report);

// What was read, as the JSON object of the "probe" key.
std::string probe_json(const probe_report &report);

}  // namespace vetro_check

#endif
