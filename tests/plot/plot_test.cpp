// The plot library: buckets, the maximum each pixel column keeps, units as
// the axes write them, and what the writers make of a small document.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collector.h"
#include "plot.h"

namespace {

using namespace plot;

// Seconds are cut, not rounded: 0.999 stays in bucket 0 and 3599.5 in bucket 3599. Both ends are
// clamped, so a time before the start counts in bucket 0 and 1e12 gives max_seconds instead of a
// huge index.
TEST(plot_buckets, a_time_goes_to_its_whole_second) {
    const std::pair<double, std::size_t> cases[] = {
        {-3.0, 0}, {0.0, 0}, {0.999, 0}, {1.0, 1}, {3599.5, 3599}, {1e12, max_seconds}};
    for (const auto &[seconds, bucket] : cases) EXPECT_EQ(second_of(seconds), bucket) << seconds;
}

// Six values in three columns make the pairs (1,5), (2,8) and (3,0), whose maxima are 5, 8 and 3.
// With no more values than columns the input comes back as it is, neither stretched nor padded.
TEST(plot_buckets, each_column_keeps_its_maximum) {
    EXPECT_EQ(max_per_column({1, 5, 2, 8, 3, 0}, 3), (std::vector<double>{5, 8, 3}));
    EXPECT_EQ(max_per_column({1, 5, 2}, 3), (std::vector<double>{1, 5, 2}));
    EXPECT_EQ(max_per_column({1, 5, 2}, 8), (std::vector<double>{1, 5, 2}));
    // Ten hours a second each into 1170 columns: the one peak stays.
    std::vector<double> hours(36000, 1.0);
    // 36000 values in 1170 columns are about 30.8 a column, so the column borders do not fall on
    // whole groups. A value dropped or averaged at such a border would lose the 9.0.
    hours[18000] = 9.0;
    const auto columns = max_per_column(hours, 1170);
    ASSERT_EQ(columns.size(), 1170u);
    EXPECT_EQ(*std::max_element(columns.begin(), columns.end()), 9.0);
}

TEST(plot_units, axes_read_as_people_write_them) {
    // Clock texts are cut to the whole second below (59.9 gives 0:00:59), and a negative time
    // reads as zero.
    const std::pair<double, const char *> clocks[] = {
        {0, "0:00:00"}, {59.9, "0:00:59"}, {3723, "1:02:03"}, {36000, "10:00:00"}, {-1, "0:00:00"}};
    for (const auto &[v, text] : clocks) EXPECT_EQ(clock_text(v), text) << v;
    // Rates are rounded and lose their trailing zeros: 999 bit/s becomes 1 kbit/s, 1151929 becomes
    // 1.15 Mbit/s, and 9800000 is 9.8, not 9.80.
    const std::pair<double, const char *> rates[] = {{850000, "850 kbit/s"},    {9800000, "9.8 Mbit/s"},
                                                     {10080000, "10.08 Mbit/s"}, {1151929, "1.15 Mbit/s"},
                                                     {999, "1 kbit/s"},          {224000, "224 kbit/s"}};
    for (const auto &[v, text] : rates) EXPECT_EQ(rate_text(v), text) << v;
    const std::pair<double, const char *> sizes[] = {{229376, "224 KiB"}, {4096, "4 KiB"}, {1536, "1.5 KiB"},
                                                     {240640, "235 KiB"}};
    for (const auto &[v, text] : sizes) EXPECT_EQ(size_text(v), text) << v;
    // Exact ties round away from zero. 2.5 and -0.125 are exact in binary, and printf's usual
    // ties-to-even would give 2 and -0.12. Unlike the rates above, decimal() keeps its trailing
    // zeros.
    EXPECT_EQ(decimal(2.5, 0), "3");
    EXPECT_EQ(decimal(-0.125, 2), "-0.13");
    EXPECT_EQ(decimal(7.0, 3), "7.000");
    EXPECT_EQ(decimal(0.04, 2), "0.04");
}

// The range is divided by the wanted number of steps and the quotient raised to a round value:
// 10e6 / 4 = 2.5e6 gives 5e6, and 7 / 4 = 1.75 gives 2. Clock steps use round times instead: 36000
// / 12 = 3000 s becomes one hour.
TEST(plot_units, steps_are_round) {
    EXPECT_EQ(nice_step(10e6, 4), 5e6);
    EXPECT_EQ(nice_step(240e3, 4), 100e3);
    EXPECT_EQ(nice_step(7, 4), 2);
    EXPECT_EQ(clock_step(6, 12), 1);
    EXPECT_EQ(clock_step(3600, 12), 300);
    EXPECT_EQ(clock_step(36000, 12), 3600);
}

// A walk told by hand: three video pictures a second apart in time, the
// last ending at the stream's last byte, and audio beside them.
TEST(plot_collector, units_go_to_the_second_of_their_decode_time) {
    program_stream::probe_result result;
    result.streams.resize(2);
    result.streams[0].id = 0xE0;
    result.streams[0].kind = program_stream::codec::mpeg2_video;
    result.streams[0].video.vbv_size_units = 112;
    result.streams[0].video.bit_rate_units = 6000;  // 2.4 Mbit/s
    result.streams[1].id = 0xC0;
    result.streams[1].kind = program_stream::codec::mpeg_audio;
    result.streams[1].audio.layer = 2;
    // The totals are set before the walk because the last picture has no successor to end it: its
    // size is 30000 - 25000 = 5000.
    result.streams[0].payload_bytes = 30000;
    result.streams[1].payload_bytes = 1000;
    // The walk starts at 5 s, not at 0, so that a second counted from zero instead of from the
    // first SCR would land in the wrong bucket.
    const long long s = 27000000, scr = 5 * s;  // the first SCR at 5 s
    result.scr_span = 2 * s;
    program_stream::delivery_replay clock;
    collector c(result, clock);
    // The collector was built on the replay, so both have to see the same walk.
    program_stream::walk_fanout walk({&clock, &c});
    walk.pack(0, scr, 6972, 0);
    walk.data(0, 14, 0, 30000, 0);
    // A unit gives only its position in the stream's payload; its size follows from the next
    // unit's position, here 10000 - 0.
    walk.unit(0, 0, scr + s / 2);              // 0.5 s: 10000 bytes
    walk.unit(0, 10000, scr + s / 2 + s / 25);  // 0.54 s: 15000 bytes
    walk.data(1, 2000, 0, 1000, 0);
    walk.unit(1, 0, scr + s / 10);
    walk.pack(2324, scr + 2 * s, 6972, 1);
    walk.unit(0, 25000, scr + 2 * s);          // 2 s: the 5000 bytes to the end
    walk.end();
    const document d = c.take();
    ASSERT_EQ(d.streams.size(), 2u);
    EXPECT_EQ(d.streams[0].name, "0xE0 mpeg2video");
    EXPECT_EQ(d.streams[1].name, "0xC0 mp2");
    // Second 0 holds the first two pictures, 10000 + 15000. Second 1 has no unit and stays in the
    // list as 0, so that an index is still a second. The audio list below ends at its last used
    // second.
    EXPECT_EQ(d.streams[0].bytes, (std::vector<long long>{25000, 0, 5000}));
    EXPECT_EQ(d.streams[1].bytes, (std::vector<long long>{1000}));
    EXPECT_EQ(d.duration_s, 2.0);
    // The buffer: full (229376 bytes) at the first picture, 10000 bytes
    // out; full again 0.04 s later (12000 bytes of 2.4 Mbit/s would come
    // in), 15000 out; at 2 s full again, 5000 out.
    ASSERT_EQ(d.vbv_size_bits, 112.0 * 16384);
    // The values are in bits, hence the factor 8, and -1 marks a second in which no picture was
    // decoded.
    EXPECT_EQ(d.vbv_max, (std::vector<double>{229376 * 8, -1, 229376 * 8}));
    // Second 0 keeps the lower of its two levels after removal, the one after the 15000-byte
    // picture.
    EXPECT_EQ(d.vbv_min, (std::vector<double>{(229376 - 15000) * 8, -1, (229376 - 5000) * 8}));
    EXPECT_EQ(d.vbv_underflows, (std::vector<long long>{0, 0, 0}));
}

// A document made by hand, and what the CSV says of it, whole.
document small_document() {
    document d;
    d.title = "a.mpg";
    d.duration_s = 2;
    stream_series video;
    video.name = "0xE0 mpeg2video";
    video.video = true;
    video.bytes = {1000000, 250000};
    video.buffer_max = {200000, -1};
    video.late = {0, 2};
    video.buffer_bound = 237568;
    d.streams.push_back(video);
    // These are bits, while the CSV writes bytes: 100000.5 / 8 comes out as 12500 and 1835008 / 8
    // as 229376.
    d.vbv_min = {100000.5, -1};
    d.vbv_max = {1835008, -1};
    d.vbv_underflows = {1, 0};
    d.vbv_size_bits = 1835008;
    // The three sizes in braces add up to the GOP's 500000 bytes.
    d.gops.push_back({0.5, 0.48, 500000, {300000, 150000, 50000}, "IBBP"});
    d.marks.push_back({"F018", true, 0.5, 1, "F018:Pictures the video buffer does not hold", "encode again", {1}});
    d.limit = {"DVD", 9.8e6, 10.08e6};
    return d;
}

// A -1 becomes an empty cell, not a number, as in second 1's buffer columns. The rate is bytes
// times 8 over the row's length: 500000 * 8 / 0.48 = 8333333 for the GOP.
TEST(plot_csv, one_table_of_seconds_and_gops) {
    EXPECT_EQ(csv(small_document()),
              "kind,index,start_s,seconds,stream,bytes,bit_s,buffer_min_bytes,buffer_max_bytes,bound_bytes,faults,"
              "pictures\n"
              "second,0,0,1,0xE0 mpeg2video,1000000,8000000,,200000,237568,0,\n"
              "second,0,0,1,all,1000000,8000000,,,,,\n"
              "second,0,0,1,vbv,,,12500,229376,229376,1,\n"
              "second,1,1,1,0xE0 mpeg2video,250000,2000000,,,237568,2,\n"
              "second,1,1,1,all,250000,2000000,,,,,\n"
              "second,1,1,1,vbv,,,,,229376,0,\n"
              "gop,0,0.500,0.480,0xE0 mpeg2video,500000,8333333,,,,,IBBP\n");
}

TEST(plot_svg, the_picture_names_its_peaks_limits_and_marks) {
    const std::string s = svg(small_document());
    EXPECT_EQ(s.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1280\" height=\"", 0), 0u);
    // The average is taken over the duration: 1250000 bytes * 8 / 2 s = 5 Mbit/s. The bound reads
    // 237568 / 1024 = 232 KiB.
    for (const char *part : {"Bit rate per second", "0xE0 mpeg2video: peak 8 Mbit/s at 0:00:00, average 5 Mbit/s",
                             "DVD video limit 9.8 Mbit/s", "DVD total limit 10.08 Mbit/s", "Bit rate per GOP",
                             "size 224 KiB", "Delivery buffer of 0xE0 mpeg2video, bound 232 KiB", "2 late units at 0:00:01",
                             "1 underflow at 0:00:00", "GOPs: I (red)", "id=\"mark-0\" data-tag=\"F018\" data-time=\"0.500\"",
                             "F018 at 0:00:00: F018:Pictures the video buffer does not hold. Remedy: encode again"})
        EXPECT_NE(s.find(part), std::string::npos) << part;
    EXPECT_EQ(s.substr(s.size() - 7), "</svg>\n");
}

