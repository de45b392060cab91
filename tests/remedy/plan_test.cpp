// The remedies of the judge's findings on streams described in memory: the
// commands for each finding and for the whole file, the work each needs,
// and what is said where no command mends. The same expectations hold the
// Windows build's commands to the native ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remedy.h"

namespace {

// A finding of the judge's, or "disc", as the tool hands it on.
remedy::fault fault(const std::string &tag, int stream_id, int substream) {
    remedy::fault f;
    // "disc" is caught first because it is the tool's word and not one of the judge's tags. An
    // unknown name becomes a note instead of failing, so a mistyped tag shows only as a wrong
    // plan.
    f.code = tag == "disc" ? findings::tag::larger_than_disc : findings::tag_named(tag).value_or(findings::tag::note);
    f.stream_id = stream_id;
    f.substream = substream;
    return f;
}

using program_stream::codec;
using program_stream::probe_result;
using program_stream::stream_info;
using formats::disc_format;
using remedy::work;

// An MPEG-2 stream whose header was read. The rows use aspect 1 for square pixels, 2 for 4:3, 3
// for 16:9 and 4 for 2.21:1.
stream_info video(int width, int height, long long rate_num, long long rate_den, int aspect) {
    stream_info s;
    s.id = 0xE0;
    s.kind = codec::mpeg2_video;
    s.header_seen = true;
    s.video.width = width;
    s.video.height = height;
    s.video.frame_rate_num = rate_num;
    s.video.frame_rate_den = rate_den;
    s.video.aspect_code = aspect;
    // In units of 400 bit/s: 22500 units are 9000000 bit/s, the -maxrate:v of the rows that
    // re-encode with no lower ceiling.
    s.video.bit_rate_units = 22500;
    s.video.mpeg2 = true;
    // The measured rate, deliberately not round: the commands ask for -b:v 5500000, so a plan that
    // passed this figure on as it is would not match.
    s.rate_bit_s = 5432100;
    // One second on the 90 kHz clock. The audio builders use the same start, so sound and picture
    // begin together unless a row moves one of them.
    s.first_pts = 90000;
    return s;
}

// AC-3 travels in private stream 0xBD, so the substream tells one sound from another and is what
// -map names: 0x80 gives 0:i:0x80, while the video's 0xE0 becomes 0x1E0.
stream_info ac3(int substream, int sample_rate, long long bit_rate) {
    stream_info s;
    s.id = 0xBD;
    s.substream = static_cast<std::uint8_t>(substream);
    s.kind = codec::ac3;
    s.header_seen = true;
    s.audio.sample_rate = sample_rate;
    s.audio.bit_rate = bit_rate;
    s.audio.channels = 2;
    s.first_pts = 90000;
    return s;
}

// MPEG audio has a stream id of its own and no substream, so it is mapped by the id: 0xC0 becomes
// 0:i:0x1C0.
stream_info mpeg_audio(int id, int sample_rate, long long bit_rate) {
    stream_info s;
    s.id = static_cast<std::uint8_t>(id);
    s.kind = codec::mpeg_audio;
    s.header_seen = true;
    s.audio.layer = 2;
    s.audio.sample_rate = sample_rate;
    s.audio.bit_rate = bit_rate;
    s.audio.channels = 2;
    s.first_pts = 90000;
    return s;
}

// The order of `streams` matters, since the commands number their outputs by it: -c:0 is the first
// stream, -c:1 the second.
probe_result file_of(std::vector<stream_info> streams, long long pack_size = 2048) {
    probe_result r;
    r.streams = std::move(streams);
    r.pack_size = pack_size;
    // 25200 units of 400 bit/s are 10080000 bit/s, the -muxrate of the DVD commands. Tests that
    // need another rate overwrite this.
    r.first_mux_rate = 25200;
    return r;
}

// The answer's `per_fault` follows the order of `faults`, which the tests rely on when they index
// it.
remedy::answer ask(const probe_result &r, disc_format format, std::vector<remedy::fault> faults,
                   const std::string &output = "out.mpg", remedy::figures job = {}) {
    remedy::request req;
    // Only a pointer is kept, so `r` has to live until remedies() returns.
    req.stream = &r;
    req.format = format;
    // The space makes each expected command prove its quoting: the name must come out as 'file:in
    // put.vob'.
    req.input = "in put.vob";
    req.output = output;
    req.job = job;
    req.faults = std::move(faults);
    return remedy::remedies(req);
}

std::vector<std::string> lines(const remedy::plan &p) {
    std::vector<std::string> out;
    // value() throws where a step has no POSIX line, so such a step fails the test instead of
    // dropping out of the list.
    for (const remedy::pipeline &step : p.steps) out.push_back(remedy::posix_line(step).value());
    return out;
}

// The start of nearly every ffmpeg command expected here. With -n ffmpeg refuses to overwrite a
// file that exists.
const std::string in = "ffmpeg -n -i 'file:in put.vob' ";
// Begins with a space, since it is appended straight after the last codec option, and names
// ask()'s default output. A test with another output has to spell its ending out.
const std::string dvd_mux = " -f dvd -muxrate 10080000 -packetsize 2048 file:out.mpg";

struct plan_case {
    const char *name;
    disc_format format;
    std::vector<stream_info> streams;
    std::vector<remedy::fault> faults;
    // The level of the plan for the whole file, which also caps the plan of each single finding.
    work level;
    std::vector<std::string> commands;  // the whole file's, as a POSIX shell takes them
};

// The list is built on the first call and kept, so the reference stays good for the whole run.
// Rows that need a stream the builders cannot make change one in a lambda called on the spot.
const std::vector<plan_case> &cases() {
    const stream_info pal = video(720, 576, 25, 1, 2);
    static const std::vector<plan_case> all = {
        {"no navigation packs: a copy into the DVD multiplex", disc_format::dvd, {pal, ac3(0x80, 48000, 448000)},
         {fault("F004", 0xE0, -1)}, work::copy,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 copy" + dvd_mux}},
        {"square pixels: the flag rewritten", disc_format::dvd, {video(720, 576, 25, 1, 1), ac3(0x80, 48000, 448000)},
         {fault("F013", 0xE0, -1)}, work::metadata,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -bsf:0 mpeg2_metadata=display_aspect_ratio=4/3 -c:1 copy" +
          dvd_mux}},
        {"16:9 at 352 wide: re-encoded at the nearest width that takes it", disc_format::dvd,
         {video(352, 576, 25, 1, 3), ac3(0x80, 48000, 448000)}, {fault("F013", 0xE0, -1)}, work::reencode_stream,
         {in + "-target pal-dvd -s:v 704x576 -aspect:v 16:9 -b:v 5500000 -maxrate:v 9000000 -map 0:i:0x1E0 "
               "-map 0:i:0x80 -c:1 copy" + dvd_mux}},
        {"16:9 at 704 wide, which DVD takes: the flag rewritten, no picture encoded", disc_format::dvd,
         {video(704, 576, 25, 1, 3), ac3(0x80, 48000, 448000)}, {fault("F013", 0xE0, -1)}, work::metadata,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -bsf:0 mpeg2_metadata=display_aspect_ratio=16/9 -c:1 copy" +
          dvd_mux}},
        {"a long GOP: the video re-encoded, the sound copied", disc_format::dvd, {pal, ac3(0x80, 48000, 448000)},
         {fault("F014", 0xE0, -1), fault("F005", 0xE0, -1)}, work::reencode_stream,
         {in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 5500000 -maxrate:v 9000000 -map 0:i:0x1E0 "
               "-map 0:i:0x80 -c:1 copy" + dvd_mux}},
        {"44.1 kHz AC-3: the sound re-encoded at 48 kHz", disc_format::dvd, {pal, ac3(0x80, 44100, 448000)},
         {fault("F021", 0xBD, 0x80)}, work::reencode_stream,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 ac3 -b:1 448k -filter:1 aresample=48000:async=1" +
          dvd_mux}},
        {"the aspect flag and the sound at once, in one pass", disc_format::dvd,
         {video(720, 576, 25, 1, 1), mpeg_audio(0xC0, 48000, 192000)}, {fault("F013", 0xE0, -1), fault("F020", 0xC0, -1)},
         work::reencode_stream,
         {in + "-map 0:i:0x1E0 -map 0:i:0x1C0 -c:0 copy -bsf:0 mpeg2_metadata=display_aspect_ratio=4/3 -c:1 ac3 "
               "-b:1 192k -filter:1 aresample=48000:async=1" + dvd_mux}},
        {"a new picture settles the aspect too: no filter beside the encoder", disc_format::dvd,
         {video(720, 576, 25, 1, 1), ac3(0x80, 48000, 448000)}, {fault("F013", 0xE0, -1), fault("F014", 0xE0, -1)},
         work::reencode_stream,
         {in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 5500000 -maxrate:v 9000000 -map 0:i:0x1E0 "
               "-map 0:i:0x80 -c:1 copy" + dvd_mux}},
        {"nine audio streams: the ninth left out", disc_format::dvd,
         {pal, ac3(0x80, 48000, 64000), ac3(0x81, 48000, 64000), ac3(0x82, 48000, 64000), ac3(0x83, 48000, 64000),
          ac3(0x84, 48000, 64000), ac3(0x85, 48000, 64000), ac3(0x86, 48000, 64000), ac3(0x87, 48000, 64000),
          mpeg_audio(0xC0, 48000, 64000)},
         {fault("F023", 0xC0, -1)}, work::copy,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -map 0:i:0x81 -map 0:i:0x82 -map 0:i:0x83 -map 0:i:0x84 -map 0:i:0x85 "
               "-map 0:i:0x86 -map 0:i:0x87 -c:0 copy -c:1 copy -c:2 copy -c:3 copy -c:4 copy -c:5 copy -c:6 copy "
               "-c:7 copy -c:8 copy" + dvd_mux}},
        {"four audio streams on SVCD: the two it takes", disc_format::svcd,
         {[] {
              stream_info v = video(480, 576, 25, 1, 2);
              v.video.bit_rate_units = 6000;  // 2.4 Mbit/s
              // With the two sounds kept, 2000000 + 2 * 224000 = 2448000 bit/s, under the 2788800
              // the command declares. All four would make 2896000, over it.
              v.rate_bit_s = 2000000;
              return v;
          }(),
          mpeg_audio(0xC0, 44100, 224000), mpeg_audio(0xC1, 44100, 224000),
          mpeg_audio(0xC2, 44100, 224000), mpeg_audio(0xC3, 44100, 224000)},
         {fault("F023", 0xC2, -1)}, work::copy,
         {in + "-map 0:i:0x1E0 -map 0:i:0x1C0 -map 0:i:0x1C1 -c:0 copy -c:1 copy -c:2 copy -f svcd -muxrate 2788800 "
               "-packetsize 2324 file:out.mpg"}},
        {"a plain MPEG-2 file of 2324-byte packs: its own packs and mux rate, in bit/s", disc_format::mpeg2,
         {pal, ac3(0x80, 48000, 448000)},
         {fault("F040", -1, -1)}, work::copy,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 copy -f vob -muxrate 10080000 -packetsize 2324 "
               "file:out.mpg"}},
        {"sound that starts late: silence before it", disc_format::dvd, {pal, [] {
             stream_info a = ac3(0x80, 48000, 448000);
             // 135000 ticks of 90 kHz are 1.5 s after the picture's start. The command fills them
             // through first_pts=0, which has the resampler begin at time 0 with silence, and that
             // is why the sound cannot be copied.
             a.first_pts = 90000 + 135000;
             return a;
         }()},
         {fault("F033", 0xBD, 0x80)}, work::reencode_stream,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 ac3 -b:1 448k -filter:1 "
               "aresample=48000:async=1:first_pts=0" + dvd_mux}},
        {"MPEG-1 for a VCD in generic packs with 48 kHz sound: every stream", disc_format::vcd,
         {[] {
              stream_info v = video(352, 288, 25, 1, 12);
              // video() builds MPEG-2, so the kind and the `mpeg2` flag have to change together.
              // The aspect code 12 belongs to MPEG-1's own table, where the codes mean other
              // shapes than in MPEG-2.
              v.kind = codec::mpeg1_video;
              v.video.mpeg2 = false;
              return v;
          }(),
          mpeg_audio(0xC0, 48000, 128000)},
         {fault("F001", -1, -1), fault("F021", 0xC0, -1), fault("F016", 0xE0, -1)}, work::reencode_all,
         {in + "-target pal-vcd -s:v 352x288 -aspect:v 4:3 -map 0:i:0x1E0 -map 0:i:0x1C0 -c:1 mp2 -b:1 224k -ac:1 2 "
               "-filter:1 aresample=44100:async=1 -f vcd -muxrate 1411200 -packetsize 2324 -muxpreload 0.44 "
               "file:out.mpg"}},
        {"an SVCD declaring 7218 units", disc_format::svcd, {[] {
             stream_info v = video(480, 576, 25, 1, 2);
             // 6290 units are 2516000 bit/s, and with the sound's 224000 that makes 2740000, which
             // fits within the declared 2788800, so a copy is enough.
             v.video.bit_rate_units = 6290;
             return v;
         }(), mpeg_audio(0xC0, 44100, 224000)},
         {fault("F003", -1, -1)}, work::copy,
         {in + "-map 0:i:0x1E0 -map 0:i:0x1C0 -c:0 copy -c:1 copy -f svcd -muxrate 2788800 -packetsize 2324 "
               "file:out.mpg"}},
        {"film on a DVD: mpeg2enc with pulldown, mplex", disc_format::dvd,
         {video(720, 480, 24000, 1001, 2), ac3(0x80, 48000, 448000)}, {fault("F012", 0xE0, -1)}, work::reencode_stream,
         {"ffmpeg -n -f lavfi -i anullsrc -t 0 -f u8 file:out.mpg.m2v -t 0 -f u8 file:out.mpg",
          in + "-map 0:i:0x1E0 -s 720x480 -pix_fmt yuv420p -f yuv4mpegpipe - | mpeg2enc -f 8 -p -a 2 -b 9000 -o "
               "out.mpg.m2v",
          in + "-map 0:i:0x80 -c:0 copy -f ac3 file:out.mpg.1.ac3",
          "mplex -f 8 -o out.mpg out.mpg.m2v out.mpg.1.ac3"}},
    };
    return all;
}

