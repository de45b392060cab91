// vetro-check: an example host. Loads the vetro library at run time, fills a
// combined record from its options and lists every cross-check failure.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "fit.h"
#include "host_library.h"
#include "job_options.h"
#include "job_report.h"
#include "library_entries.h"
#include "module_files.h"
#include "plot_files.h"
#include "progress_line.h"
#include "quoted.h"
#include "record_file.h"
#include "remedy_report.h"
#include "vetro.h"

namespace {

namespace fs = std::filesystem;
using vetro_check::check_mode;
using vetro_check::library_entries;
using vetro_check::max_failures;

constexpr int exit_accepted = 0, exit_refused = 1, exit_error = 2;

struct failure {
    std::int32_t code;
    std::string message;
    bool from_file = false;  // the file's own delivery (D001) or layout (F0xx), no library code
};

struct outcome {
    std::int32_t result = 0;
    std::vector<failure> failures;
    std::string error;  // the library misbehaved
};

// Filled by the printer the library is handed; the code follows from the
// call that made it print.
std::vector<std::string> printed;

int collect_printer(const char *format, ...) {
    char text[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printed.emplace_back(text);
    return 0;
}

err_printer resolve(const char *name) { return std::strcmp(name, "err_printf") == 0 ? collect_printer : nullptr; }

// Whether a full validation's refusal came from the cross-check: then
// every module accepted, and the cross-check alone gives the same answer
// (code and text). It also starts the sequence the walk goes on with, as
// the validation did. A module's refusal differs from that answer, whatever
// its text looks like.
bool cross_check_refused(const library_entries &lib, const mpeg_all_settings *record, const failure &refusal) {
    const std::int32_t result = lib.all_cross_check(record);
    return result == refusal.code && refusal.message == lib.last_err();
}

// Next until it answers 0, into `out`; at most four failures in all.
void walk_on(const library_entries &lib, const mpeg_all_settings *record, bool host_printer, outcome &out) {
    for (;;) {
        printed.clear();
        const std::int32_t r = lib.next(record);
        if (r == 0) return;
        if (out.failures.size() >= static_cast<std::size_t>(max_failures)) {
            out.error = vetro_check::too_many_failures;
            return;
        }
        out.failures.push_back({r, host_printer ? (printed.empty() ? std::string() : printed.back()) : lib.last_err()});
    }
}

outcome run(const vetro_check::request &req, const library_entries &lib) {
    outcome out;
    const mpeg_all_settings *record = &req.record;
    switch (req.mode) {
        case check_mode::first:
            out.result = lib.all_cross_check(record);
            if (out.result != 0) out.failures.push_back({out.result, lib.last_err()});
            return out;
        case check_mode::full:
            out.result = lib.settings(&record->video, &record->audio, &record->mux, record->sample_rate);
            if (out.result == 0) return out;
            out.failures.push_back({out.result, lib.last_err()});
            // A module's refusal ends the check; after a cross-check failure
            // the walk goes on through the message buffer.
            if (cross_check_refused(lib, record, out.failures.back())) walk_on(lib, record, false, out);
            return out;
        case check_mode::walk:
            printed.clear();
            out.result = lib.first(resolve, record);
            if (out.result != 0) {
                out.failures.push_back({out.result, printed.empty() ? std::string() : printed.back()});
                walk_on(lib, record, true, out);
            }
            return out;
    }
    return out;
}

// By ordinal, as hosts bind; the name must agree, since any DLL has
// something at ordinal 1.
template <typename Fn>
bool bind(const vetro_host::host_library &library, int ordinal, const char *name, Fn &entry, std::string &error) {
    void *found = library.entry(ordinal, name);
    if (found == nullptr || found != library.entry_by_name(name)) {
        error = "has no export " + std::string(name) + " (ordinal " + std::to_string(ordinal) + ")";
        return false;
    }
    entry = reinterpret_cast<Fn>(found);
    return true;
}

bool bind_entries(const vetro_host::host_library &library, library_entries &lib, std::string &error) {
    return bind(library, VETRO_ORDINAL_SETTINGS, "vetroSettings", lib.settings, error) &&
           bind(library, VETRO_ORDINAL_GET_LAST_ERR_STRING, "vetroGetLastErrString", lib.last_err, error) &&
           bind(library, VETRO_ORDINAL_ALL_CROSS_CHECK, "vetroAllCrossCheck", lib.all_cross_check, error) &&
           bind(library, VETRO_ORDINAL_ALL_CROSS_CHECK_FIRST, "vetroAllCrossCheckFirst", lib.first, error) &&
           bind(library, VETRO_ORDINAL_ALL_CROSS_CHECK_NEXT, "vetroAllCrossCheckNext", lib.next, error);
}

int fail(const std::string &message) {
    std::fprintf(stderr, "vetro-check: %s\n", message.c_str());
    return exit_error;
}

// The library named by --library, or the default; an empty path, a
// directory or anything else that is not a regular file is an error
// (loading a FIFO would wait for a writer).
bool library_path(const vetro_check::request &req, fs::path &path, std::string &error) {
    if (!req.library) {
        path = vetro_host::default_library();
        return true;
    }
    if (req.library->empty()) {
        error = "--library: an empty path";
        return false;
    }
    std::error_code ec;
    // An absolute path, so the library finds its encoder modules beside itself.
    path = fs::absolute(fs::path(*req.library), ec);
    const std::string what = "--library " + vetro_check::quoted(*req.library) + ": ";
    if (ec) {
        error = what + ec.message();
        return false;
    }
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        error = what + "is a directory, not a library";
        return false;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = what + "is not a regular file, so not a library";
        return false;
    }
    return true;
}

bool accepted(const outcome &o) { return o.result == 0 && o.failures.empty(); }

// The report as one text, so that it is written, and checked, at once.
std::string report_text(const vetro_check::request &req, const outcome &o, const std::vector<std::string> &warnings,
                        const vetro_check::fit_answer *fit, const std::optional<vetro_check::remedy_report> &remedy) {
    std::string text;
    if (req.json) {
        text = std::string("{\"accepted\": ") + (accepted(o) ? "true" : "false") +
               ", \"result\": " + std::to_string(o.result) + ", \"failures\": [";
        for (std::size_t i = 0; i < o.failures.size(); ++i)
            text += std::string(i ? ", " : "") + "{\"code\": " +
                    (o.failures[i].from_file ? std::string("null") : std::to_string(o.failures[i].code)) +
                    ", \"message\": " + vetro_check::json_string(o.failures[i].message) + "}";
        text += "], \"job\": " + vetro_check::job_json(req.record) + ", \"warnings\": [";
        for (std::size_t i = 0; i < warnings.size(); ++i)
            text += (i ? ", " : "") + vetro_check::json_string(warnings[i]);
        text += "]";
        if (req.probe) text += ", \"probe\": " + vetro_check::probe_json(*req.probe);
        if (fit) text += ", \"fit\": " + vetro_check::fit_json(*fit);
        if (remedy) text += ", \"remedy\": " + vetro_check::remedy_json(*remedy);
        return text + "}\n";
    }
    if (req.show && req.probe) text += vetro_check::probe_text(*req.probe);
    if (req.show) text += vetro_check::job_text(req.record);
    for (const failure &f : o.failures) {
        char code[16];
        std::snprintf(code, sizeof code, " [0x%X]\n", static_cast<unsigned>(f.code));
        text += (f.message.empty() ? "(no message)" : f.message) + (f.from_file ? "\n" : code);
    }
    if (accepted(o))
        text += "accepted\n";
    else
        text += "refused: " + std::to_string(o.failures.size()) + " failure" + (o.failures.size() == 1 ? "" : "s") + "\n";
    if (fit)
        for (const std::string &line : fit->advice) text += "fit: " + line + "\n";
    if (remedy) text += vetro_check::remedy_text(*remedy);
    return text;
}

// All of `text`, flushed; a failed or short write is an error naming the
// stream and the reason.
bool write_out(std::FILE *stream, const std::string &text, std::string &error) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (written && std::fflush(stream) == 0) return true;
    const int reason = errno;
    error = std::string("cannot write to standard ") + (stream == stdout ? "output" : "error") + ": " +
            (reason != 0 ? std::strerror(reason) : "a failed write");
    return false;
}

