/*
 * Turns a program stream, from a plain file, standard input or a disc's title or menu, into a job
 * record, a list of findings and replayed buffer deliveries. open_input decides whether a path is
 * a disc and settles the format to judge by; probe_opened then probes one unit of that disc, or
 * the plain file. Both roads meet in probe_stream, which walks the bytes once while replays,
 * judge, navigation checker and plot collector listen, and then fills the record and adds findings
 * in a fixed order. All results gather in one probe_report, which the text and JSON writers only
 * read.
 */
#include "probe_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "collector.h"
#include "disc.h"
#include "job_report.h"
#include "navigation.h"
#include "progress_line.h"

namespace vetro_check {
namespace {

using program_stream::codec;
using program_stream::probe_result;
using program_stream::stream_delivery;
using program_stream::stream_info;

std::string fixed(double value, int digits) { return fixed_text(value, digits); }

// What the input (and a disc's stream) could not give, and why: every
// reading error says it in this one form.
std::string input_error(const std::string &path, const std::string &stream, const std::string &reason) {
    // The stream name is empty for a plain file. A disc's unit gets its name between the path and
    // the reason, as in --probe 'PATH' NAME: reason.
    return "--probe '" + path + "'" + (stream.empty() ? "" : " " + stream) + ": " + reason;
}

// A warning the probe words itself, in the order it is found.
void warn(probe_report &report, const std::string &text) { report.found.push_back(findings::from_warning(text)); }

// What is so of a sound file and worth knowing: no fault.
void inform(probe_report &report, const std::string &text) {
    findings::finding f = findings::from_warning(text);
    // The finding is built as a warning and only its level is changed, so lines_of lists it under
    // information and plot_of draws no mark for it.
    f.level = findings::severity::information;
    report.found.push_back(std::move(f));
}

using program_stream::is_audio;
using program_stream::is_video;
using program_stream::stream_name;

std::string codec_of(const stream_info &s) { return program_stream::codec_name(s.kind, s.audio.layer); }

bool one_of(int width, int height, std::initializer_list<std::pair<int, int>> sizes) {
    for (const auto &[w, h] : sizes)
        if (w == width && h == height) return true;
    return false;
}

// The format by the layout the disc standards fix.
std::int32_t format_of(const probe_result &r, const stream_info *video) {
    // The video's codec outranks the pack syntax: MPEG-1 video in MPEG-2 packs counts as MPEG-1
    // here. The packs decide only where the file has no video stream.
    const bool mpeg2 = video ? video->kind == codec::mpeg2_video : r.mpeg2_packs;
    // VCD and SVCD are tested against one pack size, so the MPEG version and the picture size must
    // tell them apart. At that size, 352x288 in MPEG-1 gives VCD and 480x576 in MPEG-2 gives SVCD,
    // while 720x576 matches neither list and falls through to the tests below.
    if (video != nullptr && r.pack_size == formats::svcd.pack_size) {
        const int w = video->video.width, h = video->video.height;
        if (!mpeg2 && one_of(w, h, {{352, 240}, {352, 288}})) return VETRO_VIDEO_VCD;
        if (mpeg2 && one_of(w, h, {{480, 480}, {480, 576}, {352, 480}, {352, 576}})) return VETRO_VIDEO_SVCD;
    }
    // The pack size alone does not make a DVD: without navigation packs the same stream is taken
    // as plain MPEG-2.
    if (mpeg2 && r.pack_size == formats::dvd.pack_size && r.navigation_packs) return VETRO_VIDEO_DVD;
    return mpeg2 ? VETRO_VIDEO_MPEG2 : VETRO_VIDEO_MPEG1;
}

void set_video(const probe_result &r, const stream_info *video, mpeg_all_settings &record, probe_report &report) {
    // Relies on probe_stream having zeroed the record: each early return below leaves bit_rate at
    // 0, which is what its warning announces.
    record.video.rate_mode = VETRO_RATE_MODE_BIT_RATE;
    if (video == nullptr) {
        // Video of another codec is looked for before the file is said to have none, so the user
        // learns which stream was passed over. The first such stream ends the search, and the
        // others are not named.
        for (const stream_info &s : r.streams)
            if (program_stream::foreign_video(s.kind)) {
                warn(report, "video stream " + stream_name(s) + " is " + program_stream::codec_title(s.kind) +
                                 ", not MPEG-1 or MPEG-2 video, which the job describes: the job has a video rate of 0");
                return;
            }
        warn(report, "no video stream: the job has a video rate of 0");
        return;
    }
    if (!video->header_seen) {
        warn(report, "video stream " + stream_name(*video) +
                                  " has no sequence header: the job has a video rate of 0");
        return;
    }
    if (video->video.bit_rate_variable) {
        // Adding a half before the floor rounds the measured average to the nearest whole bit/s:
        // 1149999.6 becomes 1150000. The declared rate is not used here, as the header itself says
        // it does not hold throughout.
        record.video.bit_rate = std::floor(video->rate_bit_s + 0.5);
        warn(report, "the sequence header marks the video rate as variable: the job takes the measured "
                                  "average, " + fixed(video->rate_bit_s, 0) + " bit/s");
    } else {
        // The header counts its rate in the same 400 bit/s units as a mux rate, so 2875 units give
        // 1150000 bit/s.
        record.video.bit_rate = static_cast<double>(video->video.bit_rate_units * VETRO_MUX_RATE_UNIT_BITS);
    }
}

// The record's audio from the file's first audio stream. One the record
// cannot carry (no frame header read, LPCM of neither 16 nor 32 bits a
// sample period) is left out of it and said: the file is judged whole, the
// cross-check without that stream, --fit and the disc answers with it.
void set_audio(const stream_info *audio, mpeg_all_settings &record, probe_report &report) {
    // Set before anything can return, so that a stream left out leaves the record without audio.
    // add_audio_oddities and add_uncounted_rate read this field to learn whether the first stream
    // is carried.
    record.audio.audio_type = VETRO_AUDIO_NONE;
    if (audio == nullptr) return;
    const program_stream::audio_header &a = audio->audio;
    const std::string left_out = ": the job leaves it out, so the cross-check's rates (C001) do not count it; "
                                 "--fit and the disc answers do; give --audio after --probe to ask about it";
    if (!audio->header_seen) {
        warn(report, "audio stream " + stream_name(*audio) + " has no frame header to read" + left_out);
        return;
    }
    record.sample_rate = a.sample_rate;
    switch (audio->kind) {
        case codec::mpeg_audio:
            // The layer number goes into the record as its audio type unchanged, which rests on
            // the three MPEG layer constants having the values 1, 2 and 3.
            record.audio.audio_type = a.layer;
            record.audio.bitrate_index = a.bitrate_index;
            if (a.lsf)
                warn(report, "audio stream " + stream_name(*audio) +
                                          " is MPEG-2 audio at a half sample rate: its bitrate_index is of a table "
                                          "the cross-check does not count by");
            break;
        case codec::ac3:
            record.audio.audio_type = VETRO_AUDIO_AC3;
            // AC-3 has two frame size codes for each bit rate, differing in the lowest bit, so
            // dropping that bit leaves the index of the rate: codes 28 and 29 both give 14, which
            // is 384 kbit/s.
            record.audio.ac3_rate_index = a.ac3_frame_size_code >> 1;
            break;
        default: {
            // The bits of all channels at one sampling instant. 16-bit mono gives 16 and a
            // channel_flag of 0, 16-bit stereo gives 32 and a flag of 1, and 24-bit stereo gives
            // 48, which is left out with a warning.
            const int period = a.bits_per_sample * a.channels;
            if (period != 16 && period != 32) {
                warn(report, "audio stream " + stream_name(*audio) + " is LPCM of " + std::to_string(a.channels) +
                                 " channels of " + std::to_string(a.bits_per_sample) + " bits (" +
                                 std::to_string(period) + " bits per sample period), which the record cannot carry "
                                 "(16 or 32 bits per sample period only)" + left_out);
                return;
            }
            record.audio.audio_type = VETRO_AUDIO_PCM;
            record.audio.channel_flag = period == 32 ? 1 : 0;
        }
    }
}

// The record takes the first audio stream it can carry; every other one is
// named, DTS (which it cannot carry at all) with its codec and rate.
void add_audio_oddities(const probe_result &r, probe_report &report) {
    // Whether the first stream is carried is read back from the record, so set_audio must have run
    // before this.
    const stream_info *first = r.first_audio();
    const bool carried = report.job.audio.audio_type != VETRO_AUDIO_NONE;
    const std::string taken = first == nullptr || !carried
                                  ? std::string("the job has no audio")
                                  : "the job takes " + stream_name(*first) + " (" + codec_of(*first) + ")";
    for (const stream_info &s : r.streams) {
        // The first stream is passed over because set_audio has already said whatever there is to
        // say of it, including that it was left out.
        if (!is_audio(s) || &s == first) continue;
        // DTS gets its own wording, which also works when the file has no stream the record could
        // take. The other branch reads first without testing it, so it depends on first_audio
        // finding a stream whenever there is audio other than DTS.
        if (s.kind == codec::dts)
            inform(report,
                "audio stream " + stream_name(s) + " is DTS" +
                (s.header_seen ? " (" + std::to_string(s.audio.bit_rate / 1000) + " kbit/s, " +
                                     std::to_string(s.audio.sample_rate) + " Hz, " + std::to_string(s.audio.channels) +
                                     " channels)"
                               : std::string(" (no frame header read)")) +
                ", which the record cannot carry: " + taken + "; --fit and the disc answers count " +
                stream_name(s) + " too");
        else
            inform(report, "a second audio stream, " + stream_name(s) + ", which the cross-check cannot count: " +
                             (carried ? "it judges the first, " + stream_name(*first) + ", alone"
                                      : "it counts no audio, not even the first, " + stream_name(*first)) +
                             "; --fit and the disc answers count " + stream_name(s) + " too");
    }
    // A separate pass that includes the first stream, since this concerns how packets are timed
    // and not what the record carries. One packet off the grid is enough for the warning, and the
    // total it quotes is the sum of packets on and off the grid.
    for (const stream_info &s : r.streams)
        if (s.kind == codec::lpcm && s.pointers_off_grid > 0)
            warn(report,
                "stream " + stream_name(s) + ": " + std::to_string(s.pointers_off_grid) + " of " +
                std::to_string(s.pointers_off_grid + s.pointers_on_grid) +
                " LPCM packets with a PTS point to no unit of 1/600 s (first_access_unit_pointer, a multiplexer's "
                "constant): their PTS is taken to time their first byte, up to 1/600 s more leniently");
}

const char *cause_text(program_stream::part::cause why) {
    switch (why) {
        case program_stream::part::scr_back: return "the SCR goes back";
        case program_stream::part::scr_jump: return "the SCR jumps forward";
        case program_stream::part::after_end_code: return "after a program end code";
        default: return "the start";
    }
}

// The first `listed` parts, each with where it starts, why and how long.
std::string parts_text(const probe_result &r, std::size_t listed) {
    // The text is shared by the warning, which lists three parts, and by probe_text, which lists
    // up to max_parts_listed.
    std::string text;
    const std::size_t shown = std::min(listed, r.parts.size());
    // Each part runs on its own clock, so its place is the sum of the lengths before it and not
    // its SCR. Parts of 10 s and 5 s are shown as 0.000 to 10.000 s and 10.000 to 15.000 s.
    double start = 0;  // in the file's time: the parts before, summed
    for (std::size_t i = 0; i < shown; ++i) {
        text += std::string(i ? "; " : "") + "at byte offset " + std::to_string(r.parts[i].offset) +
                (i ? std::string(" (") + cause_text(r.parts[i].why) + ")" : std::string()) + ", " + fixed(start, 3) +
                " to " + fixed(start + r.parts[i].seconds(), 3) + " s";
        start += r.parts[i].seconds();
    }
    // part_count is the full number, while the vector may hold fewer entries, so the remainder is
    // taken from the count: 40 parts with 3 shown end in "37 more".
    if (r.part_count > static_cast<long long>(shown))
        text += "; " + std::to_string(r.part_count - static_cast<long long>(shown)) + " more";
    return text;
}

// The blank sectors: how many, of what size, and the first runs' places.
std::string blank_text(const probe_result &r) {
    std::string text = std::to_string(r.zero_sectors) + (r.zero_sectors == 1 ? " blank sector" : " blank sectors") +
                       " (all zero bytes) of " +
                       std::to_string(r.sector_bytes) + " bytes between packs, skipped, in " +
                       std::to_string(r.zero_runs) + (r.zero_runs == 1 ? " run: " : " runs: ");
    // At most three runs are placed, and fewer where fewer were recorded. What is left over is
    // counted from zero_runs, not from the length of the list.
    const std::size_t shown = std::min<std::size_t>(3, r.blank.size());
    for (std::size_t i = 0; i < shown; ++i)
        text += std::string(i ? ", " : "") + std::to_string(r.blank[i].sectors) + " at byte offset " +
                std::to_string(r.blank[i].offset) + " (" + fixed(r.blank[i].time_s, 3) + " s)";
    if (r.zero_runs > static_cast<long long>(shown))
        text += ", " + std::to_string(r.zero_runs - static_cast<long long>(shown)) + " more";
    // Sectors of 2324 bytes under MPEG-1 packs are the mark of a VCD, whose multiplexers may write
    // blank sectors themselves. Only then does the text offer padding as a second explanation
    // beside an unreadable disc.
    const bool vcd = !r.mpeg2_packs && r.sector_bytes == 2324;
    return text + (vcd ? "; a rip leaves them where it could not read the disc (the picture or sound there is missing), "
                         "a VCD multiplexer as padding"
                       : "; a rip leaves them where it could not read the disc: the picture or sound there is missing");
}

// parts_named is true when each part after the first begins at a cell boundary. Those restarts
// have been reported as information by then, and a warning about joined parts would contradict
// that.
void add_stream_oddities(const probe_result &r, probe_report &report, bool parts_named) {
    add_audio_oddities(r, report);
    if (r.part_count > 1 && !parts_named)
        warn(report, "the file joins " + std::to_string(r.part_count) +
                                  " parts on clocks of their own, each replayed afresh: " + parts_text(r, 3) + "; " +
                                  fixed(r.duration_seconds(), 3) + " s in all");
    int videos = 0;
    for (const stream_info &s : r.streams) videos += is_video(s) ? 1 : 0;
    if (videos > 1) warn(report, "more than one video stream: the job takes the first");
    if (r.zero_sectors > 0) warn(report, blank_text(r));
    if (r.pack_size_varies)
        warn(report, "the pack size varies from " + std::to_string(r.min_pack_size) + " to " +
                                  std::to_string(r.max_pack_size) + " bytes: the job takes the most common, " +
                                  std::to_string(r.pack_size));
}

// Audio the record does not carry is not in the cross-check's sum of
// rates: where only with it the declared rates exceed the mux rate, say so.
void add_uncounted_rate(const probe_result &r, const mpeg_all_settings &record, probe_report &report) {
    // Null when the record has no audio. No stream then equals it, so every audio stream with a
    // header lands in the uncounted sum, the first one too.
    const stream_info *first = record.audio.audio_type != VETRO_AUDIO_NONE ? r.first_audio() : nullptr;
    long long counted = static_cast<long long>(record.video.bit_rate), uncounted = 0;
    // The conditional picks which of the two sums the rate is added to. Streams without a header
    // are skipped because they declare no rate.
    for (const stream_info &s : r.streams)
        if (is_audio(s) && s.header_seen) (&s == first ? counted : uncounted) += s.audio.bit_rate;
    // Say the mux rate is 3528 units, or 1411200 bit/s, with video at 1150000 and two audio
    // streams at 224000 each. The counted 1374000 fits, the full 1598000 does not, and the warning
    // is given. If the counted rates alone were over, nothing would be added here, since the
    // cross-check already sees that.
    const long long mux = r.first_mux_rate * 400;
    if (uncounted > 0 && counted <= mux && counted + uncounted > mux)
        warn(report, "with the audio the record does not carry (" + std::to_string(uncounted) +
                                  " bit/s), the declared rates (" + std::to_string(counted + uncounted) +
                                  " bit/s) exceed the mux rate (" + std::to_string(mux) + " bit/s)");
}

// A format's own bound for a stream that declares none; 0 where the
// format fixes none.
long long format_bound(const formats::format_limits &l, const stream_info &s) {
    // The order of the tests matters little for video and MPEG audio, which have ids of their own.
    // Private stream 1 is matched by id because AC-3, LPCM, DTS and subpictures share it, and so
    // share one bound.
    if (is_video(s)) return l.video_buffer_bytes;
    if (s.kind == codec::mpeg_audio) return l.mpeg_audio_buffer_bytes;
    return s.id == formats::private_stream_1 ? l.private1_buffer_bytes : 0;
}

// Streams without a declared bound are judged against the format's own.
void bound_streams(std::int32_t format, probe_report &report,
                   std::initializer_list<program_stream::delivery_replay *> replays) {
    const probe_result &r = report.stream;
    // The first replay stands for all of them when streams are chosen: the replays heard the same
    // walk, so index i means the same stream in each and in r.streams. The list must not be empty.
    const std::vector<stream_delivery> &first = (*replays.begin())->streams();
    for (std::size_t i = 0; i < first.size() && i < r.streams.size(); ++i) {
        if (!first[i].judged || first[i].buffer_bound > 0) continue;
        const long long bound = format_bound(formats::limits_of(format), r.streams[i]);
        const std::string name = "stream " + stream_name(r.streams[i]) + " (" + codec_of(r.streams[i]) + ")";
        // With no declared bound and none fixed by the format there is nothing to measure fullness
        // against, so the stream is named and its overflows are left unjudged. Its late units are
        // still judged.
        if (bound == 0) {
            warn(report, name + " declares no buffer bound (no system header or P-STD field names "
                                      "one): its overflows are not judged");
            continue;
        }
        // Each replay gets the same bound, so that the figures at the file's own pace and at the
        // disc's pace can be compared.
        for (program_stream::delivery_replay *replay : replays) replay->judge_unbounded(i, bound);
        warn(report, name + " declares no buffer bound (no system header or P-STD field names one): "
                                  "judged against the " + formats::limits_of(format).name + "'s own, " + std::to_string(bound) +
                                  " bytes");
    }
    // A replay keeps a limited number of packets while a stream's bound is unknown. Where that
    // limit was passed, the overflow count covers only part of that stretch, and the reader is
    // told so.
    for (std::size_t i = 0; i < first.size() && i < r.streams.size(); ++i)
        if (first[i].judged && first[i].buffer_bound > 0 && !first[i].unbounded_judged)
            warn(report, "stream " + stream_name(r.streams[i]) + ": only the first " +
                                      std::to_string(program_stream::delivery_replay::max_unbounded_packets) +
                                      " packets before its buffer bound was known are judged against it");
}

std::string video_text(const stream_info &s) {
    const auto &v = s.video;
    std::string text = std::to_string(v.width) + "x" + std::to_string(v.height);
    // A frame rate that is unknown has a numerator of 0 and is left out, which also avoids a
    // division by a denominator that was never set. 30000/1001 is shown as 29.970.
    if (v.frame_rate_num > 0) text += ", " + fixed(static_cast<double>(v.frame_rate_num) / static_cast<double>(v.frame_rate_den), 3) + " fps";
    text += ", aspect code " + std::to_string(v.aspect_code) + ", ";
    text += v.bit_rate_variable ? std::string("rate marked variable")
                                : std::to_string(v.bit_rate_units * 400) + " bit/s declared";
    // One VBV unit is 16384 bits, which is 2 KiB: 112 units are shown as 224 KiB here and as
    // 1835008 bits in the JSON.
    text += ", VBV " + std::to_string(v.vbv_size_units * 2) + " KiB";
    return text;
}

std::string audio_text(const stream_info &s) {
    const auto &a = s.audio;
    std::string text;
    if (s.kind == codec::mpeg_audio)
        text = "Layer " + std::to_string(a.layer) + ", " + std::to_string(a.bit_rate / 1000) + " kbit/s (bitrate_index " +
               std::to_string(a.bitrate_index) + ")";
    else if (s.kind == codec::ac3)
        text = std::to_string(a.bit_rate / 1000) + " kbit/s (frmsizecod " + std::to_string(a.ac3_frame_size_code) + ")";
    else if (s.kind == codec::dts)
        text = std::to_string(a.bit_rate / 1000) + " kbit/s (RATE " + std::to_string(a.dts_rate_code) + "), frames of " +
               std::to_string(a.dts_frame_bytes) + " bytes";
    else
        text = std::to_string(a.bits_per_sample) + " bits";
    return text + ", " + std::to_string(a.sample_rate) + " Hz, " + std::to_string(a.channels) + " channel" +
           (a.channels == 1 ? "" : "s");
}

void json_stream(json_writer &j, const stream_info &s) {
    j.open_object().key("id").number(s.id).key("substream");
    // Only private stream 1 carries several streams under one id, so the substream number means
    // something only there. Elsewhere the key is still written, with null, so that each stream has
    // it.
    if (s.id == formats::private_stream_1) j.number(s.substream);
    else j.null();
    j.key("codec").string(program_stream::codec_name(s.kind, s.audio.layer));
    // The header's values are written only when a header was read. A reader of the JSON must
    // expect these keys to be absent, while the packet and rate figures at the end are there for
    // each stream.
    if (is_video(s) && s.header_seen) {
        const auto &v = s.video;
        j.key("width").number(v.width).key("height").number(v.height).key("aspect_code").number(v.aspect_code);
        j.key("frame_rate_code").number(v.frame_rate_code);
        j.key("frame_rate").string(std::to_string(v.frame_rate_num) + "/" + std::to_string(v.frame_rate_den));
        j.key("declared_rate_bit_s").number(v.bit_rate_units * 400).key("rate_variable").boolean(v.bit_rate_variable);
        j.key("vbv_size_bits").number(v.vbv_size_units * 16384).key("mpeg2").boolean(v.mpeg2);
    }
    if (is_audio(s) && s.header_seen) {
        const auto &a = s.audio;
        j.key("sample_rate").number(a.sample_rate).key("channels").number(a.channels);
        j.key("declared_rate_bit_s").number(a.bit_rate);
        if (s.kind == codec::mpeg_audio)
            j.key("layer").number(a.layer).key("bitrate_index").number(a.bitrate_index).key("mode").number(a.mode);
        if (s.kind == codec::ac3)
            j.key("frmsizecod").number(a.ac3_frame_size_code).key("fscod").number(a.ac3_sample_rate_code);
        if (s.kind == codec::lpcm)
            j.key("bits_per_sample").number(a.bits_per_sample).key("pointers_on_grid").number(s.pointers_on_grid)
                .key("pointers_off_grid").number(s.pointers_off_grid);
        if (s.kind == codec::dts) j.key("frame_bytes").number(a.dts_frame_bytes).key("rate_code").number(a.dts_rate_code);
    }
    j.key("packets").number(s.packets).key("bytes").number(s.payload_bytes).key("units").number(s.units);
    j.key("buffer_bound").number(s.buffer_bound).key("rate_bit_s").decimal(s.rate_bit_s, 0).close_object();
}

// Late units after the first second refuse the file; earlier ones, and
// overflows, are warnings.
void judge_delivery(probe_report &report) {
    // Works on the replay by the file's own SCRs alone, so report.delivery must be filled and its
    // bounds settled before the call. The replays at the disc's pace lead to no finding.
    const probe_result &r = report.stream;
    // A stream whose units never get a time (no stamp at all) is not replayed.
    for (std::size_t i = 0; i < r.streams.size(); ++i)
        if ((is_video(r.streams[i]) || is_audio(r.streams[i])) && r.streams[i].units > 0 &&
            (i >= report.delivery.size() || report.delivery[i].units == 0))
            warn(report, "stream " + stream_name(r.streams[i]) + " (" + codec_of(r.streams[i]) +
                                      ") has no time stamp to time its units by: its delivery is not judged");
    for (std::size_t i = 0; i < report.delivery.size() && i < r.streams.size(); ++i) {
        const stream_delivery &d = report.delivery[i];
        const std::string name = "stream " + stream_name(r.streams[i]) + " (" +
                                 program_stream::codec_name(r.streams[i].kind, r.streams[i].audio.layer) + ")";
        if (!d.judged) continue;
        // A stream gets either this finding or the start-up warning below, not both. With 5 late
        // units of which 2 come after the first second, the finding counts 2 and the other 3 are
        // not mentioned in it.
        if (d.late_after_startup > 0) {
            findings::finding f;
            f.code = findings::tag::D001;
            f.count = d.late_after_startup;
            f.time_s = d.first_late_after_startup_seconds;
            f.stream_id = r.streams[i].id;
            // Outside private stream 1 the substream is set to -1, which plot_of reads as matching
            // on the id alone when it looks for the series of late units to draw.
            f.substream = r.streams[i].id == formats::private_stream_1 ? r.streams[i].substream : -1;
            f.found = std::to_string(d.late_after_startup) + " late";
            f.limit = "none late after the first second";
            f.text = "D001:Delivery of " + name + " has " + std::to_string(d.late_after_startup) + " access unit" +
                     (d.late_after_startup == 1 ? "" : "s") +
                     " arriving after their decode time past the first second, the first decoded at " +
                     fixed(d.first_late_after_startup_seconds, 3) + " s: the decoder's buffer underflows";
            report.found.push_back(std::move(f));
        }
        else if (d.late_units > 0)
            warn(report, name + ": " + std::to_string(d.late_units) + " access unit" +
                                      (d.late_units == 1 ? "" : "s") +
                                      " arriving after their decode time, all within the first second of start-up");
        // Tested apart from lateness, because one stream can both starve and overflow its buffer
        // in the course of a file.
        if (d.overflows > 0)
            warn(report, name + ": its buffer of " + std::to_string(d.buffer_bound) +
                                      " bytes overflows while " + std::to_string(d.overflows) + " packet" +
                                      (d.overflows == 1 ? "" : "s") + " arrive (at most " +
                                      std::to_string(d.max_fullness) + " bytes), the first at " +
                                      fixed(d.first_overflow_seconds, 3) + " s");
    }
}

std::string delivery_line(const stream_info &s, const stream_delivery &d) {
    std::string text = "stream " + stream_name(s) + ": " + std::to_string(d.units) + " units, " +
                       std::to_string(d.late_units) + " late";
    // The time and the worst delay are written only when something was late, as they have no
    // meaning with a count of 0.
    if (d.late_units > 0)
        text += " (the first at " + fixed(d.first_late_seconds, 3) + " s, at worst " + fixed(d.worst_late_ms, 1) +
                " ms)";
    text += ", " + std::to_string(d.overflows) + " overflows";
    if (d.overflows > 0) text += " (the first at " + fixed(d.first_overflow_seconds, 3) + " s)";
    return text + ", buffer " + std::to_string(d.max_fullness) + " of " + std::to_string(d.buffer_bound) + " bytes\n";
}

void delivery_json(json_writer &j, const probe_result &r, const std::vector<stream_delivery> &streams) {
    j.open_array();
    for (std::size_t i = 0; i < streams.size() && i < r.streams.size(); ++i) {
        const stream_delivery &d = streams[i];
        // Streams that were not judged are left out, so a position in this array is not a stream's
        // index. The id and substream say which stream an entry belongs to.
        if (!d.judged) continue;
        j.open_object().key("id").number(r.streams[i].id).key("substream");
        if (r.streams[i].id == formats::private_stream_1) j.number(r.streams[i].substream);
        else j.null();
        j.key("units").number(d.units).key("late_units").number(d.late_units);
        j.key("late_after_startup").number(d.late_after_startup).key("first_late_s");
        // Null and not 0 when nothing was late, since 0 is a possible time for a first late unit.
        // The first overflow below follows the same rule.
        if (d.late_units > 0) j.decimal(d.first_late_seconds, 6);
        else j.null();
        j.key("worst_late_ms").decimal(d.worst_late_ms, 3).key("overflows").number(d.overflows).key("first_overflow_s");
        if (d.overflows > 0) j.decimal(d.first_overflow_seconds, 6);
        else j.null();
        j.key("max_fullness").number(d.max_fullness).key("buffer_bound").number(d.buffer_bound).close_object();
    }
    j.close_array();
}

}  // namespace

std::vector<std::string> lines_of(const probe_report &report, findings::severity level) {
    std::vector<std::string> out;
    // The findings keep the order in which the probe added them, so the lines follow the stages of
    // probe_stream.
    for (const findings::finding &f : report.found)
        if (f.level == level) out.push_back(f.text);
    return out;
}

namespace {

// Without --as the file is judged as today; a file that looks like a
// disc but is none is said.
void judge_file(const std::unique_ptr<file_judge::judge> &judge, probe_report &report) {
    // A judge exists only when a format was named or the disc fixed one. Without it the finished
    // stream is compared with the disc layouts it nearly matches. Either way this must follow the
    // walk, when all figures are complete.
    for (findings::finding &f : judge ? judge->findings() : file_judge::near_misses(report.stream))
        report.found.push_back(std::move(f));
}

// Reads `source` and sets the job from what it holds; `cell_starts` are a
// disc title's cell boundaries in its stream's bytes.
// A DVD title's navigation, read beside the walk: a title of a VIDEO_TS
// whose cells are known, not an angle block's interleaved VOBUs.
std::unique_ptr<navigation::checker> navigation_of(const disc_input::disc *d, const disc_input::unit *u) {
    // cell_starts leaves out the first cell, which begins at byte 0, so three cells need two
    // starts. Any other count means the boundaries are not known well enough to place the cells,
    // and the title goes without a navigation check.
    if (d == nullptr || u == nullptr || d->format != formats::disc_format::dvd || u->menu || u->angle_block ||
        u->cells.size() != u->cell_starts.size() + 1)
        return nullptr;
    std::vector<navigation::cell> cells;
    double played = 0;
    for (std::size_t i = 0; i < u->cells.size(); ++i) {
        const disc_input::sector_range &c = u->cells[i];
        // The last value is the playing time before this cell: after cells of 10 s and 5 s the
        // third is given 15. A cell whose time is unknown has negative frames and adds nothing.
        cells.push_back({i == 0 ? 0 : u->cell_starts[i - 1], c.first, c.last, c.vob_id, c.cell_id, played});
        played += c.time.frames < 0 ? 0 : c.time.seconds();
    }
    return std::make_unique<navigation::checker>(std::move(cells), navigation::seek_tables{u->vobu_map, u->time_unit, u->time_map});
}

bool probe_stream(program_stream::byte_source &source, const std::optional<formats::disc_format> &as, bool plot,
                  probe_report &report, program_stream::read_error &fault,
                  const std::vector<std::uint64_t> &cell_starts = {}, navigation::checker *nav = nullptr) {
    report.as = as;
    mpeg_all_settings &record = report.job;
    using program_stream::delivery_replay;
    using pacing = delivery_replay::pacing;
    const formats::format_limits &vcd = formats::vcd, &svcd = formats::svcd;
    // All five replays are constructed, but only those put in the list below hear the walk. by_scr
    // follows the file's own clock, the two paces send sectors at the disc's fixed rate, and the
    // capped pair uses that rate as an upper limit.
    delivery_replay by_scr, vcd_pace(vcd.pace_sectors_s, vcd.sector_bytes),
        svcd_pace(svcd.pace_sectors_s, svcd.sector_bytes);
    delivery_replay vcd_cap(vcd.pace_sectors_s, vcd.sector_bytes, pacing::capped),
        svcd_cap(svcd.pace_sectors_s, svcd.sector_bytes, pacing::capped);
    // The format is known after the walk, or before it with --as: then only
    // its own pace is replayed, fixed and capped.
    std::vector<program_stream::walk_listener *> replays_of{&by_scr};
    if (!as || *as == formats::disc_format::vcd) replays_of.insert(replays_of.end(), {&vcd_pace, &vcd_cap});
    if (!as || *as == formats::disc_format::svcd) replays_of.insert(replays_of.end(), {&svcd_pace, &svcd_cap});
    if (nav != nullptr) replays_of.push_back(nav);
    // The pictures' series hear the walk and the SCR replay's buffers.
    std::optional<plot::collector> series;
    if (plot) {
        // The collector is handed the report's stream and the SCR replay, and that replay is told
        // to report back to it. All of them must therefore live until the series is taken at the
        // end of this function.
        series.emplace(report.stream, by_scr);
        replays_of.push_back(&*series);
        by_scr.watch(&*series);
    }
    // Every event of every packet passes here: the judge first, where
    // there is one, which passes each on; then the replays' fanout.
    program_stream::walk_fanout replays(std::move(replays_of));
    program_stream::walk_listener *walk = &replays;
    std::unique_ptr<file_judge::judge> judge;
    if (as) {
        judge = std::make_unique<file_judge::judge>(*as, report.stream, walk);
        walk = judge.get();
    }
    // The single pass over the source, which may be a pipe and could not be read again. Everything
    // after it works from the gathered results. On failure the record has not been filled, and the
    // caller builds its message from fault.
    if (!program_stream::read_program_stream(source, report.stream, fault, walk, cell_starts)) return false;
    const probe_result &r = report.stream;
    for (const std::string &oddity : r.oddities) warn(report, oddity);
    // As a title of several files has it: no fault, but worth knowing.
    if (r.cell_restarts > 0)
        inform(report, "the SCR starts again at a cell boundary (byte offset " + std::to_string(r.first_cell_restart) +
                           (r.cell_restarts > 1 ? " and " + std::to_string(r.cell_restarts - 1) + " more" : std::string()) +
                           "), as it may between cells: each part is replayed afresh");
    const stream_info *video = r.first_video();
    // Every field starts from zero, and so do the padding bytes. set_video and set_audio count on
    // this, as they return early and leave fields untouched when a stream is missing or cannot be
    // carried.
    std::memset(&record, 0, sizeof record);
    // A format that was named or fixed by the disc wins over what the layout suggests. The record
    // and the buffer bounds then follow that format even where the stream looks like another.
    const std::int32_t format = as ? formats::code_of(*as) : format_of(r, video);
    report.format = format;
    record.video.video_type = format;
    // One code serves as both video type and multiplex type, so the two sets of constants must
    // agree in number for each format.
    record.mux.mux_type = format;
    set_video(r, video, record, report);
    set_audio(r.first_audio(), record, report);
    record.mux.user_mux_rate = static_cast<std::int32_t>(r.first_mux_rate);
    record.mux.pack_size = static_cast<std::uint32_t>(r.pack_size);
    record.mux.packets_per_pack = static_cast<std::uint32_t>(r.packets_per_pack);
    // True only if at least one sequence header was seen and each of them starts a packet's
    // payload. A single stray header, or a stream with none, leaves it false.
    record.mux.align_sequence_headers = r.sequence_headers > 0 && r.sequence_headers_aligned == r.sequence_headers;
    // Parts that all start at cells are named as such already.
    add_stream_oddities(r, report, r.cell_restarts > 0 && r.cell_restarts + 1 == r.part_count);
    add_uncounted_rate(r, record, report);
    const int pace = formats::limits_of(format).pace_sectors_s;
    // A format with no pace of its own gets the SVCD pair here. That does no harm to the results,
    // because they are copied only where pace is not 0.
    delivery_replay &disc = format == VETRO_VIDEO_VCD ? vcd_pace : svcd_pace;
    delivery_replay &cap = format == VETRO_VIDEO_VCD ? vcd_cap : svcd_cap;
    bound_streams(format, report, {&by_scr, &disc, &cap});
    // Copied after bound_streams, so that streams judged against the format's own bound carry
    // their overflows into the report. Taken earlier, the copy would lack them.
    report.delivery = by_scr.streams();
    // A fixed pace is counted in sectors, so it says nothing of a file whose packs do not each
    // fill one. disc_pace then stays 0, and both writers take that as no disc delivery.
    if (pace != 0 && !disc.in_sectors())
        warn(report, "not every pack fills its own 2324-byte sector: no replay at the disc's pace");
    if (pace != 0 && disc.in_sectors()) {
        report.disc_pace = pace;
        report.disc_delivery = disc.streams();
        report.capped_delivery = cap.streams();
        report.disc_drift_seconds = disc.drift_seconds();
    }
    // Comes after the record's own warnings and before the format judge's findings. The reader
    // sees this order, since findings are printed as they were added.
    judge_delivery(report);
    judge_file(judge, report);
    // Without plotting the pointer stays null, and plot_of then starts from an empty document.
    if (series) report.plot = std::make_shared<const plot::document>(series->take());
    return true;
}

// A stream's audio streams and subpicture streams, counted.
struct stream_counts {
    long long audio = 0, subpictures = 0;
};

stream_counts count_streams(const probe_result &r) {
    // Each stream is counted whether or not a header was read, because what matters to the callers
    // is that the stream is present.
    stream_counts n;
    for (const stream_info &s : r.streams) {
        n.audio += is_audio(s) ? 1 : 0;
        n.subpictures += s.kind == codec::subpicture ? 1 : 0;
    }
    return n;
}

// A menu carries one audio stream and one subpicture stream at most: its
// information file has room to describe no more.
void judge_menu_streams(probe_report &report) {
    const formats::format_limits &l = formats::dvd;
    const auto [audio, subpictures] = count_streams(report.stream);
    // Fewer streams pass: a menu without sound or without subpictures is in order.
    if (audio <= l.max_menu_audio_streams && subpictures <= l.max_menu_subpicture_streams) return;
    report.found.push_back(findings::tagged(
        findings::tag::V009, findings::severity::failure,
        "A menu with more streams than a menu has: " + std::to_string(audio) + " audio and " +
            std::to_string(subpictures) + " subpicture streams, where the DVD Book gives a menu one of each",
        std::to_string(audio) + " audio, " + std::to_string(subpictures) + " subpicture",
        std::to_string(l.max_menu_audio_streams) + " audio, " + std::to_string(l.max_menu_subpicture_streams) +
            " subpicture"));
}

// What the title set's information file says of a title's streams against
// what its stream holds: a player sets up its decoder and its menus of
// audio and subtitles by the file.
void check_claims(const disc_input::unit &u, probe_report &report) {
    const disc_input::unit::claims &c = u.claimed;
    // Without a readable claim there is nothing to hold the title to, and silence is not taken as
    // a claim of zero streams.
    if (!c.known) return;
    const probe_result &r = report.stream;
    std::vector<std::string> video_differs;
    if (const stream_info *v = r.first_video(); v != nullptr && v->header_seen) {
        const auto &h = v->video;
        const int version = v->kind == codec::mpeg2_video ? 2 : 1;
        // The line system is inferred from the frame rate: exactly 25/1 means 625 lines, and any
        // other rate, such as 30000/1001, means 525.
        const int lines = h.frame_rate_num == 25 && h.frame_rate_den == 1 ? 625 : 525;
        if (version != c.mpeg_version)
            video_differs.push_back("MPEG-" + std::to_string(c.mpeg_version) + " where the stream is MPEG-" +
                                    std::to_string(version));
        if (lines != c.line_system)
            video_differs.push_back(std::to_string(c.line_system) + " lines where the stream's frame rate is of " +
                                    std::to_string(lines));
        // Code 2 is 4:3 and code 3 is 16:9; other codes match neither claim and are not compared.
        // With code 2 and an IFO that says wide, the first test is true and the difference is
        // reported.
        if ((h.aspect_code == 3) != c.wide && (h.aspect_code == 2 || h.aspect_code == 3))
            video_differs.push_back(std::string(c.wide ? "16:9" : "4:3") + " where the stream's sequence header says " +
                                    (h.aspect_code == 3 ? "16:9" : "4:3"));
        // The picture size code is not held to the stream: dvdauthor writes
        // 352x576 for 352x288 and 720x480 for 352x480, and players size the
        // picture by its sequence header.
    }
    // All differences go into one finding, so a title wrong in three ways still counts as one
    // failure. Its short found value is the first difference alone, while the text lists them all.
    if (!video_differs.empty()) {
        std::string all;
        for (const std::string &d : video_differs) all += (all.empty() ? "" : "; ") + d;
        report.found.push_back(findings::tagged(
            findings::tag::V020, findings::severity::failure,
            "The IFO describes the video otherwise than the stream holds it: " + all +
                " (a player sets up its decoder by the IFO)",
            video_differs.front(), "the video attributes of the title set's IFO are its stream's"));
    }
    const auto [audio, subpictures] = count_streams(r);
    // Shared by audio and subpictures. Two declared and one present is a failure, one declared and
    // two present is a warning, and equal counts say nothing.
    const auto count = [&report](const char *what, long long declared, long long present) {
        if (declared == present) return;
        // A stream the IFO promises and the title lacks is chosen and not
        // there; one it does not list cannot be chosen.
        report.found.push_back(findings::tagged(
            findings::tag::V021, declared > present ? findings::severity::failure : findings::severity::warning,
            "The IFO declares " + std::to_string(declared) + " " + what + " stream" + (declared == 1 ? "" : "s") +
                ", the title holds " + std::to_string(present) +
                (declared > present ? ": a player offers one that is not there"
                                    : ": a player offers only those the IFO declares"),
            std::to_string(present) + " in the stream", std::to_string(declared) + " in the IFO"));
    };
    count("audio", c.audio_streams, audio);
    count("subpicture", c.subpicture_streams, subpictures);
}

// The IFO's playback time against the frames the title's pictures show,
// their repeated fields counted.
void check_ifo_time(const disc_input::unit &u, probe_report &report) {
    const stream_info *video = report.stream.first_video();
    // Negative frames mean the IFO gave no usable time, and without a frame rate the pictures
    // cannot be turned into seconds. In either case there is nothing to compare.
    if (u.ifo_time.frames < 0 || video == nullptr || video->video.frame_rate_num <= 0) return;
    const double period = static_cast<double>(video->video.frame_rate_den) / static_cast<double>(video->video.frame_rate_num);
    // Two fields make a frame, and repeated fields are in the count: 24 film pictures shown over
    // 60 fields give 30 frames. An odd last field is dropped.
    const long long shown = video->fields / 2;
    const double seen = static_cast<double>(shown) * period;
    // One frame of difference is allowed, with a millisecond for rounding. At 25 frames/s that is
    // 0.041 s: against an IFO time of 10 s, 251 frames (10.04 s) pass and 252 (10.08 s) are
    // reported.
    if (std::fabs(seen - u.ifo_time.seconds()) > period + 0.001)
        warn(report, "the IFO gives a playback time of " + std::to_string(u.ifo_time.frames) +
             " frames at " + (u.ifo_time.rate == 25 ? "25" : "29.97") + " frames/s, " +
             fixed(u.ifo_time.seconds(), 3) + " s; the VOBs show " + std::to_string(shown) +
             " frames (" + std::to_string(video->units) + " pictures), " + fixed(seen, 3) + " s");
}

bool probe_unit(const probe_setup &setup, const std::shared_ptr<const disc_input::disc> &d, std::size_t index,
                probe_report &report, std::string &error) {
    const disc_input::unit &u = d->units[index];
    // The report shares ownership of the disc, so that the unit it names by index stays valid
    // after the caller lets go. The index is used unchecked and must be below the number of units.
    report.disc = d;
    report.unit = index;
    report.path = d->path + ": " + u.name;
    std::unique_ptr<program_stream::byte_source> source = disc_input::open_unit(*setup.files, *d, u, error, setup.progress);
    if (!source) return false;
    program_stream::read_error fault;
    // Kept in this function while the walk only borrows it, because its findings are collected
    // after the walk. It is null for menus and for titles whose cells are not known, and the walk
    // then goes without it.
    const std::unique_ptr<navigation::checker> nav = navigation_of(d.get(), &u);
    if (!probe_stream(*source, setup.as, setup.plot, report, fault, u.cell_starts, nav.get())) {
        // Scrambled packs get their own wording, so that the user does not take the stream for a
        // damaged one.
        error = fault.why == program_stream::read_error::kind::scrambled
                    ? "its packs are scrambled (" + fault.message + ")"
                    : fault.message;
        return false;
    }
    // A menu may hold stills, whose pictures wait longer than any buffer
    // replay allows: its delivery is said, not judged.
    if (u.menu) {
        // Moves the D001 findings to the end and keeps the order within both groups, so that only
        // the tail needs changing. Nothing may be added to the list until the loop below is done,
        // since growing the vector would invalidate the iterator.
        const auto stills = std::stable_partition(report.found.begin(), report.found.end(), [](const findings::finding &f) {
            return f.code != findings::tag::D001;
        });
        for (auto f = stills; f != report.found.end(); ++f) {
            f->level = findings::severity::warning;
            f->text = "in a menu, stills allowed: " + f->text;
        }
        judge_menu_streams(report);
    }
    if (nav != nullptr)
        for (findings::finding &f : nav->found()) report.found.push_back(std::move(f));
    check_ifo_time(u, report);
    // The title set's claims describe titles, so a menu is held to the fixed limits of
    // judge_menu_streams instead.
    if (!u.menu) check_claims(u, report);
    return true;
}

// A file's bytes, counted for the progress line as they come.
class counted_source final : public program_stream::byte_source {
public:
    // The source and the hook are held by reference and must outlive this object. probe_file
    // declares the file first for that reason, and the hook belongs to the setup.
    counted_source(program_stream::byte_source &inner, std::uint64_t total, const progress_hook &hook)
        : inner_(inner), total_(total), hook_(hook) {}
    // Bytes are counted in both ways of reading, once each: here for a plain read, and in end_read
    // for one begun earlier, since begin_read cannot yet know how many will arrive.
    long long read(std::uint8_t *buffer, std::size_t size) override { return count(inner_.read(buffer, size)); }
    // This and block_size pass on the inner source's answers, so that the walk reads through the
    // wrapper just as it would read the file itself.
    bool reads_ahead() const override { return inner_.reads_ahead(); }
    void begin_read(std::uint8_t *buffer, std::size_t size) override { inner_.begin_read(buffer, size); }
    long long end_read() override { return count(inner_.end_read()); }
    std::size_t block_size() const override { return inner_.block_size(); }

private:
    long long count(long long got) {
        // A result of zero or less adds nothing and is returned unchanged, so the end of the file
        // and errors still reach the walk. The hook is called even then.
        if (got > 0) done_ += static_cast<std::uint64_t>(got);
        if (hook_) hook_(done_, total_);
        return got;
    }
    program_stream::byte_source &inner_;
    std::uint64_t total_, done_ = 0;
    const progress_hook &hook_;
};

bool probe_file(const std::string &path, const probe_setup &setup, probe_report &report, std::string &error) {
    report.path = path;
    // A terminal holds no stream; reading one would wait for typing.
    if (path == "-" && is_terminal(stdin)) {
        error = "--probe -: standard input is a terminal, not a stream: pipe one in (... | vetro-check --probe -) "
                "or name its file";
        return false;
    }
    program_stream::file_source file;
    if (!file.open(path, error)) {
        error = "--probe: " + error;
        return false;
    }
    std::error_code ec;
    // Standard input has no size to ask for, and a failed query is no reason to stop. In both
    // cases the total is 0 and only the progress line is affected.
    const std::uintmax_t size = path == "-" ? 0 : std::filesystem::file_size(path, ec);
    counted_source source(file, ec ? 0 : static_cast<std::uint64_t>(size), setup.progress);
    program_stream::read_error fault;
    // A plain file has no cells and no navigation tables, so the defaults stand for both.
    if (!probe_stream(source, setup.as, setup.plot, report, fault)) {
        error = input_error(path, "", fault.message);
        return false;
    }
    return true;
}

}  // namespace

bool open_input(const std::string &path, const probe_setup &given, opened_input &input, std::string &error) {
    const disc_io::file_ops &files = given.files != nullptr ? *given.files : disc_io::system_files();
    // Cleared first, so that a reused object keeps no disc from an earlier path. A null disc is
    // how probe_opened recognises a plain file.
    input = opened_input{};
    input.path = path;
    input.as = given.as;
    auto d = std::make_shared<disc_input::disc>();
    switch (disc_input::open_disc(files, path, *d, error)) {
        case disc_input::opened::not_a_disc:
            // A path that is no disc is a success here: it will be read as a plain file. Whatever
            // open_disc wrote to error is dropped, so that it cannot be shown as a failure.
            error.clear();
            return true;
        case disc_input::opened::broken:
            error = input_error(path, "", error);
            return false;
        case disc_input::opened::disc:
            break;
    }
    // Later code picks a unit by index, so an empty list is refused here, where the path can still
    // be named.
    if (d->units.empty()) {
        error = input_error(path, "", "a disc without streams to play");
        return false;
    }
    // A disc says its own format: its streams are judged as that, and an
    // --as naming another is the caller's mistake.
    const formats::disc_format own = d->format;
    if (given.as && *given.as != own) {
        error = std::string("--as: '") + path + "' is a " + formats::limits_of(own).name + " disc, not " +
                formats::limits_of(*given.as).name;
        return false;
    }
    // The disc's format takes the place of a missing --as, so each of its units is probed with a
    // judge, while a plain file has one only on request.
    input.as = own;
    input.disc = std::move(d);
    return true;
}

bool probe_opened(const opened_input &input, std::size_t index, const probe_setup &given, probe_report &report,
                  std::string &error) {
    probe_setup setup = given;
    // A null set of file operations means the system's own. It is filled in on the copy, because
    // probe_unit uses the pointer without a test.
    if (setup.files == nullptr) setup.files = &disc_io::system_files();
    // The format settled by open_input is used and not the one in given, which is empty when a
    // disc named its own.
    setup.as = input.as;
    report = probe_report{};
    // The index has no meaning for a plain file and is ignored.
    if (input.disc == nullptr) return probe_file(input.path, setup, report, error);
    if (!probe_unit(setup, input.disc, index, report, error)) {
        // probe_unit gives the bare reason, so the path and the unit's name are added here.
        // probe_file words its errors in full, and wrapping them too would name the path twice.
        error = input_error(input.path, input.disc->units[index].name, error);
        return false;
    }
    return true;
}

std::vector<std::string> disc_warnings(const disc_input::disc &d) {
    // The disc's own warnings come first, then its findings of that level. Failures are left out,
    // so this list alone does not show that a disc is sound.
    std::vector<std::string> out = d.warnings;
    for (const findings::finding &f : d.findings)
        if (f.level == findings::severity::warning) out.push_back(f.text);
    return out;
}

std::string disc_streams_text(const disc_input::disc &d) {
    std::size_t titles = 0;
    for (const disc_input::unit &u : d.units) titles += u.menu ? 0 : 1;
    const std::size_t menus = d.units.size() - titles;
    // Whatever is not a DVD is treated as a CD, which changes the word for its streams, the sector
    // size shown and the discs it is measured against.
    const bool cd = d.format != formats::disc_format::dvd;
    std::string text = "disc: " + d.path + ": " + d.kind + ", " + std::to_string(titles) +
                       (cd ? " track" : " title") + (titles == 1 ? "" : "s");
    if (menus > 0) text += " and " + std::to_string(menus) + " menu" + (menus == 1 ? "" : "s");
    text += ", " + std::to_string(d.sectors) + " sectors of " +
            std::to_string(cd ? formats::cd_raw_sector_bytes : formats::dvd.sector_bytes) + " bytes";
    // What is left on the discs --disc names of its kind.
    static constexpr const char *cds[] = {"cd74", "cd80"}, *dvds[] = {"dvd5", "dvd9"};
    // Signed, so that the remaining space can be worked out on either side of zero without
    // wrapping round.
    const std::int64_t used = static_cast<std::int64_t>(d.sectors);
    // Both arrays must have the same length: only then does the conditional give an array the loop
    // can run over, and not a bare pointer.
    for (const char *name : cd ? cds : dvds) {
        std::string why;
        const auto named = parse_disc(name, why);
        // A name that parse_disc does not know is skipped, and the rest of the line is still
        // written.
        if (!named) continue;
        text += std::string("; ") + name +
                (used <= named->sectors ? " leaves " + std::to_string(named->sectors - used) + " sectors"
                                        : " is " + std::to_string(used - named->sectors) + " sectors short");
    }
    text += "\n";
    for (const disc_input::unit &u : d.units) text += "disc: " + u.name + ": " + u.detail + "\n";
    return text;
}

void disc_streams_json(json_writer &j, const disc_input::disc &d) {
    j.open_object().key("path").string(d.path).key("kind").string(d.kind);
    j.key("format").string(formats::limits_of(d.format).word).key("bytes").number(static_cast<long long>(d.bytes));
    j.key("sectors").number(static_cast<long long>(d.sectors)).key("warnings").open_array();
    for (const std::string &warning : disc_warnings(d)) j.string(warning);
    j.close_array().key("streams").open_array();
    for (const disc_input::unit &u : d.units) {
        j.open_object().key("name").string(u.name).key("detail").string(u.detail).key("menu").boolean(u.menu);
        j.key("ifo_seconds");
        // Negative frames stand for a time the disc did not give. Null keeps that apart from a
        // time of 0.
        if (u.ifo_time.frames < 0) j.null();
        else j.decimal(u.ifo_time.seconds(), 3);
        j.key("bytes").number(static_cast<long long>(u.bytes)).close_object();
    }
    j.close_array().close_object();
}

std::string probe_text(const probe_report &report) {
    const probe_result &r = report.stream;
    std::string text = "probe: " + report.path + (r.cdxa ? " (CDXA sectors)" : "") + ": " +
                       (r.mpeg2_packs ? "MPEG-2" : "MPEG-1") + " packs, " + std::to_string(r.packs) + " of " +
                       std::to_string(r.pack_size) + " bytes, " + std::to_string(r.packets_per_pack) +
                       " packet" + (r.packets_per_pack == 1 ? "" : "s") + " each" +
                       (r.navigation_packs ? ", navigation packs" : "") + "\n";
    text += "probe: mux rate " + std::to_string(r.first_mux_rate) + " units (" + std::to_string(r.first_mux_rate * 400) +
            " bit/s) declared, " + fixed(r.measured_mux_rate_bit_s(), 0) + " bit/s measured over " +
            fixed(r.duration_seconds(), 3) + " s\n";
    if (r.part_count > 1)
        text += "probe: " + std::to_string(r.part_count) + " parts: " + parts_text(r, program_stream::max_parts_listed) +
                "\n";
    if (r.system.seen)
        text += "probe: system header: rate bound " + std::to_string(r.system.rate_bound) + " units, " +
                std::to_string(r.system.audio_bound) + " audio and " + std::to_string(r.system.video_bound) +
                " video streams at most\n";
    text += "probe: sequence headers: " + std::to_string(r.sequence_headers_aligned) + " of " +
            std::to_string(r.sequence_headers) + " start a packet's payload\n";
    for (const stream_info &s : r.streams) {
        text += "probe: stream " + stream_name(s) + ": " + program_stream::codec_name(s.kind, s.audio.layer);
        if (s.header_seen && is_video(s)) text += ", " + video_text(s);
        if (s.header_seen && is_audio(s)) text += ", " + audio_text(s);
        text += ", " + std::to_string(s.packets) + " packets, " + fixed(s.rate_bit_s, 0) + " bit/s measured\n";
    }
    // Deliveries and streams are paired by index, and the shorter list ends the loop.
    for (std::size_t i = 0; i < report.delivery.size() && i < r.streams.size(); ++i)
        if (report.delivery[i].judged) text += "delivery: " + delivery_line(r.streams[i], report.delivery[i]);
    // This list and the capped one below stay empty unless the disc's pace was replayed, so
    // neither loop then prints a line.
    for (std::size_t i = 0; i < report.disc_delivery.size() && i < r.streams.size(); ++i)
        if (report.disc_delivery[i].judged)
            text += "delivery at the disc's " + std::to_string(report.disc_pace) + " sectors a second (information): " +
                    delivery_line(r.streams[i], report.disc_delivery[i]);
    for (std::size_t i = 0; i < report.capped_delivery.size() && i < r.streams.size(); ++i)
        if (report.capped_delivery[i].judged)
            text += "delivery capped by the disc's " + std::to_string(report.disc_pace) +
                    " sectors a second (information): " + delivery_line(r.streams[i], report.capped_delivery[i]);
    if (report.disc_pace != 0)
        text += "delivery: at the end the disc's fixed pace runs " + fixed(std::fabs(report.disc_drift_seconds), 3) +
                " s " + (report.disc_drift_seconds < 0 ? "behind" : "ahead of") + " the file's SCRs" +
                (report.disc_drift_seconds < 0 ? " (information)\n" : " (information)\n");
    return text;
}

// Indexed by the numeric value of the part's cause, so the order here must follow the order of
// that enumeration. A cause added there needs a name at the same place.
constexpr const char *cause_names[] = {"start", "scr_back", "scr_jump", "after_end_code"};

void probe_json(json_writer &j, const probe_report &report) {
    const probe_result &r = report.stream;
    j.open_object().key("file").string(report.path).key("cdxa").boolean(r.cdxa).key("mpeg2_packs").boolean(r.mpeg2_packs);
    j.key("streams").open_array();
    for (const stream_info &s : r.streams) json_stream(j, s);
    j.close_array().key("system_header");
    if (r.system.seen)
        j.open_object().key("rate_bound").number(r.system.rate_bound).key("audio_bound").number(r.system.audio_bound)
            .key("video_bound").number(r.system.video_bound).close_object();
    else
        j.null();
    j.key("declared_mux_rate").number(r.first_mux_rate).key("declared_mux_rate_bit_s").number(r.first_mux_rate * 400);
    j.key("measured_mux_rate_bit_s").decimal(r.measured_mux_rate_bit_s(), 0);
    j.key("duration_s").decimal(r.duration_seconds(), 6).key("packs").number(r.packs);
    j.key("pack_size").number(r.pack_size).key("packets_per_pack").number(r.packets_per_pack);
    j.key("zero_sectors").number(r.zero_sectors).key("navigation_packs").boolean(r.navigation_packs);
    j.key("sequence_headers").number(r.sequence_headers).key("sequence_headers_aligned").number(r.sequence_headers_aligned);
    j.key("scr_backwards").number(r.scr_backwards).key("skipped_start_bytes").number(r.skipped_start);
    j.key("part_count").number(r.part_count).key("parts").open_array();
    // Two times are given for each part: start_s is the time played before it, summed as in
    // parts_text, and first_scr_s is what its own clock showed. In a file joined from several the
    // second may go back while the first only grows.
    double start = 0;
    for (const program_stream::part &p : r.parts) {
        j.open_object().key("offset").number(p.offset).key("cause").string(cause_names[p.why]);
        j.key("start_s").decimal(start, 6).key("first_scr_s").decimal(static_cast<double>(p.first_scr) / static_cast<double>(formats::clock_hz), 6);
        j.key("duration_s").decimal(p.seconds(), 6).key("packs").number(p.packs).close_object();
        start += p.seconds();
    }
    j.close_array().key("cut").boolean(r.cut).key("as");
    // Null means no format was named or fixed by a disc, so the record's format was read off the
    // layout.
    if (report.as) j.string(formats::limits_of(*report.as).name);
    else j.null();
    delivery_json(j.key("delivery"), r, report.delivery);
    j.key("disc_delivery");
    // The key has been written already, so it needs a value even here. Null fills it, and the
    // outer object is closed before the early return.
    if (report.disc_pace == 0) {
        j.null().close_object();
        return;
    }
    j.open_object().key("sectors_per_second").number(report.disc_pace);
    delivery_json(j.key("streams"), r, report.disc_delivery);
    delivery_json(j.key("capped"), r, report.capped_delivery);
    // The first close ends disc_delivery and the second the whole report, matching the early
    // return above.
    j.key("drift_s").decimal(report.disc_drift_seconds, 6).close_object().close_object();
}

}  // namespace vetro_check