// Checks the whole plan's level and its exact commands, then that no single finding asks for more.
// The last check compares levels as integers, so the enumerators of `work` have to stay in order
// of rising work.
TEST(Remedy, EachCaseItsLeastWork) {
    for (const plan_case &c : cases()) {
        SCOPED_TRACE(c.name);
        // The pack size reaches the commands: the plain MPEG-2 row expects -packetsize 2324
        // because its file is given that size here, while DVD rows get 2048.
        const probe_result r = file_of(c.streams, c.format == disc_format::dvd ? 2048 : 2324);
        const remedy::answer a = ask(r, c.format, c.faults);
        // One plan for each finding, in the order given. The test stops here if the counts differ.
        ASSERT_EQ(a.per_fault.size(), c.faults.size());
        EXPECT_EQ(a.whole.level, c.level);
        EXPECT_EQ(lines(a.whole), c.commands);
        // No finding alone asks more work than all of them.
        for (const remedy::plan &p : a.per_fault) EXPECT_LE(static_cast<int>(p.level), static_cast<int>(c.level));
    }
}

// Plans that once looped, changed nothing or failed: each row's input, the
// figures the tool hands on, and the whole file's commands, or, where no
// command mends, what the answer says stands in the way.
struct held_case {
    const char *name;
    std::vector<stream_info> streams;
    // In units of 400 bit/s; it replaces the rate file_of() sets.
    long long mux_units;
    std::vector<remedy::fault> faults;
    // The rows fill this by position. The first figure is the mux rate the streams need, the
    // second the video rate the ceiling leaves room for, both in bit/s: 8366815 comes back as
    // -maxrate:v 8366800, cut down to a multiple of 400.
    remedy::figures job;
    work level;
    // Left without entries where the level is none, so the test also proves that no command is
    // offered there.
    std::vector<std::string> commands;
    const char *said;  // in the answer's words or notes
};

