// Each tag of the file judge (F001 to F041) and the delivery replay's D001,
// and what mends it with the least work.
#include "needs.h"

#include <algorithm>
#include <cstdio>

namespace remedy::detail {
namespace {

using program_stream::codec;
using program_stream::stream_info;

constexpr std::size_t none = static_cast<std::size_t>(-1);

std::size_t index_of(const facts &f, const fault &found) {
    for (std::size_t i = 0; i < f.result.streams.size(); ++i) {
        const stream_info &s = f.result.streams[i];
        if (s.id == found.stream_id &&
            (s.id != formats::private_stream_1 || found.substream < 0 || s.substream == found.substream))
            return i;
    }
    return none;
}

void raise(needs &n, std::size_t i, action act) {
    if (i == none || i >= n.streams.size()) return;
    n.streams[i].act = std::max(n.streams[i].act, act);
}

std::string ceiling_text(long long bit_s) { return std::to_string(bit_s) + " bit/s"; }

// Where the format's multiplex is rebuilt, what it holds, in words.
std::string multiplex_words(disc_format format) {
    const formats::format_limits &l = formats::limits_of(format);
    const std::string packs = std::to_string(l.pack_size) + "-byte packs";
    switch (format) {
        case disc_format::dvd:
            return "the DVD multiplex (" + packs + " of one packet, a navigation pack before every GOP), which "
                   "writes every pack, time stamp and navigation pack anew";
        case disc_format::svcd:
        case disc_format::vcd:
            return "the " + std::string(l.name) + " multiplex (" + packs + ", each a sector, at " +
                   std::to_string(l.max_mux_units) + " units), which writes every pack and time stamp anew";
        default: return "the multiplex";
    }
}

std::string percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

void aspect_needs(const facts &f, needs &n) {
    const auto &v = f.video->video;
    const bool dvd_narrow = f.format == disc_format::dvd && v.width != 720 && v.width != 704;
    if (v.aspect_code == 3 && dvd_narrow) {
        raise(n, f.video_index, action::encode);
        n.streams[f.video_index].resize = true;
        n.reasons.push_back("16:9 needs 720 or 704 pixels a line on DVD: the video re-encoded at 720 wide, still 16:9 "
                            "(rewriting the flag to 4:3 alone would show the picture squeezed)");
        return;
    }
    raise(n, f.video_index, action::aspect);
    const int code = shown_aspect(f, false);
    const double shown = code == 3 ? 16.0 / 9.0 : 4.0 / 3.0;
    const double stored = v.height > 0 ? static_cast<double>(v.width) / static_cast<double>(v.height) : shown;
    n.reasons.push_back(std::string("the aspect ratio flag rewritten to ") + (code == 3 ? "16:9" : "4:3") +
                        " in the sequence headers, no picture encoded");
    if (v.aspect_code == 1 && stored > 0) {
        const double change = (shown / stored - 1.0) * 100.0;
        n.notes.push_back(std::to_string(v.width) + "x" + std::to_string(v.height) + " pictures of square pixels are then "
                          "shown at " + (code == 3 ? "16:9" : "4:3") + ", " +
                          percent(change < 0 ? -change : change) + " % " + (change < 0 ? "narrower" : "wider") +
                          " than they were made; to keep their shape, encode them again from the source, scaled and padded to "
                          "the format's frame");
    }
}

void frame_rate_needs(const facts &f, needs &n) {
    if (is_film(*f.video) && (f.format == disc_format::dvd || f.format == disc_format::svcd)) {
        raise(n, f.video_index, action::pulldown);
        n.reasons.push_back("film is carried at 29.97 Hz with repeat-field flags: the video re-encoded by mpeg2enc with "
                            "3:2 pulldown (-p), which ffmpeg cannot write, and the multiplex made by mplex");
        return;
    }
    raise(n, f.video_index, action::encode);
    n.reasons.push_back("the video re-encoded at the format's frame rate");
}

void audio_start_needs(const facts &f, std::size_t i, needs &n) {
    const stream_info &s = f.result.streams[i];
    if (f.video != nullptr && s.first_pts >= 0 && f.video->first_pts >= 0 && s.first_pts < f.video->first_pts) {
        n.manual = "the sound starts before the picture: cut the sound's start in its source, or the picture's "
                   "start later, and multiplex again; a command here would have to guess which";
        return;
    }
    raise(n, i, action::encode);
    n.streams[i].pad_start = true;
    n.reasons.push_back("the audio re-encoded with silence before it, so that it starts with the picture");
}

// Keeps the first `keep` streams that `pick` selects, in the file's order.
template <typename Pick>
std::string drop_after(const facts &f, needs &n, int keep, Pick pick) {
    std::string dropped;
    int seen = 0;
    for (std::size_t i = 0; i < f.result.streams.size(); ++i) {
        if (!pick(f.result.streams[i]) || ++seen <= keep) continue;
        raise(n, i, action::drop);
        dropped += (dropped.empty() ? "" : ", ") + program_stream::stream_name(f.result.streams[i]);
    }
    return dropped;
}

}  // namespace

bool is_film(const stream_info &v) {
    const long long num = v.video.frame_rate_num, den = v.video.frame_rate_den;
    return (num == 24000 && den == 1001) || (den > 0 && num == 24 * den);
}

int shown_aspect(const facts &f, bool resized) {
    const auto &v = f.video->video;
    const bool wide_allowed = f.format != disc_format::dvd || resized || v.width == 720 || v.width == 704;
    if (v.aspect_code == 2 || (v.aspect_code == 3 && wide_allowed)) return v.aspect_code;
    if (v.aspect_code == 3 && !wide_allowed) return 2;
    if (!wide_allowed || v.height <= 0) return 2;
    const double shape = static_cast<double>(v.width) / static_cast<double>(v.height);
    const double to43 = std::max(shape / (4.0 / 3.0), (4.0 / 3.0) / shape);
    const double to169 = std::max(shape / (16.0 / 9.0), (16.0 / 9.0) / shape);
    return to169 < to43 ? 3 : 2;
}

facts facts_of(const request &req) {
    const program_stream::probe_result &r = *req.stream;
    const stream_info *video = r.first_video();
    const std::size_t index = video ? static_cast<std::size_t>(video - r.streams.data()) : none;
    const formats::format_limits &l = formats::limits_of(req.format);
    const long long subpictures = l.subpictures_read ? l.max_subpicture_streams : 0;
    return {r, req.format, video, index, static_cast<int>(l.max_audio_streams), static_cast<int>(subpictures)};
}

void add_needs(const facts &f, const fault &found, const figures &job, needs &n) {
    using findings::tag;
    const tag t = found.code;
    const std::string name = formats::limits_of(f.format).name;
    const std::size_t at = index_of(f, found);
    bool video_fault = false;
    switch (t) {
        case tag::larger_than_disc: case tag::F005: case tag::F010: case tag::F011: case tag::F012: case tag::F013:
        case tag::F014: case tag::F015: case tag::F016: case tag::F017: case tag::F018: case tag::F019:
        case tag::F034:
            video_fault = true;
            break;
        default: break;
    }
    if (video_fault && f.video == nullptr) {
        n.manual = "there is no video to mend: " + name + " carries MPEG video, to be made from the source";
        return;
    }
    switch (t) {
    case tag::F001: case tag::F002: case tag::F003: case tag::F004: case tag::F006: case tag::F040: case tag::F041:
    case tag::F032:
        n.reasons.push_back("a stream copy into " + multiplex_words(f.format));
        break;
    case tag::F007: case tag::F008:
        // The copy writes whole packs around the gap; what the gap held is gone.
        n.reasons.push_back("a stream copy into " + multiplex_words(f.format));
        n.reasons.push_back(std::string("what ") + (t == tag::F007 ? "the blank sectors held" : "the cut left out") +
                            " is lost, and only a new reading of the disc or the source brings it back");
        break;
    case tag::D001: {
        // VCD's one rate is its pace, no ceiling to fit under.
        const long long ceiling = f.format == disc_format::vcd ? 0 : formats::limits_of(f.format).max_mux_bit_s;
        if (ceiling > 0 && job.mux_rate_bit_s > ceiling) {
            raise(n, f.video_index, action::encode);
            n.most_video_that_fits = true;
            n.reasons.push_back("no " + name + " mux rate carries these streams (they need " +
                                ceiling_text(job.mux_rate_bit_s) + ", the format's ceiling is " + ceiling_text(ceiling) +
                                "): the video re-encoded at the most that fits");
        } else if (ceiling > 0 || f.format == disc_format::vcd) {
            n.reasons.push_back("a stream copy into " + multiplex_words(f.format) + ", whose mux rate carries them");
        } else {
            n.reasons.push_back("a stream copy into a multiplex declaring " + ceiling_text(job.mux_rate_bit_s) +
                                ", the mux rate these streams need");
        }
        break;
    }
    case tag::larger_than_disc: {
        raise(n, f.video_index, action::encode);
        n.fit_disc = true;
        n.reasons.push_back("the title is larger than the disc: the video re-encoded at the most that fits it, " +
                            ceiling_text(job.disc_video_bit_s) + " at most");
        break;
    }
    case tag::F005: {
        raise(n, f.video_index, action::encode);
        n.reasons.push_back("ffmpeg's DVD multiplexer starts a VOBU at each intra picture: the video re-encoded with "
                            "the format's GOP, an intra picture every 15 or 18");
        break;
    }
    case tag::F010: {
        raise(n, f.video_index, action::encode);
        n.reasons.push_back("the video re-encoded in the standard " + name + " takes");
        break;
    }
    case tag::F011: case tag::F019: {
        raise(n, f.video_index, action::encode);
        n.streams[f.video_index].resize = true;
        n.reasons.push_back("the video re-encoded at a picture size " + name + " takes");
        break;
    }
    case tag::F012: {
        frame_rate_needs(f, n);
        break;
    }
    case tag::F013: {
        aspect_needs(f, n);
        break;
    }
    case tag::F014: case tag::F015: {
        raise(n, f.video_index, action::encode);
        n.reasons.push_back("the video re-encoded with " + name + "'s GOP, a sequence header before each");
        break;
    }
    case tag::F016: case tag::F017: case tag::F018: {
        raise(n, f.video_index, action::encode);
        n.reasons.push_back("the video re-encoded within " + name + "'s rate and buffer");
        break;
    }
    case tag::F034: {
        raise(n, f.video_index, action::encode);
        n.reasons.push_back("the video re-encoded at a constant frame rate, which stamps every picture on its field");
        break;
    }
    case tag::F020: case tag::F021: case tag::F022: case tag::F025: {
        raise(n, at, action::encode);
        n.reasons.push_back(std::string("the audio re-encoded as ") +
                            (f.format == disc_format::dvd ? "AC-3 at 48 kHz" : "MPEG-1 Layer II at 44.1 kHz"));
        break;
    }
    case tag::F026: {
        std::size_t first = none;
        for (std::size_t i = 0; i < f.result.streams.size() && first == none; ++i)
            if (program_stream::is_audio(f.result.streams[i])) first = i;
        raise(n, first, action::encode);
        n.reasons.push_back("the first audio stream re-encoded as AC-3, which every 525-line player decodes");
        break;
    }
    case tag::F023: {
        const std::string dropped = drop_after(f, n, f.max_audio_streams, program_stream::is_audio);
        n.reasons.push_back("the audio streams past " + std::to_string(f.max_audio_streams) + " (" + dropped +
                            ") left out, the others copied");
        break;
    }
    case tag::F024: {
        const std::string dropped =
            drop_after(f, n, f.max_subpictures, [](const stream_info &s) { return s.kind == codec::subpicture; });
        n.reasons.push_back("the subpicture streams past " + std::to_string(f.max_subpictures) + " (" + dropped +
                            ") left out, the others copied");
        break;
    }
    case tag::F033: {
        if (at == none) return;
        audio_start_needs(f, at, n);
        break;
    }
    case tag::F030: case tag::F031: {
        n.manual = "the file is two or more streams joined end to end, each with its own clock: multiplex the parts "
                   "again from their sources as one, or author them as separate titles; no copy of this file mends it";
        break;
    }
    default:
        n.manual = "no remedy is known for " + found.tag_text();
    }
}

}  // namespace remedy::detail