int say(std::FILE *stream, const std::string &text, int status) {
    std::string error;
    return write_out(stream, text, error) ? status : fail(error);
}

// What one check prints and answers: the job its arguments give, and for
// a disc stream `unit` of the input.
struct check_context {
    vetro_check::progress_line *progress = nullptr;
    bool done = false;  // --help or --version answered: no further checks
    bool several = false;  // several inputs: each plain file's answer is headed by its path
    std::set<std::string> plots_written;  // --plot and --csv files of the run, each name once
};

int run_check(const std::vector<std::string> &args, std::size_t unit, std::size_t &units, check_context &context) {
    std::string error;
    vetro_check::probe_pass pass;
    pass.unit = unit;
    pass.units = &units;
    pass.setup.progress = [&context](std::uint64_t done, std::uint64_t total) { context.progress->show(done, total); };
    const auto req = vetro_check::parse_arguments(args, error, pass);
    context.progress->finish();
    if (!req) return fail(error);
    if (req->help) {
        context.done = true;
        return say(stdout, vetro_check::usage_text(), exit_accepted);
    }
    const vetro_check::probe_report *probe = req->probe ? &*req->probe : nullptr;
    const disc_input::disc *disc = probe != nullptr ? probe->disc.get() : nullptr;
    // A disc's findings name the stream they belong to.
    const std::string of = disc != nullptr ? disc->units[probe->unit].name + ": " : "";
    // With --json they go into the report instead, so that a consumer has
    // them and standard error holds one document when the report is there.
    std::vector<std::string> warnings = req->notes;
    if (!req->json)
        for (const std::string &note : req->notes) std::fprintf(stderr, "vetro-check: %s\n", note.c_str());

    // The job as given is saved whatever happens to the library.
    if (req->dump && !vetro_check::write_record(*req->dump, req->record, error)) return fail(error);

    fs::path path;
    if (!library_path(*req, path, error)) return fail(error);
    if (req->version) {
        context.done = true;
        const std::string version = vetro_host::library_version(path);
        return say(stdout,
                   "vetro-check " VETRO_VERSION_STRING "\nlibrary: " + path.string() + "\nlibrary version: " +
                       (version.empty() ? "unknown (no such file, or it names none)" : version) + "\n",
                   exit_accepted);
    }

    vetro_host::host_library library(path);
    const std::string library_name = vetro_check::quoted(path.string());
    if (!library.loaded()) return fail("cannot load the library " + library_name + ": " + library.error());
    library_entries lib{};
    if (!bind_entries(library, lib, error)) return fail("the library " + library_name + " " + error);

    std::vector<std::string> found = probe != nullptr ? probe->warnings : std::vector<std::string>{};
    for (std::string &warning : vetro_check::job_warnings(req->record)) found.push_back(std::move(warning));
    // The disc's own warnings, said once, with its first stream.
    if (disc != nullptr && probe->unit == 0 && !req->json)
        for (const std::string &warning : disc->warnings)
            std::fprintf(stderr, "vetro-check: warning: disc: %s\n", warning.c_str());
    for (const std::string &warning : found) {
        if (!req->json) std::fprintf(stderr, "vetro-check: warning: %s%s\n", of.c_str(), warning.c_str());
        warnings.push_back(warning);
    }
    outcome o = run(*req, lib);
    if (!o.error.empty()) return fail(o.error);
    // A probed file's delivery, and its judging as a disc, are part of its
    // verdict; so is what the disc does not allow in the files the stream
    // comes from.
    if (probe != nullptr) {
        for (const std::string &message : probe->delivery_failures) o.failures.push_back({0, message, true});
        for (const std::string &message : vetro_check::file_failures(*probe)) o.failures.push_back({0, message, true});
    }
    if (disc != nullptr)
        for (const std::string &message : disc->units[probe->unit].failures) o.failures.push_back({0, message, true});
    // A module that is missing or broken empties the library's module
    // table: every full validation then answers 2, which is no verdict.
    if (req->mode == check_mode::full && o.result == VETRO_RESULT_INVALID) {
        const std::string problem = vetro_check::module_files_problem(path);
        if (!problem.empty()) return fail(problem);
    }

    // Advice beside the verdict, asked of the library after it.
    vetro_check::fit_answer fit;
    const vetro_check::fit_question question{req->mode == check_mode::full, req->duration_us, req->disc,
                                             req->disc_reserve, req->streams};
    if (req->fit && !vetro_check::compute_fit(lib, req->record, question, fit, error)) return fail(error);
    // How to mend what the file's findings say, last.
    std::optional<vetro_check::remedy_report> remedy;
    if (!vetro_check::remedy_for(*req, lib, remedy, error)) return fail(error);
    if (!vetro_check::write_plots(*req, remedy ? &*remedy : nullptr, context.several, context.plots_written, error))
        return fail(error);

    std::string text = report_text(*req, o, warnings, req->fit ? &fit : nullptr, remedy);
    if (disc != nullptr && req->json)
        text.insert(text.size() - 2, ", \"stream\": " + vetro_check::json_string(disc->units[probe->unit].name) +
                                         ", \"disc\": " + vetro_check::disc_streams_json(*disc));
    if (disc != nullptr && !req->json)
        text = (probe->unit == 0 ? vetro_check::disc_streams_text(*disc) : std::string()) +
               of.substr(0, of.size() - 1) + "\n" + text;
    else if (probe != nullptr && context.several && !req->json)
        text = probe->path + ":\n" + text;
    // With the record on standard output, the report goes beside it.
    return say(req->dump && *req->dump == "-" ? stderr : stdout, text, accepted(o) ? exit_accepted : exit_refused);
}

