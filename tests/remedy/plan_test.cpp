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
    s.video.bit_rate_units = 22500;
    s.video.mpeg2 = true;
    s.rate_bit_s = 5432100;
    s.first_pts = 90000;
    return s;
}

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

probe_result file_of(std::vector<stream_info> streams, long long pack_size = 2048) {
    probe_result r;
    r.streams = std::move(streams);
    r.pack_size = pack_size;
    r.first_mux_rate = 25200;
    return r;
}

remedy::answer ask(const probe_result &r, disc_format format, std::vector<remedy::fault> faults,
                   const std::string &output = "out.mpg", remedy::figures job = {}) {
    remedy::request req;
    req.stream = &r;
    req.format = format;
    req.input = "in put.vob";
    req.output = output;
    req.job = job;
    req.faults = std::move(faults);
    return remedy::remedies(req);
}

std::vector<std::string> lines(const remedy::plan &p) {
    std::vector<std::string> out;
    for (const remedy::pipeline &step : p.steps) out.push_back(remedy::posix_line(step).value());
    return out;
}

const std::string in = "ffmpeg -n -i 'file:in put.vob' ";
const std::string dvd_mux = " -f dvd -muxrate 10080000 -packetsize 2048 file:out.mpg";

struct plan_case {
    const char *name;
    disc_format format;
    std::vector<stream_info> streams;
    std::vector<remedy::fault> faults;
    work level;
    std::vector<std::string> commands;  // the whole file's, as a POSIX shell takes them
};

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
        {"16:9 at 352 wide: re-encoded at 720", disc_format::dvd, {video(352, 576, 25, 1, 3), ac3(0x80, 48000, 448000)},
         {fault("F013", 0xE0, -1)}, work::reencode_stream,
         {in + "-target pal-dvd -s:v 720x576 -aspect:v 16:9 -b:v 5500000 -maxrate:v 9000000 -map 0:i:0x1E0 "
               "-map 0:i:0x80 -c:1 copy" + dvd_mux}},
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
        {"sound that starts late: silence before it", disc_format::dvd, {pal, [] {
             stream_info a = ac3(0x80, 48000, 448000);
             a.first_pts = 90000 + 135000;
             return a;
         }()},
         {fault("F033", 0xBD, 0x80)}, work::reencode_stream,
         {in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 ac3 -b:1 448k -filter:1 "
               "aresample=48000:async=1:first_pts=0" + dvd_mux}},
        {"MPEG-1 for a VCD in generic packs with 48 kHz sound: every stream", disc_format::vcd,
         {[] {
              stream_info v = video(352, 288, 25, 1, 12);
              v.kind = codec::mpeg1_video;
              v.video.mpeg2 = false;
              return v;
          }(),
          mpeg_audio(0xC0, 48000, 128000)},
         {fault("F001", -1, -1), fault("F021", 0xC0, -1), fault("F016", 0xE0, -1)}, work::reencode_all,
         {in + "-target pal-vcd -s:v 352x288 -aspect:v 4:3 -map 0:i:0x1E0 -map 0:i:0x1C0 -c:1 mp2 -b:1 224k -ac:1 2 "
               "-filter:1 aresample=44100:async=1 -f vcd -muxrate 1411200 -packetsize 2324 -muxpreload 0.44 "
               "file:out.mpg"}},
        {"an SVCD declaring 7218 units", disc_format::svcd, {video(480, 576, 25, 1, 2), mpeg_audio(0xC0, 44100, 224000)},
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

TEST(Remedy, EachCaseItsLeastWork) {
    for (const plan_case &c : cases()) {
        SCOPED_TRACE(c.name);
        const probe_result r = file_of(c.streams, c.format == disc_format::dvd ? 2048 : 2324);
        const remedy::answer a = ask(r, c.format, c.faults);
        ASSERT_EQ(a.per_fault.size(), c.faults.size());
        EXPECT_EQ(a.whole.level, c.level);
        EXPECT_EQ(lines(a.whole), c.commands);
        // No finding alone asks more work than all of them.
        for (const remedy::plan &p : a.per_fault) EXPECT_LE(static_cast<int>(p.level), static_cast<int>(c.level));
    }
}

TEST(Remedy, SquarePixelsShownAtFourThirdsAreSaidToStretch) {
    const probe_result r = file_of({video(720, 576, 25, 1, 1), ac3(0x80, 48000, 448000)});
    const remedy::answer a = ask(r, disc_format::dvd, {fault("F013", 0xE0, -1)});
    ASSERT_EQ(a.whole.notes.size(), 1u);
    EXPECT_NE(a.whole.notes[0].find("6.7 % wider"), std::string::npos) << a.whole.notes[0];
}

TEST(Remedy, AJoinedFileHasNoCommandAndSaysWhatToDo) {
    const probe_result r = file_of({video(720, 576, 25, 1, 2), ac3(0x80, 48000, 448000)});
    for (const char *tag : {"F030", "F031"}) {
        const remedy::answer a = ask(r, disc_format::dvd, {fault(tag, -1, -1), fault("F004", 0xE0, -1)});
        EXPECT_EQ(a.whole.level, work::none);
        EXPECT_TRUE(a.whole.steps.empty());
        EXPECT_NE(a.whole.what.find("author them as separate titles"), std::string::npos) << a.whole.what;
        // The other finding alone still has its command.
        EXPECT_EQ(a.per_fault[1].level, work::copy);
    }
}

TEST(Remedy, AMuxRateTooLowForTheFormatReencodesTheMostVideoThatFits) {
    const probe_result r = file_of({video(720, 576, 25, 1, 2), ac3(0x80, 48000, 448000)});
    const remedy::answer over = ask(r, disc_format::dvd, {fault("D001", -1, -1)}, "out.mpg", {10458400, 9454815});
    EXPECT_EQ(over.whole.level, work::reencode_stream);
    ASSERT_EQ(over.whole.steps.size(), 1u);
    EXPECT_NE(remedy::posix_line(over.whole.steps[0]).value().find("-b:v 9000000"), std::string::npos);
    const remedy::answer within = ask(r, disc_format::dvd, {fault("D001", -1, -1)}, "out.mpg", {8631200, 9454815});
    EXPECT_EQ(within.whole.level, work::copy);
    // A plain MPEG-2 file keeps its layout at the rate its streams need.
    const remedy::answer plain = ask(r, disc_format::mpeg2, {fault("D001", -1, -1)}, "out.mpg", {8631200, 0});
    EXPECT_EQ(lines(plain.whole),
              std::vector<std::string>{in + "-map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 copy -f vob -muxrate 8631200 "
                                            "-packetsize 2048 file:out.mpg"});
}

TEST(Remedy, ATitleLargerThanTheDiscDeclaresTheMostVideoThatFits) {
    const probe_result r = file_of({video(720, 576, 25, 1, 2), ac3(0x80, 48000, 448000)});
    remedy::figures job;
    job.disc_video_bit_s = 7403200;
    const remedy::answer a = ask(r, disc_format::dvd, {fault("disc", -1, -1)}, "out.mpg", job);
    EXPECT_EQ(a.whole.level, work::reencode_stream);
    EXPECT_EQ(lines(a.whole),
              std::vector<std::string>{in + "-target pal-dvd -s:v 720x576 -aspect:v 4:3 -b:v 7403200 -maxrate:v 7403200 "
                                            "-map 0:i:0x1E0 -map 0:i:0x80 -c:1 copy" + dvd_mux});
    // Film keeps to it through mpeg2enc's ceiling.
    const probe_result film = file_of({video(720, 480, 24000, 1001, 2), ac3(0x80, 48000, 448000)});
    const remedy::answer b = ask(film, disc_format::dvd, {fault("F012", 0xE0, -1), fault("disc", -1, -1)}, "out.mpg", job);
    ASSERT_EQ(b.whole.steps.size(), 4u);
    EXPECT_NE(remedy::posix_line(b.whole.steps[1]).value().find("mpeg2enc -f 8 -p -a 2 -b 7403 "), std::string::npos);
}

TEST(Remedy, NamesThatWouldMisleadTheToolsAreRefusedOrMadeSafe) {
    const probe_result r = file_of({video(720, 480, 24000, 1001, 2), ac3(0x80, 48000, 448000)});
    // mplex reads % in its output name as a segment pattern.
    EXPECT_EQ(ask(r, disc_format::dvd, {fault("F012", 0xE0, -1)}, "film%d.mpg").whole.level, work::none);
    // A name that starts with - is no option to mpeg2enc or mplex.
    const remedy::answer dash = ask(r, disc_format::dvd, {fault("F012", 0xE0, -1)}, "-out.mpg");
    ASSERT_EQ(dash.whole.steps.size(), 4u);
    EXPECT_EQ(remedy::posix_line(dash.whole.steps[3]), "mplex -f 8 -o ./-out.mpg ./-out.mpg.m2v ./-out.mpg.1.ac3");
    // Standard input cannot be read again.
    remedy::request req;
    req.stream = &r;
    req.format = disc_format::dvd;
    req.input = "-";
    req.output = "out.mpg";
    req.faults = {fault("F004", 0xE0, -1)};
    EXPECT_EQ(remedy::remedies(req).whole.level, work::none);
}

TEST(Remedy, TheDefaultOutputLiesBesideTheInput) {
    EXPECT_EQ(remedy::default_output("/media/film.vob"), "/media/film-mended.vob");
    EXPECT_EQ(remedy::default_output("C:\\media\\film.mpg"), "C:\\media\\film-mended.mpg");
    EXPECT_EQ(remedy::default_output("dir.d/film"), "dir.d/film-mended.mpg");
    EXPECT_EQ(remedy::default_output("-"), "mended.mpg");
}

}  // namespace
