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
#include "json_writer.h"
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

struct outcome {
    std::int32_t result = 0;
    std::vector<findings::finding> failures;  // the library's and its modules', then the file's and the disc's
    std::string error;  // the library misbehaved
};

// A failure the library reports, with its result code.
findings::finding refusal(std::int32_t code, const std::string &message) {
    findings::finding f = findings::from_message(message, findings::severity::failure);
    f.result = code;
    return f;
}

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
bool cross_check_refused(const library_entries &lib, const mpeg_all_settings *record, const findings::finding &refused) {
    const std::int32_t result = lib.all_cross_check(record);
    return result == refused.result && refused.text == lib.last_err();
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
        out.failures.push_back(refusal(r, host_printer ? (printed.empty() ? std::string() : printed.back()) : lib.last_err()));
    }
}

outcome run(const vetro_check::request &req, const library_entries &lib) {
    outcome out;
    const mpeg_all_settings *record = &req.record;
    switch (req.mode) {
        case check_mode::first:
            out.result = lib.all_cross_check(record);
            if (out.result != 0) out.failures.push_back(refusal(out.result, lib.last_err()));
            return out;
        case check_mode::full:
            out.result = lib.settings(&record->video, &record->audio, &record->mux, record->sample_rate);
            if (out.result == 0) return out;
            out.failures.push_back(refusal(out.result, lib.last_err()));
            // A module's refusal ends the check; after a cross-check failure
            // the walk goes on through the message buffer.
            if (cross_check_refused(lib, record, out.failures.back())) walk_on(lib, record, false, out);
            return out;
        case check_mode::walk:
            printed.clear();
            out.result = lib.first(resolve, record);
            if (out.result != 0) {
                out.failures.push_back(refusal(out.result, printed.empty() ? std::string() : printed.back()));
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

int fail(const std::string &message) {
    std::fprintf(stderr, "vetro-check: %s\n", message.c_str());
    return exit_error;
}

// Whether a line for standard error could not be written: the run then
// ends with exit 2, as one whose report is lost does.
bool lost_line = false;

// A line of the tool's own on standard error, checked.
void tell(const std::string &line) {
    std::string error;
    if (!write_out(stderr, "vetro-check: " + line + "\n", error)) lost_line = true;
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

// The version of the JSON answer: 2 moved the file's findings out of
// "probe" into one "findings" list, and a disc's structure into its first
// stream's answer.
constexpr int json_schema = 2;

// What the answer says beside the verdict.
struct answer_parts {
    const std::vector<std::string> &warnings;
    const std::vector<findings::finding> &found;  // every finding, once
    const vetro_check::fit_answer *fit;
    const std::optional<vetro_check::remedy_report> &remedy;
    bool tell_disc;  // the first of a disc's answers: its structure goes with it
};

void finding_json(vetro_check::json_writer &j, const findings::finding &f) {
    j.open_object().key("tag");
    if (const std::string tag = f.tag_text(); tag.empty()) j.null();
    else j.string(tag);
    static constexpr const char *families[] = {"library", "module", "file", "delivery", "disc", "note"};
    j.key("family").string(families[static_cast<int>(f.kind())]);
    j.key("severity").string(findings::severity_name(f.level));
    j.key("message").string(f.text);
    j.key("count").number(f.count).key("offset").number_or_null(f.offset).key("time_s");
    if (f.time_s < 0) j.null();
    else j.decimal(f.time_s, 6);
    j.key("stream_id").number_or_null(f.stream_id).key("substream").number_or_null(f.substream);
    j.key("found").string(f.found).key("limit").string(f.limit).key("result");
    if (f.result) j.number(*f.result);
    else j.null();
    j.close_object();
}

// The report as one text, so that it is written, and checked, at once.
std::string report_text(const vetro_check::request &req, const outcome &o, const answer_parts &parts) {
    std::string text;
    const vetro_check::probe_report *probe = req.probe ? &*req.probe : nullptr;
    const disc_input::disc *disc = probe != nullptr ? probe->disc.get() : nullptr;
    if (req.json) {
        vetro_check::json_writer j;
        j.open_object().key("accepted").boolean(accepted(o)).key("result").number(o.result);
        j.key("failures").open_array();
        for (const findings::finding &f : o.failures) {
            j.open_object().key("code");
            if (f.result) j.number(*f.result);
            else j.null();
            j.key("message").string(f.text).close_object();
        }
        j.close_array();
        vetro_check::job_json(j.key("job"), req.record);
        j.key("warnings").open_array();
        for (const std::string &warning : parts.warnings) j.string(warning);
        j.close_array();
        if (probe != nullptr) vetro_check::probe_json(j.key("probe"), *probe);
        if (parts.fit) vetro_check::fit_json(j.key("fit"), *parts.fit);
        if (parts.remedy) vetro_check::remedy_json(j.key("remedy"), *parts.remedy);
        if (disc != nullptr) {
            j.key("stream").string(disc->units[probe->unit].name);
            if (parts.tell_disc) vetro_check::disc_streams_json(j.key("disc"), *disc);
        }
        j.key("findings").open_array();
        for (const findings::finding &f : parts.found) finding_json(j, f);
        j.close_array().key("schema").number(json_schema).close_object();
        return j.text() + "\n";
    }
    if (req.show && probe != nullptr) text += vetro_check::probe_text(*probe);
    if (req.show) text += vetro_check::job_text(req.record);
    for (const findings::finding &f : o.failures) {
        char code[16];
        std::snprintf(code, sizeof code, " [0x%X]\n", static_cast<unsigned>(f.result.value_or(0)));
        text += (f.text.empty() ? "(no message)" : f.text) + (f.result ? code : "\n");
    }
    if (accepted(o))
        text += "accepted\n";
    else
        text += "refused: " + std::to_string(o.failures.size()) + " failure" + (o.failures.size() == 1 ? "" : "s") + "\n";
    if (parts.fit)
        for (const std::string &line : parts.fit->advice) text += "fit: " + line + "\n";
    if (parts.remedy) text += vetro_check::remedy_text(*parts.remedy);
    return text;
}

int say(std::FILE *stream, const std::string &text, int status) {
    std::string error;
    return write_out(stream, text, error) ? status : fail(error);
}

// What one check prints and answers: the job its command gives, and for
// an input its stream `probe`.
struct check_context {
    bool several = false;  // several inputs: each plain file's answer is headed by its path
    bool tell_disc = false;  // the disc's structure and its own warnings go with this answer
    std::set<std::string> plots_written;  // --plot and --csv files of the run, each name once
};

int run_check(const vetro_check::command &cmd, const vetro_check::probe_report *read, check_context &context) {
    std::string error;
    const auto req = vetro_check::build_request(cmd, read, error);
    if (!req) return fail(error);
    const vetro_check::probe_report *probe = req->probe ? &*req->probe : nullptr;
    const disc_input::disc *disc = probe != nullptr ? probe->disc.get() : nullptr;
    // A disc's findings name the stream they belong to.
    const std::string of = disc != nullptr ? disc->units[probe->unit].name + ": " : "";
    // With --json they go into the report instead, so that a consumer has
    // them and standard error holds one document when the report is there.
    std::vector<std::string> warnings = req->notes;
    if (!req->json)
        for (const std::string &note : req->notes) tell(note);

    // The job as given is saved whatever happens to the library.
    if (req->dump && !vetro_check::write_record(*req->dump, req->record, error)) return fail(error);

    fs::path path;
    if (!library_path(*req, path, error)) return fail(error);
    vetro_host::host_library library(path);
    const std::string library_name = vetro_check::quoted(path.string());
    if (!library.loaded()) return fail("cannot load the library " + library_name + ": " + library.error());
    library_entries lib{};
    if (!bind_entries(library, lib, error)) return fail("the library " + library_name + " " + error);

    using findings::severity;
    std::vector<std::string> found = probe != nullptr ? lines_of(*probe, severity::warning) : std::vector<std::string>{};
    const std::vector<std::string> job_warnings = vetro_check::job_warnings(req->record);
    found.insert(found.end(), job_warnings.begin(), job_warnings.end());
    for (const std::string &warning : found) {
        if (!req->json) tell("warning: " + of + warning);
        warnings.push_back(warning);
    }
    // What is worth knowing of a sound file is said, but is no warning.
    if (probe != nullptr && !req->json)
        for (const std::string &note : lines_of(*probe, severity::information))
            tell("note: " + of + note);
    outcome o = run(*req, lib);
    if (!o.error.empty()) return fail(o.error);
    // A probed file's delivery, and its judging as a disc, are part of its
    // verdict; so is what the disc does not allow in the files the stream
    // comes from.
    std::vector<findings::finding> every = o.failures;
    if (probe != nullptr) {
        for (const findings::finding &f : probe->found)
            if (f.failure()) o.failures.push_back(f);
        every.insert(every.end(), probe->found.begin(), probe->found.end());
    }
    if (disc != nullptr) {
        for (const findings::finding &f : disc->units[probe->unit].failures) {
            o.failures.push_back(f);
            every.push_back(f);
        }
        // What the disc as a whole does not allow refuses each of its
        // streams; its warnings go with its structure, once.
        for (const findings::finding &f : disc->findings) {
            if (f.failure()) o.failures.push_back(f);
            if (f.failure() || context.tell_disc) every.push_back(f);
        }
    }
    for (const std::string &warning : job_warnings) every.push_back(findings::from_warning(warning));
    // A module that is missing or broken empties the library's module
    // table: every full validation then answers 2, which is no verdict.
    if (req->mode == check_mode::full && o.result == VETRO_RESULT_INVALID) {
        const std::string problem = vetro_check::module_files_problem(path);
        if (!problem.empty()) return fail(problem);
    }

    // Advice beside the verdict, asked of the library after it.
    vetro_check::fit_answer fit;
    const vetro_check::fit_question question = vetro_check::fit_question_of(*req);
    if (req->fit && !vetro_check::compute_fit(lib, req->record, question, fit, error)) return fail(error);
    // How to mend what the file's findings say, last.
    std::optional<vetro_check::remedy_report> remedy;
    if (!vetro_check::remedy_for(*req, lib, every, context.several, remedy, error)) return fail(error);
    if (!vetro_check::write_plots(*req, remedy ? &*remedy : nullptr, context.several, context.plots_written, error))
        return fail(error);

    std::string text = report_text(*req, o, {warnings, every, req->fit ? &fit : nullptr, remedy, context.tell_disc});
    if (disc != nullptr && !req->json)
        text = of.substr(0, of.size() - 1) + "\n" + text;
    else if (probe != nullptr && context.several && !req->json)
        text = probe->path + ":\n" + text;
    // With the record on standard output, the report goes beside it.
    return say(req->dump && *req->dump == "-" ? stderr : stdout, text, accepted(o) ? exit_accepted : exit_refused);
}

// How many times a disc's own size its streams may read in all.
constexpr std::uint64_t read_budget_factor = 4;

// A disc's stream that plays an earlier one again: its answer is that
// one's, said in a line.
int say_same(const vetro_check::request &asked, const disc_input::disc &d, std::size_t index, bool tell_disc,
             int status) {
    const disc_input::unit &u = d.units[index], &original = d.units[u.same_as];
    if (asked.json) {
        vetro_check::json_writer j;
        j.open_object().key("accepted").boolean(status == exit_accepted).key("stream").string(u.name);
        j.key("same_as").string(original.name);
        if (tell_disc) vetro_check::disc_streams_json(j.key("disc"), d);
        j.key("schema").number(json_schema).close_object();
        return say(stdout, j.text() + "\n", status);
    }
    return say(stdout, u.name + ":\nthe same stream as " + original.name + ": its answer holds\n", status);
}

// The version, beside the library it would load.
int say_version(const vetro_check::command &cmd) {
    fs::path path;
    std::string error;
    if (!library_path(cmd.asked, path, error)) return fail(error);
    const std::string version = vetro_host::library_version(path);
    return say(stdout,
               "vetro-check " VETRO_VERSION_STRING "\nlibrary: " + path.string() + "\nlibrary version: " +
                   (version.empty() ? "unknown (no such file, or it names none)" : version) + "\n",
               exit_accepted);
}

// Each input, and each stream of a disc, is a check of its own; the exit
// status is the worst of them. A disc is opened once, then each of its
// streams is read and checked in turn.
int run_main(const std::vector<std::string> &args) {
    std::vector<std::vector<std::string>> checks;
    std::string error;
    if (!vetro_check::split_inputs(args, checks, error)) return fail(error);
    bool quiet = false;
    for (const std::string &a : args) quiet = quiet || a == "--quiet" || a == "--json";
    vetro_check::progress_line progress(stderr, !quiet && vetro_check::is_terminal(stderr));
    check_context context{checks.size() > 1, false, {}};
    int worst = exit_accepted;
    for (const std::vector<std::string> &check : checks) {
        const auto cmd = vetro_check::parse_command(check, error);
        if (!cmd) {
            worst = std::max(worst, fail(error));
            continue;
        }
        if (cmd->asked.help) return std::max(worst, say(stdout, vetro_check::usage_text(), exit_accepted));
        if (cmd->asked.version) return std::max(worst, say_version(*cmd));
        if (!cmd->input) {
            worst = std::max(worst, run_check(*cmd, nullptr, context));
            continue;
        }
        if (cmd->asked.remedy_output)
            if (const std::string problem = vetro_check::remedy_output_problem(*cmd->asked.remedy_output, *cmd->input);
                !problem.empty()) {
                worst = std::max(worst, fail(problem));
                continue;
            }
        vetro_check::probe_setup setup;
        setup.as = cmd->as;
        setup.plot = !cmd->asked.plots.empty() || !cmd->asked.csvs.empty();
        setup.progress = [&progress](std::uint64_t done, std::uint64_t total) { progress.show(done, total); };
        vetro_check::opened_input input;
        progress.start(*cmd->input);
        const bool opened = vetro_check::open_input(*cmd->input, setup, input, error);
        progress.finish();
        if (!opened) {
            worst = std::max(worst, fail(error));
            continue;
        }
        const std::size_t streams = input.streams();
        // A disc whose tables claim more than it holds (titles over and over
        // the same cells) is read no further than a few times its size.
        const std::uint64_t budget = input.disc != nullptr ? read_budget_factor * input.disc->bytes : 0;
        std::uint64_t read = 0;
        std::vector<int> status(streams, exit_accepted);
        context.tell_disc = input.disc != nullptr && cmd->asked.json;
        // In words, the disc and its own warnings come first, once.
        if (input.disc != nullptr && !cmd->asked.json) {
            for (const std::string &warning : vetro_check::disc_warnings(*input.disc))
                tell("warning: disc: " + warning);
            const bool dumped = cmd->asked.dump && *cmd->asked.dump == "-";
            worst = std::max(worst, say(dumped ? stderr : stdout, vetro_check::disc_streams_text(*input.disc), exit_accepted));
        }
        for (std::size_t i = 0; i < streams; ++i) {
            if (input.disc != nullptr) {
                const disc_input::unit &u = input.disc->units[i];
                if (u.same_as < i) {
                    status[i] = status[u.same_as];
                    worst = std::max(worst, say_same(cmd->asked, *input.disc, i, context.tell_disc, status[i]));
                    context.tell_disc = false;
                    continue;
                }
                if (read + u.bytes > budget) {
                    status[i] = fail(u.name + ": not judged: reading it would take the bytes read to " +
                                     std::to_string(read + u.bytes) + ", past " + std::to_string(read_budget_factor) +
                                     " times the disc's " + std::to_string(input.disc->bytes) +
                                     ": its tables claim more than the disc holds");
                    worst = std::max(worst, status[i]);
                    continue;
                }
                read += u.bytes;
            }
            progress.start(*cmd->input + (streams > 1 ? ", stream " + std::to_string(i + 1) + " of " +
                                                          std::to_string(streams)
                                                    : std::string()));
            vetro_check::probe_report report;
            const bool ok = vetro_check::probe_opened(input, i, setup, report, error);
            progress.finish();
            status[i] = ok ? run_check(*cmd, &report, context) : fail(error);
            context.tell_disc = context.tell_disc && !ok;
            worst = std::max(worst, status[i]);
        }
    }
    return lost_line ? std::max(worst, exit_error) : worst;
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