// What a check reads, for the progress line: the path of its latest
// --probe.
std::string input_name(const std::vector<std::string> &check) {
    std::string name = "the input";
    for (std::size_t i = 0; i < check.size(); ++i) {
        if (check[i] == "--probe" && i + 1 < check.size()) name = check[i + 1];
        if (check[i].rfind("--probe=", 0) == 0) name = check[i].substr(8);
    }
    return name;
}

// Each input, and each stream of a disc, is a check of its own; the exit
// status is the worst of them.
int run_main(const std::vector<std::string> &args) {
    std::vector<std::vector<std::string>> checks;
    std::string error;
    if (!vetro_check::split_inputs(args, checks, error)) return fail(error);
    bool quiet = false;
    for (const std::string &a : args) quiet = quiet || a == "--quiet" || a == "--json";
    vetro_check::progress_line progress(stderr, !quiet && vetro_check::is_terminal(stderr));
    check_context context{&progress, false, checks.size() > 1, {}};
    int worst = exit_accepted;
    for (const std::vector<std::string> &check : checks) {
        std::size_t units = 1;
        for (std::size_t unit = 0; unit < units && !context.done; ++unit) {
            progress.start(input_name(check) + (units > 1 ? ", stream " + std::to_string(unit + 1) + " of " +
                                                                std::to_string(units)
                                                          : std::string()));
            worst = std::max(worst, run_check(check, unit, units, context));
        }
        if (context.done) break;
    }
    return worst;
}

}  // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    // Windows' C library writes an unbuffered standard output a character
    // at a time, a system call each; every report is flushed where it ends.
    std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 16);
#endif
    try {
        return run_main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &e) {
        return fail(std::string("unexpected error: ") + e.what());
    } catch (...) {
        return fail("unexpected error");
    }
}
