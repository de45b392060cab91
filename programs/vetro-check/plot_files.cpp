#include "plot_files.h"

#include <filesystem>

#include "disc_formats.h"
#include "lower_case.h"
#include "record_file.h"

namespace vetro_check {
namespace {

// The format's ceilings the picture draws, from the table of them; none
// for a program stream that is no disc's.
plot::limits limits_of(std::int32_t format) {
    const formats::format_limits &f = formats::limits_of(format);
    if (!f.disc) return {};
    return {f.name, f.max_video_bit_s, static_cast<double>(f.max_mux_bit_s)};
}

// The remedy of the fault tagged `tag`, when there is one.
std::string remedy_of(const remedy_report *remedy, const std::string &tag) {
    if (remedy == nullptr) return {};
    for (const remedy::plan &p : remedy->answer.per_fault)
        for (const std::string &t : p.tags)
            if (t == tag) return p.what;
    return {};
}

// A name's letters that are safe in any file system.
std::string file_word(const std::string &name) {
    std::string out;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        out += plain ? c : '_';
    }
    return out;
}

// The path a check writes for `given`: as given for one input; else with
// the input's or title's name before the extension; never one written before.
std::string path_for(const std::string &given, const request &req, bool several, const std::set<std::string> &written) {
    const probe_report &probe = *req.probe;
    const bool titled = probe.disc != nullptr && probe.disc->units.size() > 1;
    std::filesystem::path p(given);
    std::string base = given;
    if (several || titled) {
        const std::string name = titled ? probe.disc->units[probe.unit].name : std::filesystem::path(probe.path).stem().string();
        const std::string ext = p.extension().string();
        base = given.substr(0, given.size() - ext.size()) + "-" + file_word(name) + ext;
    }
    std::string path = base;
    for (int n = 2; written.count(path) != 0; ++n) {
        const std::string ext = std::filesystem::path(base).extension().string();
        path = base.substr(0, base.size() - ext.size()) + "-" + std::to_string(n) + ext;
    }
    return path;
}

}  // namespace

plot::document plot_of(const probe_report &report, const remedy_report *remedy) {
    plot::document d = report.plot ? *report.plot : plot::document{};
    d.title = report.path;
    d.limit = limits_of(report.format);
    const auto &streams = report.stream.streams;
    for (const findings::finding &f : report.found) {
        if (f.code == findings::tag::note || f.level == findings::severity::information) continue;
        plot::mark m{f.tag_text(), f.failure(), f.time_s, f.count, f.text, remedy_of(remedy, f.tag_text()), {}};
        // Where each occurrence is known, it is drawn: the video buffer's
        // underflows, a stream's late units.
        if (f.code == findings::tag::F018) m.per_second = d.vbv_underflows;
        for (std::size_t i = 0; f.code == findings::tag::D001 && i < streams.size() && i < d.streams.size(); ++i)
            if (streams[i].id == f.stream_id && (f.substream < 0 || streams[i].substream == f.substream))
                m.per_second = d.streams[i].late;
        d.marks.push_back(std::move(m));
    }
    return d;
}

bool write_plots(const request &req, const remedy_report *remedy, bool several, std::set<std::string> &written,
                 std::string &error) {
    if (!req.probe || (req.plots.empty() && req.csvs.empty())) return true;
    const plot::document d = plot_of(*req.probe, remedy);
    const auto save = [&](const char *option, const std::string &given, const std::string &text) {
        const std::string path = path_for(given, req, several, written);
        if (!save_file(option, path, text.data(), text.size(), error)) return false;
        written.insert(path);
        return true;
    };
    for (const std::string &given : req.plots) {
        const std::string ext = lower(std::filesystem::path(given).extension().string());
        if (!save("--plot", given, ext == ".svg" ? plot::svg(d) : plot::html(d))) return false;
    }
    for (const std::string &given : req.csvs)
        if (!save("--csv", given, plot::csv(d))) return false;
    return true;
}

}  // namespace vetro_check
