// Each tag of the file judge (F001 to F041) and the delivery replay's D001,
// and what mends it with the least work.
#include "needs.h"

#include <algorithm>

#include "target.h"

namespace remedy::detail {
namespace {

using program_stream::codec;
using program_stream::is_audio;
using program_stream::stream_info;
using program_stream::stream_name;

// The largest std::size_t, so it is past the end of every stream list: raise, which tests for it,
// does nothing when the file has no such stream.
constexpr std::size_t none = static_cast<std::size_t>(-1);

// The first stream the fault can mean. An id is enough except for private_stream_1, which several
// substreams share: there the substream must match too, unless the fault carries a negative one,
// which takes the first stream with that id. Returns none when nothing matches, and callers that
// index with the result must test for that.
std::size_t index_of(const facts &f, const fault &found) {
    for (std::size_t i = 0; i < f.result.streams.size(); ++i) {
        const stream_info &s = f.result.streams[i];
        if (s.id == found.stream_id &&
            (s.id != formats::private_stream_1 || found.substream < 0 || s.substream == found.substream))
            return i;
    }
    return none;
}

// Merges an action into what earlier faults asked of the stream. std::max compares the enumerators
// in the order `action` declares them, so a stream keeps the greatest one whatever order the
// faults come in; reordering that enum changes the remedies.
void raise(needs &n, std::size_t i, action act) {
    if (i == none || i >= n.streams.size()) return;
    n.streams[i].act = std::max(n.streams[i].act, act);
}

std::string ceiling_text(long long bit_s) { return std::to_string(bit_s) + " bit/s"; }

// Where the format's multiplex is rebuilt, what it holds, in words.
std::string multiplex_words(disc_format format) {
    // The pack size and units come from the limits table, so the sentence follows the figures held
    // there; the text is only ever appended to a reason.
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

// Dereferences f.video, which add_needs has checked before it gets here. A flag rewrite is enough
// unless the picture is 16:9 at a width the format does not allow it at.
void aspect_needs(const facts &f, needs &n) {
    const auto &v = f.video->video;
    if (v.aspect_code == 3 && !wide_allowed(f.format, v.width)) {
        raise(n, f.video_index, action::encode);
        // Indexed without the test raise makes, so n.streams must already hold an entry for each
        // stream of the file.
        n.streams[f.video_index].widen = true;
        n.reasons.push_back("16:9 needs 720 or 704 pixels a line on DVD: the video re-encoded at a width that takes "
                            "it, still 16:9 (rewriting the flag to 4:3 alone would show the picture squeezed)");
        return;
    }
    raise(n, f.video_index, action::aspect);
    // The flag named is the one shown_aspect picks for the present width, since the picture is not
    // scaled on this path.
    n.reasons.push_back(std::string("the aspect ratio flag rewritten to ") +
                        (shown_aspect(f, v.width) == 3 ? "16:9" : "4:3") + " in the sequence headers, no picture encoded");
}

void frame_rate_needs(const facts &f, needs &n) {
    // Film elsewhere, on VCD for instance, falls through to the plain re-encode below.
    if (is_film(*f.video) && (f.format == disc_format::dvd || f.format == disc_format::svcd)) {
        raise(n, f.video_index, action::pulldown);
        n.reasons.push_back("film is carried at 29.97 Hz with repeat-field flags: the video re-encoded by mpeg2enc with "
                            "3:2 pulldown (-p), which ffmpeg cannot write, and the multiplex made by mplex");
        return;
    }
    raise(n, f.video_index, action::encode);
    n.reasons.push_back("the video re-encoded at the format's frame rate");
}

// Mends sound and picture that start apart. `i` must be a real index, as it is used unchecked;
// both callers rule out none first.
void audio_start_needs(const facts &f, std::size_t i, needs &n) {
    const stream_info &s = f.result.streams[i];
    // A negative time stamp means the start is unknown, so only two known starts can show the
    // sound to be early. Then no action is raised, just the manual text.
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
        // The order of the tests matters: `seen` counts only streams that `pick` selects. With
        // keep = 2 and three audio streams, the counts 1 and 2 are skipped and the third, 3 <= 2
        // being false, is dropped. A keep of 0 drops all that are picked.
        if (!pick(f.result.streams[i]) || ++seen <= keep) continue;
        raise(n, i, action::drop);
        dropped += (dropped.empty() ? "" : ", ") + program_stream::stream_name(f.result.streams[i]);
    }
    // The names go into the caller's reason; the string is empty when nothing was past the limit.
    return dropped;
}

bool has(const facts &f, findings::tag t) {
    return std::any_of(f.faults.begin(), f.faults.end(), [t](const fault &x) { return x.code == t; });
}

// The first audio stream that starts more than the judge's gap after the
// picture, or none.
std::size_t late_audio(const facts &f) {
    // Without a known start of the picture there is nothing to measure lateness from.
    if (f.video == nullptr || f.video->first_pts < 0) return none;
    for (std::size_t i = 0; i < f.result.streams.size(); ++i) {
        const stream_info &s = f.result.streams[i];
        // Streams with an unknown start are passed over, and a gap of exactly the limit is not
        // late.
        if (is_audio(s) && s.first_pts >= 0 && s.first_pts - f.video->first_pts > max_start_gap_90k())
            return i;
    }
    return none;
}

// The highest rate of the stream's kind, within the format's, whose frames
// meet its bound.
long long bound_rate(const facts &f, const stream_info &s) {
    // A copy whose bit rate is changed for each trial, so that frames_exceed_bound judges the real
    // codec, sample rate and buffer at every rate.
    stream_info at = s;
    long long best = 0;
    for (const int kbit : audio_rates(f.format)) {
        at.audio.bit_rate = kbit * 1000;
        // Each fit overwrites the one before, so the highest wins only because audio_rates lists
        // its rates in ascending order. `best` stays 0 if none fits.
        if (!frames_exceed_bound(at, rebuilt_pack_size(f.format, f.result))) best = kbit * 1000;
    }
    return best;
}

}  // namespace

// Finds a video stream of a kind the remedies cannot work from, so that add_needs can name it
// instead of saying there is no video. The pointer leads into r.streams and lasts only as long as
// that does.
const stream_info *other_video(const program_stream::probe_result &r) {
    for (const stream_info &s : r.streams)
        if (s.kind == codec::h264 || s.kind == codec::hevc || s.kind == codec::mpeg4_video || s.kind == codec::vc1)
            return &s;
    return nullptr;
}

// Rates in kbit/s, to be kept ascending for bound_rate. VCD has a single entry, so there the trial
// can end only at 224 or at nothing.
std::vector<int> audio_rates(disc_format format) {
    if (format == disc_format::dvd) return {96, 112, 128, 160, 192, 224, 256, 320, 384, 448};
    if (format == disc_format::vcd) return {224};
    return {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
}

// Compares by multiplication, so 24/1 and 48/2 both count as 24 Hz without rounding. The den > 0
// test keeps an unset rate of 0/0 from passing, as 0 == 24 * 0 would hold.
bool is_film(const stream_info &v) {
    const long long num = v.video.frame_rate_num, den = v.video.frame_rate_den;
    return (num == 24000 && den == 1001) || (den > 0 && num == 24 * den);
}

// Returns an MPEG-2 aspect code, 2 for 4:3 or 3 for 16:9, for the video shown at `width` pixels a
// line. f.video must not be null.
int shown_aspect(const facts &f, int width) {
    const int code = f.video->video.aspect_code;
    const bool wide = wide_allowed(f.format, width);
    // The code is taken at its word only for MPEG-2, as in MPEG-1 the same field gives the shape
    // of a pixel, not of the picture.
    if (f.video->video.mpeg2 && (code == 2 || (code == 3 && wide))) return code;
    if (!wide) return 2;
    const double shape = display_shape(*f.video);
    // How many times wider or narrower the shape is than each target, always at least 1 for a
    // positive shape, so the smaller is the nearer. A shape of 1.5 gives 1.125 for 4:3 and about
    // 1.185 for 16:9, hence 2; a shape of 1.6 gives 1.2 and about 1.11, hence 3. A tie goes to
    // 4:3.
    const double to43 = std::max(shape / (4.0 / 3.0), (4.0 / 3.0) / shape);
    const double to169 = std::max(shape / (16.0 / 9.0), (16.0 / 9.0) / shape);
    return to169 < to43 ? 3 : 2;
}

// Whether one audio frame and one pack's payload together are more than the stream's buffer holds.
// D001 uses it to find streams that no mux rate helps, and bound_rate to find a rate that does.
bool frames_exceed_bound(const stream_info &s, long long pack_size) {
    const auto &a = s.audio;
    // An undeclared bound, sample rate or bit rate proves nothing, so the answer is no; the test
    // also keeps the division below from a zero sample rate.
    if (s.buffer_bound <= 0 || a.sample_rate <= 0 || a.bit_rate <= 0) return false;
    // Samples in one frame of each codec. Other kinds get 0 and are never said to exceed their
    // bound.
    const long long samples = s.kind == codec::ac3 ? 1536 : s.kind == codec::mpeg_audio ? 1152 : 0;
    if (samples == 0) return false;
    // A pack's payload: its header, a PES header with a time stamp and a
    // substream's four bytes taken off.
    const long long payload = pack_size - 14 - 14 - (s.id == formats::private_stream_1 ? 4 : 0);
    // AC-3 at 448000 bit/s and 48000 Hz has frames of 448000 * 1536 / 8 / 48000 = 1792 bytes. With
    // 2048-byte packs the payload is 2048 - 28 - 4 = 2016, together 3808: too much for a bound of
    // 3584, while 384000 bit/s gives 1536 + 2016 = 3552 and fits.
    const long long frame = a.bit_rate * samples / 8 / a.sample_rate;
    return frame + payload > s.buffer_bound;
}

// Gathers what the remedies read of a request. req.stream must not be null, and the probe result
// must outlive the facts, as `video` points into its streams.
facts facts_of(const request &req) {
    const program_stream::probe_result &r = *req.stream;
    const stream_info *video = r.first_video();
    // The pointer's distance from the start of the vector is its index, which holds only while
    // first_video returns an element of that same vector.
    const std::size_t index = video ? static_cast<std::size_t>(video - r.streams.data()) : none;
    const formats::format_limits &l = formats::limits_of(req.format);
    // Where the format's subpictures are not read the limit becomes 0, so F024 then drops every
    // one of them.
    const long long subpictures = l.subpictures_read ? l.max_subpicture_streams : 0;
    const int audio = static_cast<int>(l.max_audio_streams);
    return {r, req.format, video, index, audio, static_cast<int>(subpictures), req.faults};
}

// Adds the remedy of one fault to `n`, which may already hold others: actions merge through raise,
// reasons are appended, and a later manual text replaces an earlier one.
void add_needs(const facts &f, const fault &found, const figures &job, needs &n) {
    using findings::tag;
    const tag t = found.code;
    const std::string name = formats::limits_of(f.format).name;
    const std::size_t at = index_of(f, found);
    bool video_fault = false;
    // The faults whose remedy works on the MPEG video. They are sorted out before the main switch
    // because aspect_needs and frame_rate_needs dereference f.video.
    switch (t) {
        case tag::larger_than_disc: case tag::F005: case tag::F010: case tag::F011: case tag::F012: case tag::F013:
        case tag::F014: case tag::F015: case tag::F016: case tag::F017: case tag::F018: case tag::F019:
        case tag::F034:
            video_fault = true;
            break;
        default: break;
    }
    if (video_fault && f.video == nullptr) {
        const stream_info *other = other_video(f.result);
        n.manual = other ? "the video of stream " + stream_name(*other) + " is " + program_stream::codec_title(other->kind) +
                               ", which " + name + " does not carry, and its frame rate and picture size are not read "
                               "here: encode it from its source as MPEG video at the frame rate its line system takes; "
                               "a command here would have to guess them"
                         : "there is no video to mend: " + name + " carries MPEG video, to be made from the source";
        return;
    }
    switch (t) {
    case tag::F001: case tag::F002: case tag::F003: case tag::F004: case tag::F006: case tag::F040: case tag::F041:
    case tag::F032:
        // No action is raised: rebuilding the multiplex is the whole remedy, and streams keep
        // whatever other faults asked of them.
        n.reasons.push_back("a stream copy into " + multiplex_words(f.format));
        break;
    case tag::F007: case tag::F008:
        // The copy writes whole packs around the gap; what the gap held is gone.
        n.reasons.push_back("a stream copy into " + multiplex_words(f.format));
        n.reasons.push_back(std::string("what ") + (t == tag::F007 ? "the blank sectors held" : "the cut left out") +
                            " is lost, and only a new reading of the disc or the source brings it back");
        break;
    case tag::D001: {
        // A stream whose frames its buffer cannot hold beside the next
        // packet is late at any rate: it is re-encoded within its bound.
        bool bound = false;
        // Looks at every audio stream, not just the one the fault names, so that all the oversized
        // ones are mended in one go.
        for (std::size_t i = 0; i < f.result.streams.size(); ++i) {
            const stream_info &s = f.result.streams[i];
            if (!is_audio(s) || !frames_exceed_bound(s, rebuilt_pack_size(f.format, f.result))) continue;
            bound = true;
            raise(n, i, action::encode);
            n.streams[i].audio_bit_s = bound_rate(f, s);
            n.reasons.push_back("the frames of stream " + stream_name(s) + " do not fit its " +
                                std::to_string(s.buffer_bound) + "-byte buffer beside the next packet, which no mux "
                                "rate mends: that stream re-encoded at " + std::to_string(n.streams[i].audio_bit_s / 1000) +
                                " kbit/s, whose frames do");
        }
        // The mux rate is not weighed once a stream is bound by its buffer, since a different rate
        // would not make its frames fit.
        if (bound) break;
        // VCD's one rate is its pace, no ceiling to fit under.
        const long long ceiling = f.format == disc_format::vcd ? 0 : formats::limits_of(f.format).max_mux_bit_s;
        // The format's multiplex at the rate the file already declares
        // would deliver the same streams as late again.
        const bool same_rate = ceiling > 0 && f.result.first_mux_rate * 400 >= ceiling;
        // first_mux_rate times 400 is in bit/s: with a ceiling of 10080000, a declared 25200 is
        // exactly there and same_rate holds. Either condition means that a copy cannot help and
        // the video has to shrink; when both hold, the reason given is same_rate's.
        if (ceiling > 0 && (job.mux_rate_bit_s > ceiling || same_rate)) {
            raise(n, f.video_index, action::encode);
            n.most_video_that_fits = true;
            n.reasons.push_back(same_rate ? "the file is multiplexed at " + name + "'s ceiling already (" +
                                                ceiling_text(ceiling) + "): the video re-encoded at the most that fits "
                                                "beside the audio"
                                          : "no " + name + " mux rate carries these streams (they need " +
                                                ceiling_text(job.mux_rate_bit_s) + ", the format's ceiling is " +
                                                ceiling_text(ceiling) + "): the video re-encoded at the most that fits");
        } else if (ceiling > 0 || f.format == disc_format::vcd) {
            n.reasons.push_back("a stream copy into " + multiplex_words(f.format) + ", whose mux rate carries them");
        } else {
            // Reached only when the limits give no ceiling and the format is not VCD, so the rate
            // the job worked out is declared as it stands.
            n.reasons.push_back("a stream copy into a multiplex declaring " + ceiling_text(job.mux_rate_bit_s) +
                                ", the mux rate these streams need");
        }
        break;
    }
    case tag::C001: {
        raise(n, f.video_index, action::encode);
        n.most_video_that_fits = true;
        // A max_video_bit_s of 0 or less means there is no figure to quote, so the text falls back
        // on the format's own rates.
        n.reasons.push_back("the declared video and audio rates are more than the mux rate carries: the video "
                            "re-encoded, and declared, within " +
                            (job.max_video_bit_s > 0 ? ceiling_text(job.max_video_bit_s) + ", what " + name +
                                                           "'s mux rate carries beside the audio"
                                                     : name + "'s own rates"));
        break;
    }
    case tag::larger_than_disc: {
        raise(n, f.video_index, action::encode);
        n.fit_disc = true;
        n.reasons.push_back("the title is larger than the disc: the video re-encoded within the most that fits it, " +
                            ceiling_text(job.disc_video_bit_s) + ", its encoder's buffer counted");
        break;
    }
    case tag::F005: {
        // ffmpeg holds a VOBU open until every stream has started: sound
        // that starts late, with a GOP already the format's, is the cause.
        const std::size_t late = late_audio(f);
        // With F014 or F015 also found, the GOP itself is at fault and the video must be
        // re-encoded anyway. `has` searches the whole fault list, so the choice does not depend on
        // which fault is handled first.
        if (late != none && !has(f, tag::F014) && !has(f, tag::F015)) {
            n.reasons.push_back("ffmpeg holds the first VOBU open until the late sound starts");
            audio_start_needs(f, late, n);
            break;
        }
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
        n.reasons.push_back("the video re-encoded at a picture size " + name + " takes");
        break;
    }
    case tag::F012: {
        // Film and other rates part ways in there; only film can end as a pulldown.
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
        // `at` may be none when no stream matches the fault; raise then ignores it, and the reason
        // is still recorded.
        raise(n, at, action::encode);
        n.reasons.push_back(std::string("the audio re-encoded as ") +
                            (f.format == disc_format::dvd ? "AC-3 at 48 kHz" : "MPEG-1 Layer II at 44.1 kHz"));
        break;
    }
    case tag::F026: {
        // The first audio stream in the file's order, whichever stream the fault names. The loop
        // stops at the first hit, and with no audio at all `first` stays none.
        std::size_t first = none;
        for (std::size_t i = 0; i < f.result.streams.size() && first == none; ++i)
            if (is_audio(f.result.streams[i])) first = i;
        raise(n, first, action::encode);
        n.reasons.push_back("the first audio stream re-encoded as AC-3, which every 525-line player decodes");
        break;
    }
    case tag::F023: {
        // Raises the drops as well as naming them, so it must run even though its result is only
        // text.
        const std::string dropped = drop_after(f, n, f.max_audio_streams, is_audio);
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
        // audio_start_needs would index the streams with none, so a fault that matches no stream
        // adds nothing at all, not even a reason.
        if (at == none) return;
        audio_start_needs(f, at, n);
        break;
    }
    case tag::F030: case tag::F031: {
        // Set by hand-work faults in place of an action.
        n.manual = "the file is two or more streams joined end to end, each with its own clock: multiplex the parts "
                   "again from their sources as one, or author them as separate titles; no copy of this file mends it";
        break;
    }
    default:
        // A tag without a case above ends here, so a new one added to the judge is reported as
        // having no remedy until it gets its own case.
        n.manual = "no remedy is known for " + found.tag_text();
    }
}

}  // namespace remedy::detail
