#include "remedy_report.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "disc_input.h"
#include "file_access.h"
#include "fit.h"
#include "job_report.h"
#include "lower_case.h"
#include "quoted.h"

namespace vetro_check {
namespace {

// The format judged; without --as, the one a near miss names (F040, F041),
// else the one the probe read.
formats::disc_format format_of(const probe_report &report) {
    for (const findings::finding &f : report.found) {
        if (!report.as && f.code == findings::tag::F040) return formats::disc_format::dvd;
        if (!report.as && f.code == findings::tag::F041) return formats::disc_format::vcd;
    }
    return formats::format_of_code(report.format);
}

std::vector<remedy::fault> faults_of(const probe_report &report, const mpeg_all_settings &job,
                                     const std::vector<findings::finding> &library) {
    std::vector<remedy::fault> faults;
    // F027 says how dvdauthor reads a legal layout: nothing in the file to mend.
    for (const findings::finding &f : report.found)
        if (f.kind() == findings::family::file && f.code != findings::tag::F027) faults.push_back(f);
    // The library's rules: the file's own declared rates more than its mux
    // rate carries. A job the options changed is the user's question, not
    // the file's fault.
    if (std::memcmp(&job, &report.job, sizeof job) == 0)
        for (const findings::finding &f : library)
            if (f.code == findings::tag::C001 && f.failure()) faults.push_back(f);
    // One remultiplex mends every stream's delivery at once.
    for (const findings::finding &f : report.found)
        if (f.code == findings::tag::D001 && f.failure()) {
            faults.push_back(f);
            faults.back().stream_id = faults.back().substream = -1;
            break;
        }
    return faults;
}

// The recommended mux rate for the file's streams and, for a format whose
// mux rate has a ceiling, the most video that ceiling carries beside them.
bool figures_of(const request &req, const library_entries &lib, formats::disc_format format, remedy::figures &out,
                std::string &error) {
    // The job as the rebuilt multiplex carries it.
    mpeg_all_settings job = req.record;
    job.mux.pack_size = static_cast<std::uint32_t>(remedy::rebuilt_pack_size(format, req.probe->stream));
    job.mux.packets_per_pack = 1;
    // The rules' figures are all a command takes.
    fit_question rules;
    rules.real_multiplex = false;
    fit_answer fit;
    if (!compute_fit(lib, job, rules, fit, error)) return false;
    if (fit.recommended_mux_rate) out.mux_rate_bit_s = *fit.recommended_mux_rate * 400LL;
    // VCD's one rate is its pace, no ceiling.
    const std::int32_t ceiling = format == formats::disc_format::vcd ? 0 : formats::limits_of(format).max_mux_units;
    if (ceiling == 0) return true;
    mpeg_all_settings at_ceiling = job;
    at_ceiling.mux.user_mux_rate = ceiling;
    at_ceiling.mux.align_sequence_headers = 1;
    fit_answer most;
    if (!compute_fit(lib, at_ceiling, rules, most, error)) return false;
    if (most.max_video_rate) out.max_video_bit_s = *most.max_video_rate;
    return true;
}

// "F021 in stream 0xBD/0x80", "F004".
std::string fault_text(const remedy::fault &f) {
    if (f.stream_id < 0) return f.tag_text();
    return f.tag_text() + " in stream " + formats::stream_name(static_cast<unsigned>(f.stream_id), f.substream);
}

std::optional<std::int64_t> title_duration_us(const probe_report &report) {
    // Its pictures at their frame rate, which no multiplex changes; else
    // the SCR span.
    const program_stream::probe_result &r = report.stream;
    const program_stream::stream_info *v = r.first_video();
    const double seconds = v && v->units > 0 && v->video.frame_rate_num > 0 && v->video.frame_rate_den > 0
                               ? static_cast<double>(v->units) * static_cast<double>(v->video.frame_rate_den) /
                                     static_cast<double>(v->video.frame_rate_num)
                               : r.duration_seconds();
    // Within --duration's own bounds (1000 hours), so the conversion holds.
    if (!(seconds > 0 && seconds <= 3600000.0)) return std::nullopt;
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

// A title larger than the disc the user named (--disc): the most video
// that fits it for the title's length, or --duration's, beside the job's
// streams. `over` says whether it is larger.
bool disc_figure(const request &req, const library_entries &lib, remedy::figures &job, bool &over,
                 std::string &error) {
    over = false;
    if (!req.disc) return true;
    const fit_question question = fit_question_of(req);
    if (!question.duration_us) return true;
    fit_answer fit;
    if (!compute_fit(lib, req.record, question, fit, error)) return false;
    if (!fit.disc || !fit.disc->fits || *fit.disc->fits || !fit.disc->most_video_rate) return true;
    over = true;
    // Whole units of 400 bit/s, as the sequence header declares it.
    job.disc_video_bit_s = *fit.disc->most_video_rate / 400 * 400;
    job.disc_seconds = static_cast<double>(*question.duration_us) / 1e6;
    return true;
}

// A path without its trailing slashes and its extension.
std::string base_of(const std::string &path) {
    std::string base = path;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    const std::size_t slash = base.find_last_of("/\\");
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.erase(dot);
    return base;
}

// Beside the disc, named for the stream: movie-title-2-mended.mpg.
std::string disc_output(const std::string &disc_path, const std::string &stream) {
    std::string name = stream;
    for (char &c : name) c = c == ' ' ? '-' : c;
    return base_of(disc_path) + "-" + name + "-mended.mpg";
}

// A path's file name without its extension: what names its remedy among
// several inputs.
std::string stem(const std::string &path) {
    const std::string base = base_of(path);
    const std::size_t slash = base.find_last_of("/\\");
    return slash == std::string::npos ? base : base.substr(slash + 1);
}

// A command as this system's shell takes it, or where a name cannot be
// written there, its form.
std::string command_words(const remedy::pipeline &step, const std::string &form) {
#ifdef _WIN32
    const auto line = remedy::cmd_line(step);
#else
    const auto line = remedy::posix_line(step);
#endif
    return line.value_or(form);
}

// Where ffmpeg finds a disc's stream: a folder's whole files, in order,
// joined by its concat protocol. Anything else (an image, a title that
// starts or ends inside a file, plays one twice, or whose files' names hold
// the protocol's separator) says why, and what to take out first.
void disc_stream_input(const disc_input::disc &d, const disc_input::unit &u, remedy::request &ask) {
    const bool folder = d.kind.find("folder") != std::string::npos;
    const std::string copy_out = ": copy it out as one file first (its cells, in the order the IFO gives), then probe "
                                 "that file for commands that read it";
    std::string files, joined = "concat:", why;
    const bool image = !folder || u.raw_form2 || u.pieces.empty();
    if (image) why = " lies inside the image";
    std::vector<bool> seen(d.files.size(), false);
    std::size_t count = 0;
    bool bar = false;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < u.pieces.size() && why.empty(); ++i) {
        const disc_input::piece &p = u.pieces[i];
        if (p.file >= d.files.size()) return;
        const std::string &name = d.files[p.file];
        if (i == 0 || u.pieces[i - 1].file != p.file) {
            if (seen[p.file]) why = " plays " + name + " more than once" + copy_out;
            seen[p.file] = true;
            ++count;
            bar = bar || name.find('|') != std::string::npos;
            // Appended, not added: GCC 12 warns of a false overlap in "..." + string.
            files.append(files.empty() ? "" : ", ").append(name);
            joined.append(i == 0 ? "file:" : "|file:").append(name);
            at = 0;
        }
        bool whole = p.offset == at;
        at = p.offset + p.length;
        if (whole && (i + 1 == u.pieces.size() || u.pieces[i + 1].file != p.file)) {
            disc_io::open_file file(disc_io::system_files());
            std::string error;
            whole = file.open(name, error) && file.size() >= 0 && static_cast<std::uint64_t>(file.size()) == at;
        }
        if (!whole && why.empty()) why = " begins or ends inside a file" + copy_out;
    }
    // | would end a name inside the join; a file alone is read by its name.
    if (why.empty() && count > 1 && bar)
        why = " is joined from files whose path holds |, which ffmpeg's concat: protocol reads as the end of a name: "
              "move the folder to a path without it, or copy the title out as one file first";
    if (why.empty()) {
        ask.ffmpeg_input = count == 1 ? "file:" + files : joined;
        return;
    }
    if (!image) {
        ask.unreadable = u.name + " of the " + d.kind + " " + d.path + why;
        return;
    }
    // A Video CD's track N is its sequence N - 1, which vcdxrip writes as
    // avseqNN.mpg in the current folder.
    const int track = u.name.rfind("track ", 0) == 0 ? std::atoi(u.name.c_str() + 6) : 0;
    if (d.format != formats::disc_format::dvd && track >= 2 && track <= 99) {
        const bool cue = lower(d.path).size() > 4 && lower(d.path).substr(d.path.size() - 4) == ".cue";
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "avseq%02d.mpg", track - 1);
        ask.take_out = {{{"vcdxrip", "-q", (cue ? "--cue-file=" : "--bin-file=") + d.path, "-t", std::to_string(track - 1),
                          "--nofiles", "-o", ask.output + ".xml"}}};
        ask.ffmpeg_input = std::string("file:") + sequence;
        return;
    }
    const remedy::pipeline extract = {{"xorriso", "-osirrox", "on", "-indev", d.path, "-extract", "/VIDEO_TS",
                                       base_of(d.path) + "-VIDEO_TS"}};
    ask.unreadable = u.name + " of the " + d.kind + " " + d.path + " lies inside the image: take its files out first (" +
                     command_words(extract, "xorriso -osirrox on -indev IMAGE -extract /VIDEO_TS FOLDER") +
                     ", or isoinfo -x), then probe the folder for commands that read it";
}

std::string tags_text(const std::vector<std::string> &tags) {
    std::string text;
    for (std::size_t i = 0; i < tags.size(); ++i) text += (i ? ", " : "") + tags[i];
    return text;
}

void argv_json(json_writer &j, const std::vector<std::string> &argv) {
    j.open_array();
    for (const std::string &arg : argv) j.string(arg);
    j.close_array();
}

// Each argument's bytes in hexadecimal, for names JSON text cannot carry.
void argv_bytes_json(json_writer &j, const std::vector<std::string> &argv) {
    j.open_array();
    for (const std::string &arg : argv) {
        std::string hex;
        for (const char c : arg) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            hex += two;
        }
        j.string(hex);
    }
    j.close_array();
}

