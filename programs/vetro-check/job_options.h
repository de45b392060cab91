// Turning vetro-check's command line into a settings record and a request.
#ifndef VETRO_CHECK_JOB_OPTIONS_H
#define VETRO_CHECK_JOB_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "disc.h"
#include "extra_streams.h"
#include "probe_job.h"
#include "vetro.h"

namespace vetro_check {

enum class check_mode { walk, first, full };

struct request {
    mpeg_all_settings record;
    check_mode mode = check_mode::walk;
    bool json = false;
    bool help = false;
    bool version = false;
    bool show = false;
    bool fit = false;
    bool quiet = false;              // no progress line
    std::optional<std::string> library;
    std::optional<std::string> dump;
    std::optional<std::string> remedy_output;   // --remedy-output, for the remedies of a probed file
    std::vector<std::string> plots, csvs;       // --plot FILE.svg or .html, --csv FILE: written after the check
    std::optional<std::int64_t> duration_us;    // --duration, for --fit
    std::optional<disc_spec> disc;              // --disc, for --fit
    std::optional<std::int64_t> disc_reserve;   // --disc-reserve, bytes
    std::vector<std::string> notes;  // said on stderr: what an option rounded
    std::optional<probe_report> probe;  // the latest --probe's stream
    extra_streams streams;           // beyond the record's: --extra-audio, --subpictures, a probed file's
};

// A command line, parsed: what it asks and the options that make the job,
// in their order, not yet applied. Parsing reads no file.
struct command {
    request asked;  // the flags and the questions; its job is built by build_request
    std::vector<std::pair<std::string, std::string>> given;  // every option with its value, in order
    std::optional<std::string> input;  // the latest --probe's path
    std::optional<formats::disc_format> as;  // its --as
};

// Parses the arguments (argv[1..]): every option and its value is checked
// here, so a usage error is said before any file is read. On a usage
// error returns nullopt and sets `error` to a message naming what is wrong.
std::optional<command> parse_command(const std::vector<std::string> &args, std::string &error);

// The job `cmd` gives, its options applied strictly in order: --record and
// --preset replace the whole job where they stand, --probe replaces it with
// `probe`'s (the stream of cmd.input read, null when there is none), every
// other option changes its field. --record reads its file here. False
// (nullopt), with `error`, for what only the job shows.
std::optional<request> build_request(const command &cmd, const probe_report *probe, std::string &error);

// The whole way for a command line of one plain input or none, its file
// read with the system's file functions: what tests and one-shot callers use.
std::optional<request> read_request(const std::vector<std::string> &args, std::string &error);

// The inputs given as operands (PATH arguments that are no option's value,
// and all after --), each as the arguments of its own check: the options,
// with --probe PATH where the first operand stood. None: the arguments as
// they are, once. False with `error` for operands beside --probe.
bool split_inputs(const std::vector<std::string> &args, std::vector<std::vector<std::string>> &checks,
                  std::string &error);

const char *usage_text();

// The names of the presets, in the order --help lists them.
std::vector<std::string> preset_names();

}  // namespace vetro_check

#endif