// Works on its own copy, so the stream passed in, often one shared by several rows, keeps its
// start.
stream_info starting(stream_info s, long long pts) {
    s.first_pts = pts;
    return s;
}

// The bound is in bytes. An AC-3 frame at 48 kHz lasts 32 ms, so at 640000 bit/s it takes 2560
// bytes and two of them overrun 4096; at 448000 a frame is 1792 bytes and two take 3584.
stream_info bounded(stream_info s, long long bound) {
    s.buffer_bound = bound;
    return s;
}

const std::vector<held_case> &held_cases() {
    const stream_info sound = ac3(0x80, 48000, 448000);
    // The ending of the rows that re-encode the video and keep the sound. There is no -c:0 in it
    // because -target already picks the video encoder.
    const std::string copy_sound = " -map 0:i:0x1E0 -map 0:i:0x80 -c:1 copy" + dvd_mux;
    static const std::vector<held_case> all = {
        {"480 lines at 25 Hz: the line system of its rate, 576 lines", {video(720, 480, 25, 1, 2), sound}, 25200,
         {fault("F012", 0xE0, -1)}, {}, work::reencode_stream,
         {in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 5500000 -maxrate:v 9000000" + copy_sound}, ""},
        {"352x240 at 25 Hz: 352x288", {video(352, 240, 25, 1, 2), sound}, 25200, {fault("F012", 0xE0, -1)}, {},
         work::reencode_stream,
         {in + "-target pal-dvd -s:v 352x288 -aspect:v 4:3 -b:v 5500000 -maxrate:v 9000000" + copy_sound}, ""},
        {"50p: made 25p, every other frame dropped, said", {video(720, 576, 50, 1, 2), sound}, 25200,
         {fault("F012", 0xE0, -1)}, {}, work::reencode_stream,
         {in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 5500000 -maxrate:v 9000000" + copy_sound},
         "50 frames a second made 25: every other frame dropped"},
        {"2.21:1 rewritten to 4:3: the change of shape said", {video(720, 576, 25, 1, 4), sound}, 25200,
         {fault("F013", 0xE0, -1)}, {}, work::metadata,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -bsf:0 mpeg2_metadata=display_aspect_ratio=16/9 -c:1 copy" +
          dvd_mux},
         "pictures made for 2.21:1 are then shown at 16:9, 19.6 % narrower"},
        {"video with no MPEG header: its rate is not guessed", {[] {
             stream_info v = video(0, 0, 0, 1, 0);
             // With no header read, size and rate stay 0. The plan must then say that they are not
             // known instead of taking a size or rate from the format.
             v.header_seen = false;
             return v;
         }(), sound}, 25200, {fault("F010", 0xE0, -1)}, {}, work::none, {}, "frame rate and picture size are not known"},
        {"H.264 in a VOB: its rate not guessed", {[] {
             stream_info v = video(0, 0, 0, 1, 0);
             // The same zeros as in the row above, but a codec that is known: the words must name
             // H.264 as the obstacle, not the unknown size.
             v.kind = codec::h264;
             v.header_seen = false;
             return v;
         }(), sound}, 25200, {fault("F010", 0xE0, -1)}, {}, work::none, {}, "is H.264, which DVD does not carry"},
        {"sound 3 s late holds the first VOBU open: the sound padded, the video copied",
         {video(720, 576, 25, 1, 2), starting(sound, 90000 + 270000)}, 25200,
         {fault("F005", 0xE0, -1), fault("F033", 0xBD, 0x80)}, {}, work::reencode_stream,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 ac3 -b:1 448k -filter:1 "
               "aresample=48000:async=1:first_pts=0" + dvd_mux}, ""},
        {"AC-3 frames larger than its buffer leaves: that stream re-encoded within it",
         {video(720, 576, 25, 1, 2), bounded(ac3(0x80, 48000, 640000), 4096)}, 25200, {fault("D001", -1, -1)},
         {9814000, 9262815}, work::reencode_stream,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 ac3 -b:1 448k -filter:1 aresample=48000:async=1" + dvd_mux},
         ""},
        {"late at the ceiling already: the video within what the ceiling carries",
         {video(720, 576, 25, 1, 2), bounded(sound, 4096)}, 25200, {fault("D001", -1, -1)}, {9617200, 8366815},
         work::reencode_stream,
         {in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 5500000 -maxrate:v 8366800" + copy_sound}, ""},
        {"declared rates over the mux rate (C001): the video declared within it", {video(720, 576, 25, 1, 2), sound},
         25200, {fault("C001", -1, -1)}, {9617200, 8366815}, work::reencode_stream,
         {in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 5500000 -maxrate:v 8366800" + copy_sound}, ""},
        {"LPCM is never copied by ffmpeg: its samples written anew", {video(720, 576, 25, 1, 2), [] {
             stream_info a = ac3(0xA0, 48000, 1536000);
             // LPCM shares private stream 0xBD with AC-3, so the AC-3 builder serves once kind and
             // sample size are set. Its rate agrees with them: 48000 * 16 bits * 2 channels =
             // 1536000 bit/s.
             a.kind = codec::lpcm;
             a.audio.bits_per_sample = 16;
             return a;
         }()}, 25200, {fault("F004", 0xE0, -1)}, {}, work::reencode_stream,
         {in + "-map 0:i:0x1E0 -map 0:i:0xA0 -c:0 copy -c:1 pcm_s16be -filter:1 "
               "aresample=48000:async=1,asetnsamples=n=600" + dvd_mux}, "written anew, its samples as they are"},
        {"a limit the findings miss still stands in the way", {[] {
             stream_info v = video(720, 576, 25, 1, 2);
             // 30000 units are 12000000 bit/s, more than the whole DVD mux rate of 10080000. The
             // row's only finding is F004, which a copy would mend, so the plan has to notice the
             // excess by itself and name F017.
             v.video.bit_rate_units = 30000;
             return v;
         }(), sound}, 25200, {fault("F004", 0xE0, -1)}, {}, work::none, {}, "would still have F017"},
    };
    return all;
}

// Every row is asked as a DVD. Levels of single findings are not compared here, because a whole
// plan of none can stand beside a finding that has its own command.
TEST(Remedy, EachHeldCaseMendsWhatItNames) {
    for (const held_case &c : held_cases()) {
        SCOPED_TRACE(c.name);
        probe_result r = file_of(c.streams);
        r.first_mux_rate = c.mux_units;
        const remedy::answer a = ask(r, disc_format::dvd, c.faults, "out.mpg", c.job);
        EXPECT_EQ(a.whole.level, c.level);
        EXPECT_EQ(lines(a.whole), c.commands);
        std::string words = a.whole.what;
        // The phrase may stand in `what` or in a note, so both are searched as one text. The line
        // break keeps a match from running over from one into the next.
        for (const std::string &note : a.whole.notes) words += "\n" + note;
        EXPECT_NE(words.find(c.said), std::string::npos) << words;
    }
}

TEST(Remedy, VideoOfAnotherCodecIsCarriedWhereTheRemedyCopies) {
    stream_info h264 = video(0, 0, 0, 1, 0);
    h264.kind = codec::h264;
    h264.header_seen = false;
    const probe_result r = file_of({h264, ac3(0x80, 48000, 448000)});
    // F003 needs only a new multiplex, which carries H.264 unread; F010 is about the codec itself
    // and has no command.
    const remedy::answer a = ask(r, disc_format::dvd, {fault("F003", -1, -1), fault("F010", 0xE0, -1)});
    // A finding's own command writes to a name with its tag in it, out-F003.mpg, so `dvd_mux` with
    // its out.mpg cannot be used here.
    EXPECT_EQ(lines(a.per_fault[0]), std::vector<std::string>{in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 copy" +
                                                              " -f dvd -muxrate 10080000 -packetsize 2048 file:out-F003.mpg"});
    // One finding without a remedy leaves the whole file without one, though the copy for F003
    // still stands by itself.
    EXPECT_EQ(a.whole.level, work::none);
}

TEST(Remedy, SquarePixelsShownAtFourThirdsAreSaidToStretch) {
    const probe_result r = file_of({video(720, 576, 25, 1, 1), ac3(0x80, 48000, 448000)});
    const remedy::answer a = ask(r, disc_format::dvd, {fault("F013", 0xE0, -1)});
    ASSERT_EQ(a.whole.notes.size(), 1u);
    // 720x576 with square pixels is 1.25 wide for 1 high. Shown at 4:3 it is 1.333, and 1.333 /
    // 1.25 = 1.067, hence 6.7 %.
    EXPECT_NE(a.whole.notes[0].find("6.7 % wider"), std::string::npos) << a.whole.notes[0];
}

TEST(Remedy, AJoinedFileHasNoCommandAndSaysWhatToDo) {
    const probe_result r = file_of({video(720, 576, 25, 1, 2), ac3(0x80, 48000, 448000)});
    for (const char *tag : {"F030", "F031"}) {
        // Each tag is paired with F004, which a copy mends, to show that the joined file blocks
        // only the plan for the whole.
        const remedy::answer a = ask(r, disc_format::dvd, {fault(tag, -1, -1), fault("F004", 0xE0, -1)});
        EXPECT_EQ(a.whole.level, work::none);
        EXPECT_TRUE(a.whole.steps.empty());
        EXPECT_NE(a.whole.what.find("author them as separate titles"), std::string::npos) << a.whole.what;
        // The other finding alone still has its command.
        EXPECT_EQ(a.per_fault[1].level, work::copy);
    }
}

TEST(Remedy, AMuxRateTooLowForTheFormatReencodesTheMostVideoThatFits) {
    probe_result r = file_of({video(720, 576, 25, 1, 2), ac3(0x80, 48000, 448000)});
    // 8400 units are 3360000 bit/s, well under what the streams need in the three calls that
    // follow.
    r.first_mux_rate = 8400;
    // The streams need 10458400 bit/s, more than DVD's 10080000, so no copy can carry them. The
    // room left for video, 9454815, is above the format's own limit, so 9000000 is what the
    // command asks for.
    const remedy::answer over = ask(r, disc_format::dvd, {fault("D001", -1, -1)}, "out.mpg", {10458400, 9454815});
    EXPECT_EQ(over.whole.level, work::reencode_stream);
    ASSERT_EQ(over.whole.steps.size(), 1u);
    EXPECT_NE(remedy::posix_line(over.whole.steps[0]).value().find("-maxrate:v 9000000"), std::string::npos);
    // 8631200 bit/s fits under 10080000, so the same finding is now mended by a copy declared at
    // the DVD rate.
    const remedy::answer within = ask(r, disc_format::dvd, {fault("D001", -1, -1)}, "out.mpg", {8631200, 9454815});
    EXPECT_EQ(within.whole.level, work::copy);
    // A plain MPEG-2 file keeps its layout at the rate its streams need.
    const remedy::answer plain = ask(r, disc_format::mpeg2, {fault("D001", -1, -1)}, "out.mpg", {8631200, 0});
    // Here the needed rate itself, 8631200, becomes the -muxrate, with the 2048-byte packs that
    // file_of() gave the input.
    EXPECT_EQ(lines(plain.whole),
              std::vector<std::string>{in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 copy -f vob -muxrate 8631200 "
                                            "-packetsize 2048 file:out.mpg"});
}

TEST(Remedy, ATitleLargerThanTheDiscDeclaresTheMostVideoThatFits) {
    const probe_result r = file_of({video(720, 576, 25, 1, 2), ac3(0x80, 48000, 448000)});
    remedy::figures job;
    // The video rate at which the title would just fill the disc, and below it the title's length,
    // 90 minutes.
    job.disc_video_bit_s = 7403200;
    job.disc_seconds = 5400;
    const remedy::answer a = ask(r, disc_format::dvd, {fault("disc", -1, -1)}, "out.mpg", job);
    // Worked through: 1835008 bits over 5400 s are about 340 bit/s, 7403200 less that is 7402860,
    // and cut down to a multiple of 400 it is 7402800.
    EXPECT_EQ(a.whole.level, work::reencode_stream);
    // Its VBV buffer spent over the title still fits: 1835008 bits over
    // 90 minutes.
    EXPECT_EQ(lines(a.whole),
              std::vector<std::string>{in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 7402800 -maxrate:v 7402800 "
                                            "-bufsize:v 1835008 -map 0:i:0x1E0 -map 0:i:0x80 -c:1 copy" + dvd_mux});
    // A short title: a quarter of its video in the buffer, the ceiling that
    // much lower.
    remedy::figures brief = job;
    // Two seconds at 726800 hold 1453600 bits, and a quarter of them, 363400, is the buffer.
    // Spread over 2 s it costs 181700 bit/s, which leaves 545100, cut down to 544800, a multiple
    // of 400.
    brief.disc_video_bit_s = 726800;
    brief.disc_seconds = 2;
    const remedy::answer short_title = ask(r, disc_format::dvd, {fault("disc", -1, -1)}, "out.mpg", brief);
    EXPECT_NE(lines(short_title.whole)[0].find("-b:v 544800 -maxrate:v 544800 -bufsize:v 363400 "), std::string::npos)
        << lines(short_title.whole)[0];
    // Film keeps to it through mpeg2enc's ceiling.
    const probe_result film = file_of({video(720, 480, 24000, 1001, 2), ac3(0x80, 48000, 448000)});
    const remedy::answer b = ask(film, disc_format::dvd, {fault("F012", 0xE0, -1), fault("disc", -1, -1)}, "out.mpg", job);
    // Four steps: claiming the output names, the video through mpeg2enc, the sound, and mplex. The
    // ceiling is looked for in the second, where mpeg2enc takes it in kbit/s, so 7403200 becomes
    // 7403.
    ASSERT_EQ(b.whole.steps.size(), 4u);
    EXPECT_NE(remedy::posix_line(b.whole.steps[1]).value().find("mpeg2enc -f 8 -p -a 2 -b 7403 "), std::string::npos);
}

TEST(Remedy, NamesThatWouldMisleadTheToolsAreRefusedOrMadeSafe) {
    // Film, because its plan is the one that runs mpeg2enc and mplex, which get bare file names
    // without ffmpeg's file: prefix.
    const probe_result r = file_of({video(720, 480, 24000, 1001, 2), ac3(0x80, 48000, 448000)});
    // mplex reads % in its output name as a segment pattern.
    EXPECT_EQ(ask(r, disc_format::dvd, {fault("F012", 0xE0, -1)}, "film%d.mpg").whole.level, work::none);
    // A name that starts with - is no option to mpeg2enc or mplex.
    const remedy::answer dash = ask(r, disc_format::dvd, {fault("F012", 0xE0, -1)}, "-out.mpg");
    ASSERT_EQ(dash.whole.steps.size(), 4u);
    // The ./ has to stand before the output and both intermediate files, since their names are
    // made from the output's and start with - as well.
    EXPECT_EQ(remedy::posix_line(dash.whole.steps[3]), "mplex -f 8 -o ./-out.mpg ./-out.mpg.m2v ./-out.mpg.1.ac3");
    // Standard input cannot be read again.
    remedy::request req;
    // Filled by hand, since ask() always names a file as input. F004 alone would be mended by a
    // copy, so the none comes from the input.
    req.stream = &r;
    req.format = disc_format::dvd;
    req.input = "-";
    req.output = "out.mpg";
    req.faults = {fault("F004", 0xE0, -1)};
    EXPECT_EQ(remedy::remedies(req).whole.level, work::none);
}

// The ending -mended goes before the extension, so the result never has the input's own name.
TEST(Remedy, TheDefaultOutputLiesBesideTheInput) {
    EXPECT_EQ(remedy::default_output("/media/film.vob"), "/media/film-mended.vob");
    // Backslashes are kept as they stand, whatever system the test runs on.
    EXPECT_EQ(remedy::default_output("C:\\media\\film.mpg"), "C:\\media\\film-mended.mpg");
    // The dot belongs to the directory, not to the file. The name has no extension, so .mpg is
    // added at the end instead of the path being cut at the dot.
    EXPECT_EQ(remedy::default_output("dir.d/film"), "dir.d/film-mended.mpg");
    // Standard input has no place to lie beside, so the name is a plain one in the current
    // directory.
    EXPECT_EQ(remedy::default_output("-"), "mended.mpg");
}

}  // namespace