// An argument as a refusal names it: escaped where printing it raw would
// drive the terminal.
std::string shown(const std::string &arg) {
    return remedy::posix_unsafe_reason(arg).empty() ? quoted(arg) : json_string(arg);
}

// Why `shell` cannot be given a step: the first argument `reason` finds
// unsafe; empty when none is.
std::string refusal(const remedy::pipeline &step, std::string (*reason)(const std::string &), const char *shell) {
    for (const auto &command : step)
        for (const std::string &arg : command)
            if (const std::string why = reason(arg); !why.empty())
                return shown(arg) + " cannot be written for " + shell + ": " + why;
    return "";
}

// The first argument that is not UTF-8 text, which JSON then gives by its bytes.
std::string not_text(const remedy::pipeline &step) {
    for (const auto &command : step)
        for (const std::string &arg : command)
            if (!utf8_text(arg)) return shown(arg) + " is not UTF-8 text, which JSON cannot carry: argv_bytes has it";
    return "";
}

std::string step_text(const remedy::pipeline &step) {
#ifdef _WIN32
    const auto line = remedy::cmd_line(step);
    const std::string no_line = "(no cmd.exe line: " + refusal(step, remedy::cmd_unsafe_reason, "cmd.exe");
#else
    const auto line = remedy::posix_line(step);
    const std::string no_line = "(no POSIX line: " + refusal(step, remedy::posix_unsafe_reason, "a POSIX shell");
#endif
    // Appended, not added: GCC 12 warns of a false overlap in "..." + string.
    std::string text = "remedy:   ";
    if (line) return text.append(*line).append("\n");
    text.append(no_line).append("; the argument vector:)");
    for (const auto &command : step) {
        json_writer j;
        argv_json(j, command);
        text.append(" ").append(j.text());
    }
    return text.append("\n");
}

