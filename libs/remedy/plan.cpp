// The needs turned into commands: one ffmpeg pass that copies what can be
// copied and re-encodes only what must be, or for film on DVD and SVCD the
// sequence mpeg2enc and mplex take.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "needs.h"
#include "target.h"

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

long long snapped(long long bit_s, const std::vector<int> &kbit_table, long long fallback) {
    if (bit_s <= 0) return fallback;
    for (int k : kbit_table)
        if (k * 1000LL >= bit_s) return k * 1000LL;
    return kbit_table.back() * 1000LL;
}

// The rate a re-encoded audio stream is given: the one its need names,
// else its own snapped up to the format's table.
long long audio_rate(const facts &f, const stream_info &s, const detail::stream_need &need) {
    if (need.audio_bit_s > 0) return need.audio_bit_s;
    return snapped(s.audio.bit_rate, detail::audio_rates(f.format), f.format == disc_format::dvd ? 192000 : 224000);
}

// The audio encoder's options for output stream `n`.
args audio_encoding(const facts &f, const stream_info &s, const detail::stream_need &need, std::size_t n) {
    const std::string at = output_stream(n);
    args a;
    std::string filter;
    const long long rate = audio_rate(f, s, need);
    if (f.format == disc_format::dvd) {
        a = {"-c" + at, "ac3", "-b" + at, kbit(rate)};
        filter = "aresample=48000:async=1";
    } else {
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

// What a re-encoded video is made as: its picture from the format's
// table, its aspect, the rate it aims at (what the stream spent, whole
// 100 kbit/s, at least 0.5 Mbit/s) and the most it declares, within the
// format's ceiling, what the mux rate carries beside the audio where that
// is at fault, and what fits the disc.
struct video_target {
    detail::picture pic;
    int aspect = 2;
    long long average = 0, ceiling = 0;
    long long buffer_bits = 0;  // the VBV buffer, where it is smaller than the target's
};

// The VBV buffer the format's target gives an encoder, in bits; DVD's for
// plain MPEG, which has no ceiling of its own.
long long target_buffer_bits(disc_format f) {
    const long long units = formats::limits_of(f).max_vbv_units;
    return (units > 0 ? units : formats::dvd.max_vbv_units) * formats::vbv_unit_bits;
}

// An encoder within its VBV buffer spends at most the buffer beyond its
// ceiling over the whole title. To fit the disc, the buffer is at most a
// quarter of what the title's video may take, and the ceiling that much
// below the most that fits.
void fit_to_disc(const request &req, video_target &t) {
    const long long most = std::min(t.ceiling, req.job.disc_video_bit_s);
    const double seconds = req.job.disc_seconds > 0 ? req.job.disc_seconds : 1;
    const long long buffer =
        std::min(target_buffer_bits(req.format), static_cast<long long>(static_cast<double>(most) * seconds / 4));
    t.ceiling = t.average = std::max(400LL, (most - static_cast<long long>(static_cast<double>(buffer) / seconds)) / 400 * 400);
    if (req.format != disc_format::vcd) t.buffer_bits = buffer;
}

std::optional<video_target> video_target_of(const request &req, const facts &f, const needs &n) {
    const std::optional<detail::picture> pic = detail::target_picture(req.format, f.video->video, n.streams[f.video_index].widen);
    if (!pic) return std::nullopt;
    video_target t{*pic, detail::shown_aspect(f, pic->width)};
    t.ceiling = req.format == disc_format::dvd ? 9000000 : 2516000;
    if (n.most_video_that_fits && req.job.max_video_bit_s > 0) t.ceiling = std::min(t.ceiling, req.job.max_video_bit_s / 400 * 400);
    const long long spent = (static_cast<long long>(f.video->rate_bit_s) + 99999) / 100000 * 100000;
    t.average = std::min(std::max(spent, 500000LL), t.ceiling);
    if (n.fit_disc && req.job.disc_video_bit_s > 0) fit_to_disc(req, t);
    return t;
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
    else if (const stream_info *other = detail::other_video(f.result))
        out.push_back(static_cast<std::size_t>(other - f.result.streams.data()));
    for (std::size_t i = 0; i < f.result.streams.size(); ++i)
        if (program_stream::is_audio(f.result.streams[i]) && kept(n, i)) out.push_back(i);
    if (f.format == disc_format::dvd)
        for (std::size_t i = 0; i < f.result.streams.size(); ++i)
            if (f.result.streams[i].kind == codec::subpicture && kept(n, i)) out.push_back(i);
    return out;
}

std::string target_name(const request &req, const detail::picture &pic) {
    const std::string norm = pic.rate_num == 24000 && pic.rate_den == 1001 ? "film"
                             : pic.rate_num == 25 * pic.rate_den           ? "pal"
                                                                            : "ntsc";
    return norm + "-" + format_word(req.format);
}

pipeline one_pass(const request &req, const facts &f, const needs &n, const std::optional<video_target> &target) {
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
            args v = {"-target", target_name(req, target->pic)};
            v.insert(v.end(), {"-s:v", std::to_string(target->pic.width) + "x" + std::to_string(target->pic.height)});
            v.insert(v.end(), {"-aspect:v", aspect_word(target->aspect)});
            if (req.format != disc_format::vcd)
                v.insert(v.end(), {"-b:v", std::to_string(target->average), "-maxrate:v", std::to_string(target->ceiling)});
            if (target->buffer_bits > 0) v.insert(v.end(), {"-bufsize:v", std::to_string(target->buffer_bits)});
            a.insert(a.begin() + 4, v.begin(), v.end());
        } else if (f.video && i == f.video_index && need.act == action::aspect) {
            a.insert(a.end(), {"-c" + at, "copy", "-bsf" + at,
                               "mpeg2_metadata=display_aspect_ratio=" +
                                   std::string(detail::shown_aspect(f, s.video.width) == 3 ? "16/9" : "4/3")});
        } else if (need.act == action::lpcm) {
            // Regrouped in frames of 600 samples, their stamps made anew:
            // dvdauthor takes them, and the 4096-byte buffer does (ffmpeg's
            // own 1024-sample frames came late beside a video's peaks).
            a.insert(a.end(), {"-c" + at, "pcm_s16be", "-filter" + at,
                               "aresample=" + std::to_string(s.audio.sample_rate) + ":async=1,asetnsamples=n=600"});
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
    steps.push_back({decode, {"mpeg2enc", "-f", dvd ? "8" : "4", "-p", "-a", std::to_string(detail::shown_aspect(f, w)),
                              "-b", rate, "-o", plain_path(video_file)}});
    args mplex = {"mplex", "-f", dvd ? "8" : "4", "-o", plain_path(req.output), plain_path(video_file)};
    std::size_t out = 0;
    for (std::size_t i : carried(f, n)) {
        const stream_info &s = f.result.streams[i];
        if (i == f.video_index) continue;
        if (s.kind == codec::subpicture) {
            n.notes.push_back("mplex takes no subpictures: stream " + formats::hex(static_cast<unsigned>(s.substream)) +
                              " is left out");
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
        const bool e = a == action::encode || a == action::pulldown || a == action::lpcm;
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
    static constexpr tag tags[] = {tag::C001, tag::D001, tag::F001, tag::F002, tag::F003, tag::F004, tag::F005,
                                   tag::F007, tag::F008, tag::F010, tag::F011, tag::F012, tag::F013, tag::F014,
                                   tag::F015, tag::F016, tag::F017, tag::F019, tag::F020, tag::F021, tag::F022,
                                   tag::F023, tag::F025, tag::F026, tag::F030, tag::F031, tag::F033, tag::F040,
                                   tag::F041, tag::larger_than_disc};
    return std::find(std::begin(tags), std::end(tags), code) != std::end(tags);
}

std::string rate_words(long long num, long long den) {
    if (num == 30000 && den == 1001) return "29.97";
    if (num == 24000 && den == 1001) return "23.976";
    if (num == 60000 && den == 1001) return "59.94";
    char text[24];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(num) / static_cast<double>(den));
    return text;
}

// What a viewer sees of a new frame rate: ffmpeg keeps the duration and the
// speed, and drops or repeats frames to do so.
std::string frame_rate_note(const stream_info &v, long long num, long long den) {
    const double from = static_cast<double>(v.video.frame_rate_num) / static_cast<double>(v.video.frame_rate_den);
    const double to = static_cast<double>(num) / static_cast<double>(den);
    const std::string head = rate_words(v.video.frame_rate_num, v.video.frame_rate_den) + " frames a second made " +
                             rate_words(num, den) + ": ";
    const std::string tail = ", the speed and the duration kept";
    if (std::abs(from / to - 2.0) < 0.001) return head + "every other frame dropped, the motion less smooth" + tail;
    // Within a frame in a million, the same rate written otherwise.
    if (std::abs(from - to) * 1e6 < from) return "";
    const long long every = std::llround(from / std::abs(from - to));
    return head + "one frame in " + std::to_string(every) + (to < from ? " dropped" : " shown twice") + tail;
}

double code_shape(int code) { return code == 3 ? 16.0 / 9.0 : 4.0 / 3.0; }

std::string shape_words(double shape) {
    if (std::abs(shape - 4.0 / 3.0) < 0.005) return "4:3";
    if (std::abs(shape - 16.0 / 9.0) < 0.005) return "16:9";
    char text[24];
    std::snprintf(text, sizeof text, "%.2f:1", shape);
    return text;
}

// The picture shown at another shape than it was made for.
std::string shape_note(const stream_info &v, int code) {
    // MPEG-1's square pixels are what encoders write when told nothing:
    // players show such a picture at 4:3.
    if (!v.video.mpeg2 && v.video.aspect_code == 1) return "";
    const double made = detail::display_shape(v), shown = code_shape(code);
    const double change = (shown / made - 1.0) * 100.0;
    if (std::abs(change) < 1.0) return "";
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.1f", std::abs(change));
    const std::string what = v.video.mpeg2 && v.video.aspect_code == 1
                                 ? std::to_string(v.video.width) + "x" + std::to_string(v.video.height) +
                                       " pictures of square pixels"
                                 : "pictures made for " + shape_words(made);
    return what + " are then shown at " + shape_words(shown) + ", " + amount + " % " + (change < 0 ? "narrower" : "wider") +
           " than they were made; to keep their shape, encode them again from the source, scaled and padded to the "
           "format's frame";
}

// The file the plan writes, as its headers will read, and what the viewer
// sees or hears change.
program_stream::probe_result predicted(const request &req, const facts &f, needs &n,
                                       const std::optional<video_target> &target, bool pulldown) {
    program_stream::probe_result out;
    out.pack_size = rebuilt_pack_size(req.format, f.result);
    out.first_mux_rate = f.result.first_mux_rate;
    const bool vcd = req.format == disc_format::vcd;
    const long long buffer_units = target_buffer_bits(req.format) / formats::vbv_unit_bits;
    for (std::size_t i : carried(f, n)) {
        stream_info s = f.result.streams[i];
        const detail::stream_need &need = n.streams[i];
        auto &v = s.video;
        if (f.video && i == f.video_index && need.act == action::pulldown) {
            v.width = req.format == disc_format::dvd ? (v.width == 704 || v.width == 352 ? v.width : 720) : 480;
            v.height = 480;
            if (const std::string rate = frame_rate_note(s, 24000, 1001); !rate.empty()) n.notes.push_back(rate);
            v.frame_rate_num = 30000, v.frame_rate_den = 1001;
            v.aspect_code = detail::shown_aspect(f, v.width);
            v.mpeg2 = true, s.kind = codec::mpeg2_video;
            v.vbv_size_units = buffer_units;
        } else if (f.video && i == f.video_index && need.act == action::encode && target) {
            if (const std::string rate = frame_rate_note(s, target->pic.rate_num, target->pic.rate_den); !rate.empty())
                n.notes.push_back(rate);
            const std::string shape = shape_note(s, vcd ? 2 : target->aspect);
            if (!shape.empty()) n.notes.push_back(shape);
            v.width = target->pic.width, v.height = target->pic.height;
            v.frame_rate_num = target->pic.rate_num, v.frame_rate_den = target->pic.rate_den;
            v.aspect_code = vcd ? 0 : target->aspect;
            v.mpeg2 = !vcd, s.kind = vcd ? codec::mpeg1_video : codec::mpeg2_video;
            v.bit_rate_units = (vcd ? 1150000 : target->ceiling) / 400;
            v.bit_rate_variable = false;
            v.vbv_size_units = target->buffer_bits > 0
                                   ? (target->buffer_bits + formats::vbv_unit_bits - 1) / formats::vbv_unit_bits
                                   : buffer_units;
            s.header_seen = true;
        } else if (f.video && i == f.video_index && need.act == action::aspect) {
            const std::string shape = shape_note(s, detail::shown_aspect(f, v.width));
            if (!shape.empty()) n.notes.push_back(shape);
            v.aspect_code = detail::shown_aspect(f, v.width);
        } else if (program_stream::is_audio(s) && (need.act == action::encode || (pulldown && s.kind == codec::lpcm))) {
            if (req.format != disc_format::dvd && s.audio.channels > 2) {
                const unsigned id = s.id == formats::private_stream_1 ? static_cast<unsigned>(s.substream) : s.id;
                n.notes.push_back("the sound of stream " + formats::hex(id) + " is mixed down from " +
                                  std::to_string(s.audio.channels) + " channels to two");
            }
            s.audio.bit_rate = audio_rate(f, s, need);
            s.kind = req.format == disc_format::dvd ? codec::ac3 : codec::mpeg_audio;
            s.audio.layer = 2, s.audio.lsf = false;
            s.audio.sample_rate = req.format == disc_format::dvd ? 48000 : 44100;
            if (req.format != disc_format::dvd) s.audio.channels = 2;
            if (need.pad_start && f.video) s.first_pts = f.video->first_pts;
        }
        out.streams.push_back(s);
    }
    return out;
}

std::string findings_words(const std::vector<findings::finding> &failures) {
    std::string text;
    for (const findings::finding &x : failures)
        text += (text.empty() ? "" : "; ") + x.tag_text() + " (" + x.found + (x.limit.empty() ? "" : "; " + x.limit) + ")";
    return text;
}

plan plan_of(const request &req, const facts &f, needs n, const std::vector<const fault *> &mended, bool whole) {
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
    bool pulldown = false;
    for (const auto &s : n.streams) pulldown = pulldown || s.act == action::pulldown;
    if (n.manual.empty() && pulldown && req.output.find('%') != std::string::npos)
        n.manual = "mplex reads % in its output name as a segment pattern: choose another --remedy-output";
    // ffmpeg's copy of 16-bit LPCM read from a program stream gives it
    // stamps that dvdauthor finds moving backwards: its samples are
    // written anew instead. Beyond two channels, ffmpeg's frames of it
    // come late in the 4096-byte buffer or, smaller, get stamps that move
    // backwards: such a stream becomes AC-3.
    if (!pulldown)
        for (std::size_t i : carried(f, n))
            if (const stream_info &s = f.result.streams[i];
                s.kind == codec::lpcm && s.audio.bits_per_sample == 16 && n.streams[i].act == action::keep) {
                const bool stereo = s.audio.channels <= 2;
                n.streams[i].act = stereo ? action::lpcm : action::encode;
                n.reasons.push_back(
                    "the LPCM stream " + program_stream::stream_name(s) +
                    (stereo ? " written anew, its samples as they are, in frames of 600 (a copy by ffmpeg gives it time "
                              "stamps that move backwards)"
                            : " of " + std::to_string(s.audio.channels) +
                                  " channels re-encoded as AC-3 (ffmpeg writes its frames late for the 4096-byte buffer "
                                  "or, smaller, with time stamps that move backwards)"));
            }
    std::optional<video_target> target;
    if (n.manual.empty() && f.video && n.streams[f.video_index].act == action::encode) {
        target = video_target_of(req, f, n);
        if (!target)
            n.manual = "the video's frame rate and picture size are not known (stream " + hex_id(f.video->id) +
                       " has no MPEG sequence header): encode it from its source for " + formats::limits_of(req.format).name +
                       " at the frame rate its line system takes; a command here would have to guess it";
    }
    if (n.manual.empty()) {
        // Judged before it is printed: a remedy whose output would still
        // break a limit at fault is none.
        std::vector<findings::finding> left;
        for (const findings::finding &x : detail::judge_output(req.format, predicted(req, f, n, target, pulldown)))
            if (whole || std::find(p.tags.begin(), p.tags.end(), x.tag_text()) != p.tags.end()) left.push_back(x);
        if (!left.empty())
            n.manual = "no command here makes a file " + std::string(formats::limits_of(req.format).name) +
                       " takes: its output would still have " + findings_words(left);
    }
    p.level = level_of(f, n);
    if (p.level == work::none) {
        p.what = n.manual;
        return p;
    }
    p.what = joined(n.reasons);
    p.steps = req.take_out;
    const std::vector<pipeline> own = pulldown ? pulldown_steps(req, f, n) : std::vector<pipeline>{one_pass(req, f, n, target)};
    p.steps.insert(p.steps.end(), own.begin(), own.end());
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
        // Each finding's remedy its own output, named for it (named_output
        // makes the slash of "0xBD/0x80" a dash).
        request alone = req;
        const unsigned id = static_cast<unsigned>(found.stream_id);
        const std::string stream = found.stream_id < 0 ? "" : "-" + formats::stream_name(id, found.substream);
        alone.output = named_output(req.output, found.tag_text() + stream);
        out.per_fault.push_back(plan_of(alone, f, one, {&found}, false));
        detail::add_needs(f, found, req.job, all);
        mended.push_back(&found);
    }
    // The same clause from several findings is said once.
    std::vector<std::string> reasons;
    for (const std::string &r : all.reasons)
        if (std::find(reasons.begin(), reasons.end(), r) == reasons.end()) reasons.push_back(r);
    all.reasons = reasons;
    out.whole = plan_of(req, f, all, mended, true);
    return out;
}

long long rebuilt_pack_size(disc_format format, const program_stream::probe_result &stream) {
    if (formats::limits_of(format).disc) return formats::limits_of(format).pack_size;
    return stream.pack_size == 2324 ? 2324 : 2048;
}

std::string default_output(const std::string &input) {
    if (input == "-" || input.empty()) return "mended.mpg";
    return named_output(input, "mended");
}

std::string named_output(const std::string &path, const std::string &name) {
    std::string suffix = "-" + name;
    for (char &c : suffix) c = c == ' ' || c == '/' || c == '\\' ? '-' : c;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= start) return path + suffix + ".mpg";
    return path.substr(0, dot) + suffix + path.substr(dot);
}

const char *proven_with() {
    return "ffmpeg 5.1, and mpeg2enc and mplex of mjpegtools 2.1 (the closed-loop tests run them on every fault file "
           "and take the result to dvdauthor 0.7 and vcdimager 2.0)";
}

}  // namespace remedy
