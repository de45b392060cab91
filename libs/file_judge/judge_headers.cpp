// What the stream headers settle: the video's standard, size, rate,
// aspect, buffer and declared rate, and every audio stream's type, rate
// and count, and when each starts.
#include <cstdlib>

#include "judge_state.h"

namespace file_judge::detail {
namespace {

using program_stream::codec;
using program_stream::stream_info;

// One occurrence at a stream's first packet.
tally at_stream(const walk_state &w, const stream_info &s, const std::string &found) {
    tally t;
    // The stream's place in the result's list also picks its walk state, so s must be an element
    // of w.result.streams itself; a copy would give a meaningless index.
    const stream_state &state = w.streams[static_cast<std::size_t>(&s - w.result.streams.data())];
    t.add(state.first_offset, state.first_time, [&] { return found; });
    return t;
}

// Cross multiplication is exact where a division would round: 60000/2002 equals 30000/1001, as
// both products are 60060000.
bool same_rate(long long num, long long den, const formats::picture_size &p) { return num * p.rate_den == p.rate_num * den; }

std::string rate_text(long long num, long long den) {
    if (num == 30000 && den == 1001) return "29.97 Hz";
    if (num == 24000 && den == 1001) return "23.976 Hz";
    // The den > 0 test comes first, to keep the remainder from dividing by zero. 25/1 reads "25
    // Hz", 60000/1001 goes on to the fraction.
    if (den > 0 && num % den == 0) return std::to_string(num / den) + " Hz";
    return std::to_string(num) + "/" + std::to_string(den) + " Hz";
}

std::string sizes_text(const formats::picture_size *p, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string size = std::to_string(p[i].width) + "x" + std::to_string(p[i].height);
        // Rows of one size are joined when they stand next to each other in the table: 352x240 at
        // 30000/1001, 352x240 at 24000/1001 and 352x288 at 25/1 read "352x240 at 29.97 Hz or
        // 23.976 Hz, 352x288 at 25 Hz".
        if (i > 0 && p[i - 1].width == p[i].width && p[i - 1].height == p[i].height) {
            text += " or " + rate_text(p[i].rate_num, p[i].rate_den);
            continue;
        }
        text += (i ? ", " : "") + size + " at " + rate_text(p[i].rate_num, p[i].rate_den);
    }
    return text;
}

// Works in steps that build on each other: MPEG video with a header must be there, its size
// selects the table rows, and standard, rate and aspect are held to those rows. The buffer and the
// declared rate need no row and come last.
void judge_video(const walk_state &w, const stream_info *video, std::vector<finding> &out) {
    const std::string name = w.limits.name;
    const formats::format_limits &l = w.limits;
    if (video == nullptr) {
        // Video of another codec is named as what it is.
        for (const stream_info &s : w.result.streams)
            if (program_stream::foreign_video(s.kind)) {
                tally t;
                // The -1 for offset and time says that the finding has no place, and add_finding
                // then leaves the position out of the text.
                t.add(-1, -1, [&] { return std::string(program_stream::codec_title(s.kind)); });
                add_finding(out, findings::tag::F010, true, "Video of a codec " + name + " does not take", t, &s,
                            name + " carries MPEG video");
                return;
            }
    }
    if (video == nullptr || !video->header_seen) {
        tally t;
        t.add(-1, -1, [&] { return video == nullptr ? "no video stream" : "no sequence header"; });
        add_finding(out, findings::tag::F010, true, "No video to judge", t, video, name + " carries MPEG video");
        return;
    }
    const auto &v = video->video;
    const bool mpeg2 = video->kind == codec::mpeg2_video;
    const std::string size = std::to_string(v.width) + "x" + std::to_string(v.height);
    const std::string standard = mpeg2 ? "MPEG-2" : "MPEG-1";
    const formats::picture_size *rows = l.pictures;
    std::size_t n = l.picture_count;
    const auto matches = [&](const formats::picture_size *p, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (p[i].width == v.width && p[i].height == v.height) return true;
        return false;
    };
    bool size_ok = matches(rows, n);
    // The narrow sizes are tried after the regular ones fail. A match counts as a size the format
    // takes, with a warning in place of a failure, and the later checks read the narrow rows.
    if (!size_ok && matches(l.narrow_pictures, l.narrow_picture_count)) {
        rows = l.narrow_pictures;
        n = l.narrow_picture_count;
        size_ok = true;
        add_finding(out, findings::tag::F019, false, "A picture 352 wide", at_stream(w, *video, size), video,
                    "IEC 62107 names 480x480 and 480x576; vcdimager takes 352 wide with a warning");
    }
    if (!size_ok)
        add_finding(out, findings::tag::F011, true, "A picture size " + name + " does not have", at_stream(w, *video, size), video,
                    name + " takes " + sizes_text(l.pictures, l.picture_count));
    // A size may have several rows, so a flag is set as soon as one of them fits: 24000/1001
    // passes if one row of that size has it.
    bool standard_ok = false, rate_ok = false, wide_ok = false;
    for (std::size_t i = 0; i < n; ++i) {
        const bool taken = mpeg2 ? rows[i].mpeg2 : rows[i].mpeg1;
        // With a size the format lacks, each row counts here, so the standard is refused when the
        // format takes it at no size. The rate is not reported then, as it depends on the size.
        const bool here = !size_ok || (rows[i].width == v.width && rows[i].height == v.height);
        if (!here) continue;
        standard_ok = standard_ok || taken;
        if (size_ok && same_rate(v.frame_rate_num, v.frame_rate_den, rows[i])) rate_ok = true;
        if (size_ok && rows[i].wide_allowed) wide_ok = true;
    }
    if (!standard_ok)
        add_finding(out, findings::tag::F010, true, "Video of a standard " + name + " does not take here",
                    at_stream(w, *video, standard + " at " + size), video,
                    w.format == formats::disc_format::vcd    ? "VCD takes MPEG-1"
                    : w.format == formats::disc_format::svcd ? "SVCD takes MPEG-2"
                                             : "DVD takes MPEG-2, and MPEG-1 at 352x240 and 352x288 only");
    if (size_ok && !rate_ok)
        add_finding(out, findings::tag::F012, true, "A frame rate " + name + " does not take at this size",
                    at_stream(w, *video, rate_text(v.frame_rate_num, v.frame_rate_den) + " (frame_rate_code " +
                                             std::to_string(v.frame_rate_code) + ") at " + size),
                    video,
                    name + " takes " + sizes_text(rows, n) +
                        (w.format == formats::disc_format::vcd ? ""
                                                               : "; film is coded at 29.97 Hz with repeat_first_field"));
    // MPEG-1 codes a pel aspect in this field, so the codes 2 and 3 are tested for MPEG-2 alone.
    // Code 3 also needs a row of this size that allows 16:9.
    if (l.aspect_judged && mpeg2 && v.aspect_code != 2 && !(v.aspect_code == 3 && wide_ok))
        add_finding(out, findings::tag::F013, true, "An aspect ratio code " + name + " does not take here",
                    at_stream(w, *video, "aspect_ratio_information " + std::to_string(v.aspect_code) + " at " + size),
                    video,
                    name + " takes 2 (4:3), and 3 (16:9)" +
                        (w.format == formats::disc_format::dvd ? " at 720 and 704 wide only" : ""));
    // A unit is 16384 bits or 2 KiB, hence the doubling in the text: a limit of 112 units reads
    // 224 KiB.
    if (v.vbv_size_units > l.max_vbv_units)
        add_finding(out, findings::tag::F016, true, "A VBV buffer larger than " + name + "'s",
                    at_stream(w, *video, std::to_string(v.vbv_size_units * 2) + " KiB"), video,
                    "at most " + std::to_string(l.max_vbv_units * 2) + " KiB");
    // The header counts in units of 400 bit/s, so 24500 units are 9800000 bit/s. A stream marked
    // as variable rate is passed over, and a rate equal to the ceiling is accepted.
    const double declared = static_cast<double>(v.bit_rate_units) * 400.0;
    if (!v.bit_rate_variable && declared > l.max_video_bit_s)
        add_finding(out, findings::tag::F017, true, "A declared video rate above " + name + "'s ceiling",
                    at_stream(w, *video, std::to_string(v.bit_rate_units * 400) + " bit/s"), video,
                    "at most " + std::to_string(static_cast<long long>(l.max_video_bit_s)) + " bit/s");
}

bool is_dts(const stream_info &s) { return s.kind == codec::dts; }

std::string audio_type(const stream_info &s) {
    if (is_dts(s)) return "DTS (substream " + formats::hex(s.substream) + ")";
    if (s.kind == codec::ac3) return "AC-3";
    if (s.kind == codec::lpcm) return "LPCM";
    return "MPEG audio Layer " + std::to_string(s.audio.layer);
}

// One audio stream against the format's audio types and rates.
void judge_audio_stream(const walk_state &w, const stream_info &s, std::vector<finding> &out) {
    const formats::format_limits &l = w.limits;
    const std::string name = w.limits.name;
    const auto &a = s.audio;
    const bool dvd = w.format == formats::disc_format::dvd;
    const std::string types = dvd ? "DVD takes AC-3, LPCM, MPEG audio Layer II and DTS beside one of those"
                                  : name + " takes MPEG-1 audio Layer II";
    // A stream whose frame header was never read has no layer to judge.
    if (s.kind == codec::mpeg_audio && !s.header_seen) return;
    // MPEG audio has to be Layer II, and its half sample rates (lsf) are refused by type outside
    // DVD; on DVD they go on to the sample rate check below. DTS reaches the last branch, which
    // accepts it on DVD alone.
    const bool type_ok = s.kind == codec::mpeg_audio ? a.layer == 2 && !(a.lsf && !dvd)
                         : s.kind == codec::ac3      ? l.ac3_allowed
                         : s.kind == codec::lpcm     ? l.pcm_allowed
                                                     : dvd;
    if (!type_ok) {
        add_finding(out, findings::tag::F020, true, "An audio type " + name + " does not take",
                    at_stream(w, s, audio_type(s) + (a.lsf ? " at a half sample rate" : "")), &s, types);
        return;
    }
    // An unread header leaves no rates to compare, and DTS is judged by its type here and by the
    // tracks beside it in judge_audio.
    if (!s.header_seen || is_dts(s)) return;
    // LPCM has its own set of rates; AC-3 is held to the same rate as MPEG audio, despite the name
    // of the limit.
    const bool rate_ok = s.kind == codec::lpcm ? formats::dvd_pcm_rate(a.sample_rate) : a.sample_rate == l.mpeg_audio_hz;
    if (!rate_ok)
        add_finding(out, findings::tag::F021, true, "An audio sample rate " + name + " does not take",
                    at_stream(w, s, audio_type(s) + " at " + std::to_string(a.sample_rate) + " Hz"), &s,
                    s.kind == codec::lpcm ? "48000 or 96000 Hz for LPCM"
                                          : std::to_string(l.mpeg_audio_hz) + " Hz for " + audio_type(s));
    // dvdauthor times LPCM as 16-bit samples at 48 kHz: any other layout
    // it builds, warning on nearly every packet that the audio's time
    // "moves backwards".
    if (s.kind == codec::lpcm && rate_ok && l.lpcm_timed_bits > 0 &&
        (a.bits_per_sample != l.lpcm_timed_bits || a.sample_rate != l.lpcm_timed_hz))
        add_finding(out, findings::tag::F027, false, "LPCM that dvdauthor times as 16 bits at 48 kHz",
                    at_stream(w, s, "LPCM of " + std::to_string(a.bits_per_sample) + " bits at " +
                                        std::to_string(a.sample_rate) + " Hz"),
                    &s, "dvdauthor warns \"Audio pts ... moves backwards\" on nearly every packet and builds the disc");
    const long long kbit = a.bit_rate / 1000;
    // A high of 0 stands for no limit, which LPCM keeps. AC-3 gets a ceiling and no floor, and low
    // equal to high asks for one exact rate.
    long long low = 0, high = 0;
    if (s.kind == codec::ac3) high = l.max_ac3_kbit;
    if (s.kind == codec::mpeg_audio) {
        if (l.mpeg_audio == formats::audio_rule::layer2_224_only) low = high = 224;
        if (l.mpeg_audio == formats::audio_rule::layer2_up_to_384) low = 32, high = 384;
    }
    if (high > 0 && (kbit < low || kbit > high))
        add_finding(out, findings::tag::F022, true, "An audio rate " + name + " does not take",
                    at_stream(w, s, audio_type(s) + " at " + std::to_string(kbit) + " kbit/s"), &s,
                    low == high   ? std::to_string(low) + " kbit/s exactly"
                    : low > 0     ? std::to_string(low) + " to " + std::to_string(high) + " kbit/s"
                                  : "at most " + std::to_string(high) + " kbit/s");
}

// Judges each audio stream by itself in one pass and gathers counts and kinds; what depends on the
// whole set waits until after the loop, when the totals are known.
void judge_audio(const walk_state &w, const stream_info *video, std::vector<finding> &out) {
    const std::string name = w.limits.name;
    long long audio = 0, subpictures = 0;
    bool mandatory = false, dts = false, ac3_or_lpcm = false;
    const stream_info *excess = nullptr, *excess_sub = nullptr, *first_dts = nullptr;
    for (const stream_info &s : w.result.streams) {
        // The count goes up for subpictures alone, because && stops before ++ for other kinds.
        if (s.kind == codec::subpicture && ++subpictures > w.limits.max_subpicture_streams && !excess_sub)
            excess_sub = &s;
        if (!is_audio(s)) continue;
        // With a limit of 8 the finding points at the ninth stream, while its text gives the
        // total.
        if (++audio > w.limits.max_audio_streams && excess == nullptr) excess = &s;
        judge_audio_stream(w, s, out);
        if (is_dts(s)) {
            dts = true;
            if (first_dts == nullptr) first_dts = &s;
        }
        ac3_or_lpcm = ac3_or_lpcm || s.kind == codec::ac3 || s.kind == codec::lpcm;
        // MPEG audio counts here but not in ac3_or_lpcm, since a 525-line DVD asks for more than
        // others do.
        mandatory = mandatory || s.kind == codec::ac3 || s.kind == codec::lpcm || s.kind == codec::mpeg_audio;
        // The first stamps of sound and picture within the chosen gap.
        if (video != nullptr && video->first_pts >= 0 && s.first_pts >= 0) {
            // Both sides must be in one unit: with 90 kHz stamps and a 27 MHz clock the factor is
            // 300, so 90001 stamps apart is 27000300 ticks, just over one second. The text keeps
            // the sign, negative when the audio starts first.
            const long long gap = std::llabs(s.first_pts - video->first_pts) * (formats::clock_hz / formats::stamp_hz);
            if (gap > formats::max_start_gap_ticks)
                add_finding(out, findings::tag::F033, false, "Audio and video start apart",
                            at_stream(w, s, "the first audio stamp " +
                                                seconds(static_cast<double>(s.first_pts - video->first_pts) /
                                                        static_cast<double>(formats::stamp_hz)) +
                                                " from the video's"),
                            &s, "at most 1 s apart (the longest VOBU)");
        }
    }
    if (excess != nullptr)
        add_finding(out, findings::tag::F023, true, "More audio streams than " + name + " takes",
                    at_stream(w, *excess, std::to_string(audio) + " audio streams"), excess,
                    "at most " + std::to_string(w.limits.max_audio_streams));
    // A limit of 0 means that subpictures are not judged; excess_sub is set by the first one even
    // then, so the limit is tested again.
    if (excess_sub != nullptr && w.limits.max_subpicture_streams > 0)
        add_finding(out, findings::tag::F024, true, "More subpicture streams than DVD takes",
                    at_stream(w, *excess_sub, std::to_string(subpictures) + " subpicture streams"), excess_sub,
                    "at most " + std::to_string(w.limits.max_subpicture_streams));
    if (w.format != formats::disc_format::dvd) return;
    // Told from the picture height. Without a video header the height is not known, and the looser
    // rule for other discs applies.
    const bool lines525 = video != nullptr && video->header_seen && (video->video.height == 480 || video->video.height == 240);
    // At 720x480, DTS beside MPEG audio alone gives this finding and F026 as well; at 720x576 the
    // same pair gives neither.
    if (dts && !(lines525 ? ac3_or_lpcm : mandatory))
        add_finding(out, findings::tag::F025, true, "DTS without a track every player decodes", at_stream(w, *first_dts, "DTS alone"),
                    first_dts, lines525 ? "beside AC-3 or LPCM on a 525-line disc" : "beside AC-3, LPCM or MPEG audio");
    // A disc without an audio stream passes, as the rule concerns discs with sound.
    if (lines525 && audio > 0 && !ac3_or_lpcm) {
        tally t;
        t.add(-1, -1, [] { return "no AC-3 or LPCM stream"; });
        add_finding(out, findings::tag::F026, true, "A 525-line DVD without AC-3 or LPCM", t, nullptr,
                    "a 525-line DVD with sound carries at least one AC-3 or LPCM stream");
    }
}

}  // namespace

void judge_headers(const walk_state &w, std::vector<finding> &out) {
    // When w.video holds no index, the result's first video stream is taken. That may be null,
    // which judge_video reports and judge_audio allows for.
    const stream_info *video = w.video != none ? &w.result.streams[w.video] : w.result.first_video();
    judge_video(w, video, out);
    judge_audio(w, video, out);
}

}  // namespace file_judge::detail

namespace file_judge {

std::vector<finding> judge_streams(formats::disc_format format, const program_stream::probe_result &streams) {
    // No walk runs here: the state is built from the described streams as they stand, and video
    // findings come before those on audio.
    const detail::walk_state w(format, streams);
    std::vector<finding> out;
    detail::judge_headers(w, out);
    return out;
}

}  // namespace file_judge