std::string plan_text(const remedy::plan &p, const std::string &title) {
    std::string text = "remedy: " + title + ": " + remedy::work_words(p.level) + ": " + p.what + "\n";
    for (const remedy::pipeline &step : p.steps) text += step_text(step);
    for (const std::string &note : p.notes) text += "remedy:   note: " + note + "\n";
    return text;
}

// KEY: the line, or null with KEY_refused saying why.
void line_json(json_writer &j, const char *key, const char *refused_key, const std::optional<std::string> &line,
               const std::string &unsafe, const std::string &inexact) {
    const std::string why = !line ? unsafe : inexact;
    j.key(key);
    if (why.empty()) j.string(*line).key(refused_key).null();
    else j.null().key(refused_key).string(why);
}

void plan_json(json_writer &j, const remedy::plan &p, const remedy::fault *of) {
    j.open_object();
    if (of) j.key("stream_id").number_or_null(of->stream_id).key("substream").number_or_null(of->substream);
    j.key("tags").open_array();
    for (const std::string &tag : p.tags) j.string(tag);
    j.close_array().key("work").string(remedy::work_name(p.level)).key("what").string(p.what).key("steps").open_array();
    for (const remedy::pipeline &step : p.steps) {
        // What JSON cannot carry exactly is given by its bytes alone, so
        // that nothing read from it names another file.
        const std::string inexact = not_text(step);
        j.open_object().key("argv");
        if (inexact.empty()) {
            j.open_array();
            for (const auto &command : step) argv_json(j, command);
            j.close_array().key("argv_bytes").null();
        } else {
            j.null().key("argv_bytes").open_array();
            for (const auto &command : step) argv_bytes_json(j, command);
            j.close_array();
        }
        line_json(j, "posix", "posix_refused", remedy::posix_line(step),
                  refusal(step, remedy::posix_unsafe_reason, "a POSIX shell"), inexact);
        line_json(j, "cmd", "cmd_refused", remedy::cmd_line(step), refusal(step, remedy::cmd_unsafe_reason, "cmd.exe"),
                  inexact);
        j.close_object();
    }
    j.close_array().key("notes").open_array();
    for (const std::string &note : p.notes) j.string(note);
    j.close_array().close_object();
}

}  // namespace

