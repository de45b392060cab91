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
    std::optional<probe_report> probe;  // the latest --probe
    std::size_t units = 1;           // the streams of its input: a disc's titles, tracks and menus
    extra_streams streams;           // beyond the record's: --extra-audio, --subpictures, a probed file's
    std::string audio_unresolved;    // a probed audio stream no later option has replaced
};

// Parses the arguments (argv[1..]) strictly in order: --record and --preset
// replace the whole job where they stand, every other option changes its
// field. On a usage error returns nullopt and sets `error` to a message
// naming what is wrong.
// For a disc, `unit` says which of its streams --probe reads.
// `units`, when given, learns the input's count of streams even when
// reading the stream fails.
struct probe_pass {
    std::size_t unit = 0;
    probe_setup setup;
    std::size_t *units = nullptr;
};
std::optional<request> parse_arguments(const std::vector<std::string> &args, std::string &error,
                                       const probe_pass &pass = {});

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
