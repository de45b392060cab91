// The needs turned into commands: one ffmpeg pass that copies what can be
// copied and re-encodes only what must be, or for film on DVD and SVCD the
// sequence mpeg2enc and mplex take.
#include <algorithm>
#include <cstdio>

#include "needs.h"

namespace remedy {
namespace {

using detail::action;
using detail::facts;
using detail::needs;
using program_stream::codec;
using program_stream::stream_info;
using args = std::vector<std::string>;

std::string hex_id(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// ffmpeg's program-stream reader names a stream by its start code, a
// private stream 1 substream by the substream.
std::string map_of(const stream_info &s) {
    return "0:i:" + hex_id(s.id == formats::private_stream_1 ? s.substream : 0x100u | s.id);
}

// ":N", naming output stream N in an option (appended, not added: GCC
// 12 warns of a false overlap in "..." + std::string).
std::string output_stream(std::size_t n) {
    std::string suffix(1, ':');
    return suffix.append(std::to_string(n));
}

std::string kbit(long long bit_s) { return std::to_string(bit_s / 1000) + "k"; }

bool pal(const stream_info &v) {
    return v.video.height == 576 || v.video.height == 288 ||
           (v.video.frame_rate_den > 0 && v.video.frame_rate_num == 25 * v.video.frame_rate_den);
}

// ffmpeg's muxer for the format.
const char *format_word(disc_format f) {
    switch (f) {
        case disc_format::dvd: return "dvd";
        case disc_format::svcd: return "svcd";
        case disc_format::vcd: return "vcd";
        case disc_format::mpeg1: return "mpeg";
        case disc_format::mpeg2: break;
    }
    return "vob";
}

// The re-encoded video's picture size: its own where the format has it
// (and no finding asks otherwise), else the format's full size on its lines.
std::pair<int, int> target_size(const facts &f, bool resize) {
    const auto &v = f.video->video;
    const bool p = pal(*f.video);
    if (f.format == disc_format::vcd) return {352, p ? 288 : 240};
    if (f.format == disc_format::svcd) return {480, p ? 576 : 480};
    if (!resize) return {v.width, v.height};
    return {720, p ? 576 : 480};
}

long long snapped(long long bit_s, std::initializer_list<int> kbit_table, long long fallback) {
    if (bit_s <= 0) return fallback;
    for (int k : kbit_table)
        if (k * 1000LL >= bit_s) return k * 1000LL;
    return *(kbit_table.end() - 1) * 1000LL;
}

// The audio encoder's options for output stream `n`.
args audio_encoding(const facts &f, const stream_info &s, const detail::stream_need &need, std::size_t n) {
    const std::string at = output_stream(n);
    args a;
    std::string filter;
    if (f.format == disc_format::dvd) {
        const long long rate = snapped(s.audio.bit_rate, {96, 112, 128, 160, 192, 224, 256, 320, 384, 448}, 192000);
        a = {"-c" + at, "ac3", "-b" + at, kbit(rate)};
        filter = "aresample=48000:async=1";
    } else {
        const long long rate = f.format == disc_format::vcd
                                   ? 224000
                                   : snapped(s.audio.bit_rate, {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}, 224000);
        a = {"-c" + at, "mp2", "-b" + at, kbit(rate), "-ac" + at, "2"};
        filter = "aresample=44100:async=1";
    }
    // async=1 fills or trims where the samples and their stamps disagree;
    // first_pts=0 also fills the time before the first stamp with silence.
    if (need.pad_start) filter += ":first_pts=0";
    a.insert(a.end(), {"-filter" + at, filter});
    return a;
}

args multiplex(const request &req, const facts &f) {
    switch (req.format) {
        case disc_format::dvd:
        case disc_format::svcd:
        case disc_format::vcd: {
            const formats::format_limits &l = formats::limits_of(req.format);
            args a = {"-f", format_word(req.format), "-muxrate", std::to_string(l.max_mux_bit_s), "-packetsize",
                      std::to_string(l.pack_size)};
            if (req.format == disc_format::vcd) a.insert(a.end(), {"-muxpreload", "0.44"});
            return a;
        }
        default: {
            const long long rate = req.job.mux_rate_bit_s > 0 ? req.job.mux_rate_bit_s : f.result.first_mux_rate * 400;
            return {"-f", format_word(req.format), "-muxrate", std::to_string(rate), "-packetsize",
                    std::to_string(rebuilt_pack_size(req.format, f.result))};
        }
    }
}

// The video rate a re-encoding aims at: what the stream spent (whole
// 100 kbit/s, at least 0.5 Mbit/s), within the target's ceiling; for a
// multiplex that cannot carry the streams, the most that fits.
long long video_rate(const request &req, const facts &f, const needs &n) {
    const long long ceiling = req.format == disc_format::dvd ? 9000000 : 2516000;
    long long rate = std::clamp((static_cast<long long>(f.video->rate_bit_s) + 99999) / 100000 * 100000, 500000LL, ceiling);
    if (n.most_video_that_fits && req.job.max_video_bit_s > 0) rate = std::min(ceiling, req.job.max_video_bit_s);
    if (n.fit_disc && req.job.disc_video_bit_s > 0) rate = std::min(ceiling, req.job.disc_video_bit_s);
    return rate;
}

std::string aspect_word(int code) { return code == 3 ? "16:9" : "4:3"; }

std::string ffmpeg_input(const std::string &path) { return "file:" + path; }

std::string input_of(const request &req) { return req.ffmpeg_input.empty() ? ffmpeg_input(req.input) : req.ffmpeg_input; }

// A path for a program that takes options anywhere: never one that reads
// as an option.
std::string plain_path(const std::string &path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

bool kept(const needs &n, std::size_t i) { return n.streams[i].act != action::drop; }

// The streams the output carries, in its order: the video, the audio, the
// subpictures (DVD only).
std::vector<std::size_t> carried(const facts &f, const needs &n) {
    std::vector<std::size_t> out;
    if (f.video) out.push_back(f.video_index);
    for (std::size_t i = 0; i < f.result.streams.size(); ++i)
        if (program_stream::is_audio(f.result.streams[i]) && kept(n, i)) out.push_back(i);
    if (f.format == disc_format::dvd)
        for (std::size_t i = 0; i < f.result.streams.size(); ++i)
            if (f.result.streams[i].kind == codec::subpicture && kept(n, i)) out.push_back(i);
    return out;
}

std::string target_name(const facts &f) {
    const std::string norm = f.format == disc_format::vcd && detail::is_film(*f.video) ? "film"
                             : pal(*f.video)                                       ? "pal"
                                                                                    : "ntsc";
    return norm + "-" + format_word(f.format);
}

pipeline one_pass(const request &req, const facts &f, const needs &n) {
    args a = {"ffmpeg", "-n", "-i", input_of(req)};
    const std::vector<std::size_t> streams = carried(f, n);
    for (std::size_t i : streams) a.insert(a.end(), {"-map", map_of(f.result.streams[i])});
    for (std::size_t out = 0; out < streams.size(); ++out) {
        const std::size_t i = streams[out];
        const detail::stream_need &need = n.streams[i];
        const stream_info &s = f.result.streams[i];
        const std::string at = output_stream(out);
        if (f.video && i == f.video_index && need.act == action::encode) {
            // The target first: what follows overrides it per stream. Its
            // video options are set for :v, which a :0 does not override,
            // so the one video stream is named :v here too.
            args v = {"-target", target_name(f)};
            const auto [w, h] = target_size(f, need.resize);
            v.insert(v.end(), {"-s:v", std::to_string(w) + "x" + std::to_string(h)});
            v.insert(v.end(), {"-aspect:v", aspect_word(detail::shown_aspect(f, need.resize))});
            if (req.format != disc_format::vcd) {
                // A title sized for a disc declares no more than it averages.
                const std::string rate = std::to_string(video_rate(req, f, n));
                v.insert(v.end(), {"-b:v", rate, "-maxrate:v",
                                   n.fit_disc ? rate : req.format == disc_format::dvd ? "9000000" : "2516000"});
            }
            a.insert(a.begin() + 4, v.begin(), v.end());
        } else if (f.video && i == f.video_index && need.act == action::aspect) {
            a.insert(a.end(), {"-c" + at, "copy", "-bsf" + at,
                               "mpeg2_metadata=display_aspect_ratio=" + std::string(detail::shown_aspect(f, false) == 3 ? "16/9" : "4/3")});
        } else if (need.act == action::encode) {
            const args e = audio_encoding(f, s, need, out);
            a.insert(a.end(), e.begin(), e.end());
        } else {
            a.insert(a.end(), {"-c" + at, "copy"});
        }
    }
    const args mux = multiplex(req, f);
    a.insert(a.end(), mux.begin(), mux.end());
    a.push_back(ffmpeg_input(req.output));
    return {a};
}

const char *elementary_format(const stream_info &s) {
    return s.kind == codec::mpeg_audio ? "mp2" : s.kind == codec::ac3 || s.kind == codec::lpcm ? "ac3" : "dts";
}

// Film with 3:2 pulldown: mpeg2enc from ffmpeg's pictures, each audio
// stream apart, mplex to end. mpeg2enc and mplex write over a file of
// their output's name, so ffmpeg -n takes those names first.
std::vector<pipeline> pulldown_steps(const request &req, const facts &f, needs &n) {
    const std::string video_file = req.output + ".m2v";
    const bool dvd = req.format == disc_format::dvd;
    std::vector<pipeline> steps;
    steps.push_back({{"ffmpeg", "-n", "-f", "lavfi", "-i", "anullsrc", "-t", "0", "-f", "u8", ffmpeg_input(video_file),
                      "-t", "0", "-f", "u8", ffmpeg_input(req.output)}});
    args decode = {"ffmpeg", "-n", "-i", input_of(req), "-map", map_of(*f.video)};
    if (f.video->video.frame_rate_num != 24000) decode.insert(decode.end(), {"-r", "24000/1001"});
    const auto [w, h] = dvd ? std::pair<int, int>{f.video->video.width == 704 || f.video->video.width == 352
                                                      ? f.video->video.width : 720, 480}
                            : std::pair<int, int>{480, 480};
    decode.insert(decode.end(), {"-s", std::to_string(w) + "x" + std::to_string(h), "-pix_fmt", "yuv420p", "-f",
                                 "yuv4mpegpipe", "-"});
    // mpeg2enc's -b is the ceiling of its variable rate: the one the stream
    // declares, within the target's and what the format's mux rate carries
    // beside the sound (mplex aligns sequence headers).
    const long long declared = f.video->video.bit_rate_units * 400;
    long long ceiling = std::min(dvd ? 9000000LL : 2516000LL, declared > 0 ? declared : 9000000LL);
    if (req.job.max_video_bit_s > 0) ceiling = std::min(ceiling, req.job.max_video_bit_s);
    if (n.fit_disc && req.job.disc_video_bit_s > 0) ceiling = std::min(ceiling, req.job.disc_video_bit_s);
    const std::string rate = std::to_string(ceiling / 1000);
    steps.push_back({decode, {"mpeg2enc", "-f", dvd ? "8" : "4", "-p", "-a", std::to_string(detail::shown_aspect(f, w == 720)),
                              "-b", rate, "-o", plain_path(video_file)}});
    args mplex = {"mplex", "-f", dvd ? "8" : "4", "-o", plain_path(req.output), plain_path(video_file)};
    std::size_t out = 0;
    for (std::size_t i : carried(f, n)) {
        const stream_info &s = f.result.streams[i];
        if (i == f.video_index) continue;
        if (s.kind == codec::subpicture) {
            n.notes.push_back("mplex takes no subpictures: stream " + hex_id(s.substream) + " is left out");
            continue;
        }
        detail::stream_need need = n.streams[i];
        if (s.kind == codec::lpcm) {
            need.act = action::encode;
            n.notes.push_back("mplex takes LPCM only in its own form: the LPCM stream is re-encoded as AC-3");
        }
        const std::string file = req.output + "." + std::to_string(++out) + "." + elementary_format(s);
        args a = {"ffmpeg", "-n", "-i", input_of(req), "-map", map_of(s)};
        const args codec_args = need.act == action::encode ? audio_encoding(f, s, need, 0) : args{"-c:0", "copy"};
        a.insert(a.end(), codec_args.begin(), codec_args.end());
        a.insert(a.end(), {"-f", elementary_format(s), ffmpeg_input(file)});
        steps.push_back({a});
        mplex.push_back(plain_path(file));
    }
    steps.push_back({mplex});
    n.notes.push_back("the sequence leaves " + video_file + " and the audio files beside the output, which may go "
                      "once it is made");
    return steps;
}

work level_of(const facts &f, const needs &n) {
    if (!n.manual.empty()) return work::none;
    bool encoded = false, all = true, metadata = false;
    for (std::size_t i : carried(f, n)) {
        const action a = n.streams[i].act;
        const bool e = a == action::encode || a == action::pulldown;
        encoded = encoded || e;
        all = all && e;
        metadata = metadata || a == action::aspect;
    }
    if (encoded) return all ? work::reencode_all : work::reencode_stream;
    return metadata ? work::metadata : work::copy;
}

std::string joined(const std::vector<std::string> &parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "; " : "") + parts[i];
    return text;
}

// The findings a fault file of the tests has (the judge's cases and
// tests/remedy/make_faults.sh), whose remedies the closed loop runs; the
// others follow the same patterns unproven.
bool proven(findings::tag code) {
    using findings::tag;
    static constexpr tag tags[] = {tag::D001, tag::F001, tag::F002, tag::F003, tag::F004, tag::F005,
                                             tag::F007, tag::F008, tag::F010, tag::F011, tag::F012, tag::F013,
                                             tag::F014, tag::F015, tag::F016, tag::F017, tag::F019, tag::F020,
                                             tag::F021, tag::F022, tag::F023, tag::F025, tag::F026, tag::F030,
                                             tag::F031, tag::F033, tag::F040, tag::F041, tag::larger_than_disc};
    return std::find(std::begin(tags), std::end(tags), code) != std::end(tags);
}

plan plan_of(const request &req, const facts &f, needs n, const std::vector<const fault *> &mended) {
    plan p;
    std::string unproven;
    std::vector<std::string> tags;
    for (const fault *found : mended) {
        const std::string t = found->tag_text();
        if (std::find(tags.begin(), tags.end(), t) != tags.end()) continue;
        tags.push_back(t);
        if (!proven(found->code)) unproven += (unproven.empty() ? "" : ", ") + t;
    }
    if (!unproven.empty())
        n.notes.push_back("no test file has " + unproven + ": this remedy follows the proven ones but has not been "
                          "run on such a file");
    p.tags = std::move(tags);
    if (n.manual.empty() && !req.unreadable.empty()) n.manual = req.unreadable;
    if (n.manual.empty() && req.input == "-")
        n.manual = "the file was read from standard input: name it with --probe FILE for commands that read it again";
    if (n.manual.empty() && req.output.find('%') != std::string::npos) {
        for (std::size_t i = 0; i < n.streams.size(); ++i)
            if (n.streams[i].act == action::pulldown)
                n.manual = "mplex reads % in its output name as a segment pattern: choose another --remedy-output";
    }
    p.level = level_of(f, n);
    if (p.level == work::none) {
        p.what = n.manual;
        return p;
    }
    p.what = joined(n.reasons);
    bool pulldown = false;
    for (const auto &s : n.streams) pulldown = pulldown || s.act == action::pulldown;
    p.steps = pulldown ? pulldown_steps(req, f, n) : std::vector<pipeline>{one_pass(req, f, n)};
    p.notes = n.notes;
    return p;
}

needs empty_needs(const facts &f) {
    needs n;
    n.streams.resize(f.result.streams.size());
    return n;
}

}  // namespace

const char *work_name(work w) {
    switch (w) {
        case work::copy: return "copy";
        case work::metadata: return "metadata";
        case work::reencode_stream: return "reencode_stream";
        case work::reencode_all: return "reencode_all";
        case work::none: return "none";
    }
    return "none";
}

const char *work_words(work w) {
    switch (w) {
        case work::copy: return "stream copy";
        case work::metadata: return "metadata rewrite";
        case work::reencode_stream: return "re-encoding";
        case work::reencode_all: return "re-encoding every stream";
        case work::none: return "no command";
    }
    return "no command";
}

answer remedies(const request &req) {
    answer out;
    const facts f = detail::facts_of(req);
    needs all = empty_needs(f);
    std::vector<const fault *> mended;
    for (const fault &found : req.faults) {
        needs one = empty_needs(f);
        detail::add_needs(f, found, req.job, one);
        out.per_fault.push_back(plan_of(req, f, one, {&found}));
        detail::add_needs(f, found, req.job, all);
        mended.push_back(&found);
    }
    // The same clause from several findings is said once.
    std::vector<std::string> reasons;
    for (const std::string &r : all.reasons)
        if (std::find(reasons.begin(), reasons.end(), r) == reasons.end()) reasons.push_back(r);
    all.reasons = reasons;
    out.whole = plan_of(req, f, all, mended);
    return out;
}

long long rebuilt_pack_size(disc_format format, const program_stream::probe_result &stream) {
    if (formats::limits_of(format).disc) return formats::limits_of(format).pack_size;
    return stream.pack_size == 2324 ? 2324 : 2048;
}

std::string default_output(const std::string &input) {
    if (input == "-" || input.empty()) return "mended.mpg";
    const std::size_t slash = input.find_last_of("/\\");
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = input.find_last_of('.');
    if (dot == std::string::npos || dot <= name) return input + "-mended.mpg";
    return input.substr(0, dot) + "-mended" + input.substr(dot);
}

const char *proven_with() {
    return "ffmpeg 5.1, and mpeg2enc and mplex of mjpegtools 2.1 (the closed-loop tests run them on every fault file "
           "and take the result to dvdauthor 0.7 and vcdimager 2.0)";
}

}  // namespace remedy