fit_question fit_question_of(const request &req) {
    fit_question q{req.mode == check_mode::full, req.duration_us, req.disc, req.disc_reserve, req.streams};
    if (req.probe && req.disc && !req.duration_us) {
        q.duration_us = title_duration_us(*req.probe);
        if (q.duration_us) q.file_bytes = req.probe->stream.bytes;
    }
    return q;
}

bool remedy_for(const request &req, const library_entries &lib, const std::vector<findings::finding> &library,
                bool several_inputs, std::optional<remedy_report> &out, std::string &error) {
    out.reset();
    if (!req.probe) return true;
    const probe_report &report = *req.probe;
    remedy::request ask;
    ask.faults = faults_of(report, req.record, library);
    bool over = false;
    if (!disc_figure(req, lib, ask.job, over, error)) return false;
    if (over) {
        remedy::fault too_large;
        too_large.code = findings::tag::larger_than_disc;
        ask.faults.push_back(too_large);
    }
    if (ask.faults.empty()) return true;
    ask.stream = &report.stream;
    ask.format = format_of(report);
    ask.input = report.path;
    // One output for each input, and each stream of a disc.
    std::string output = req.remedy_output.value_or("");
    if (req.remedy_output && several_inputs) output = remedy::named_output(output, stem(report.disc ? report.disc->path : report.path));
    if (report.disc) {
        const disc_input::unit &u = report.disc->units[report.unit];
        ask.input = report.disc->path;
        ask.output = !req.remedy_output            ? disc_output(report.disc->path, u.name)
                     : report.disc->units.size() > 1 ? remedy::named_output(output, u.name)
                                                     : output;
        disc_stream_input(*report.disc, u, ask);
    } else {
        ask.output = req.remedy_output ? output : remedy::default_output(report.path);
    }
    if (!figures_of(req, lib, ask.format, ask.job, error)) return false;
    out = remedy_report{ask.output, ask.faults, remedy::remedies(ask)};
    return true;
}

std::string remedy_output_problem(const std::string &output, const std::string &input) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::path(output).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return "--remedy-output: no folder " + quoted(folder.string()) + " to write " + quoted(output) + " in";
    if (output == input || (fs::exists(output, ec) && fs::equivalent(output, input, ec)))
        return "--remedy-output: " + quoted(output) + " is the input: a remedy never writes over what it reads";
    return "";
}

std::string remedy_text(const remedy_report &r) {
    const remedy::answer &a = r.answer;
    std::string text;
    // One finding: its remedy is the whole file's.
    if (a.per_fault.size() > 1)
        for (std::size_t i = 0; i < a.per_fault.size() && i < r.faults.size(); ++i)
            text += plan_text(a.per_fault[i], fault_text(r.faults[i]) + " alone");
    text += plan_text(a.whole, "the whole file (" + tags_text(a.whole.tags) + "), in one pass");
    return text + "remedy: proven with " + remedy::proven_with() + "; vetro-check runs none of them\n";
}

void remedy_json(json_writer &j, const remedy_report &r) {
    j.open_object().key("output").string(r.output).key("proven_with").string(remedy::proven_with());
    j.key("findings").open_array();
    for (std::size_t i = 0; i < r.answer.per_fault.size() && i < r.faults.size(); ++i)
        plan_json(j, r.answer.per_fault[i], &r.faults[i]);
    j.close_array();
    plan_json(j.key("whole"), r.answer.whole, nullptr);
    j.close_object();
}

}  // namespace vetro_check