TEST(plot_svg, a_long_file_keeps_its_peak_in_few_points) {
    document d;
    d.duration_s = 36000;
    stream_series video;
    video.name = "0xE0 mpeg2video";
    video.bytes.assign(36000, 125000);  // 1 Mbit/s
    video.bytes[18000] = 1125000;        // 9 Mbit/s at 5:00:00
    d.streams.push_back(video);
    const std::string s = svg(d);
    EXPECT_NE(s.find("peak 9 Mbit/s at 5:00:00, average 1 Mbit/s"), std::string::npos);
    // 240 pixels high from y 80 up to 9.9 Mbit/s: the peak at y 101.8.
    EXPECT_NE(s.find("V101.8H"), std::string::npos);
    // Less than six bytes for each of the 36000 seconds, which a path with a point per second
    // could hardly keep to.
    EXPECT_LT(s.size(), 200000u);
}

TEST(plot_html, one_page_with_its_picture_style_and_script) {
    const std::string h = html(small_document());
    EXPECT_EQ(h.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char *part : {"<style>", "<svg xmlns", "<ol id=\"findings\"></ol>", "<script>", "data-tip="})
        EXPECT_NE(h.find(part), std::string::npos) << part;
    // Offline: nothing fetched.
    for (const char *absent : {"http://", "https://"}) {
        std::string rest = h;
        const std::string xmlns = "http://www.w3.org/2000/svg";
        for (std::size_t at; (at = rest.find(xmlns)) != std::string::npos;) rest.erase(at, xmlns.size());
        EXPECT_EQ(rest.find(absent), std::string::npos) << absent;
    }
}

}  // namespace
