// Pictures of a program stream over its time: the bit rate per second and
// per GOP, the video buffer's fullness, each stream's delivery buffer, the
// GOP structure and the findings on the same time line; drawn as SVG, as
// an HTML page that holds its SVG, and written as CSV.
//
// The series are kept per second and per GOP. Wherever a drawing has fewer
// columns than buckets, each column keeps its buckets' maximum, so a long
// file shows the same peaks as a short one.
#ifndef VETRO_PLOT_H
#define VETRO_PLOT_H

#include <cstddef>
#include <string>
#include <vector>

namespace plot {

// One elementary stream, per second of stream time (from the first SCR).
struct stream_series {
    std::string name;                  // "0xE0 mpeg2video"
    bool video = false;
    std::vector<long long> bytes;      // bytes of the units decoded in each second
    std::vector<long long> buffer_max; // the delivery buffer's peak in each second (bytes), -1: no packet
    std::vector<long long> late;       // units decoded in each second whose last byte came late
    long long buffer_bound = 0;        // bytes, 0: none
};

// One group of pictures, in coded order.
struct gop {
    double start_s = 0;       // the stream time of its first picture
    double seconds = 0;       // until the next GOP, or the last picture's end
    long long bytes = 0;
    long long type_bytes[3] = {0, 0, 0};  // I, P, B
    std::string pictures;     // "IBBPBBP...", the first `max_gop_letters`
};
constexpr std::size_t max_gop_letters = 64;

// A finding at its stream time. `count` is how often it occurs;
// `per_second` holds each second's count where they are known, else it is
// empty.
struct mark {
    std::string tag;          // "F018", "D001"
    bool failure = true;
    double time_s = 0;
    long long count = 1;
    std::string text;         // the finding's sentence
    std::string remedy;       // how to mend it, when known
    std::vector<long long> per_second;
};

// The format's ceilings, 0 where it has none.
struct limits {
    std::string format;       // "DVD", or empty for none
    double video_bit_s = 0;
    double total_bit_s = 0;
};

struct document {
    std::string title;
    std::vector<stream_series> streams;
    // The video buffer at the declared rate, per second: the least and
    // most it held (bits), its underflows; its size.
    std::vector<double> vbv_min, vbv_max;
    std::vector<long long> vbv_underflows;
    double vbv_size_bits = 0;
    double duration_s = 0;    // the parts' SCR spans summed
    std::vector<gop> gops;
    std::vector<mark> marks;
    limits limit;
    std::size_t seconds() const;  // the longest series
};

// Bucketing. A bucket index from a stream time (negative times go to the
// first second; none past `max_seconds`, a clock gone astray).
constexpr std::size_t max_seconds = 10 * 24 * 3600;
inline std::size_t second_of(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds >= static_cast<double>(max_seconds)) return max_seconds;
    return static_cast<std::size_t>(seconds);
}
// `buckets` columns from `values`, each the maximum of its share.
std::vector<double> max_per_column(const std::vector<double> &values, std::size_t columns);

// Units as people read them; `decimal` is fixed-point with `places`
// decimals, the same in every build.
std::string decimal(double v, int places);
void append_decimal(std::string &out, double v, int places);  // the same, onto `out`
std::string clock_text(double seconds);  // "1:02:03"
std::string rate_text(double bit_s);     // "850 kbit/s", "9.8 Mbit/s"
std::string size_text(double bytes);     // "224 KiB"
// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most
// `most` parts; for time, steps of whole seconds, minutes and hours.
double nice_step(double span, int most);
double clock_step(double span, int most);

// The writers: whole documents as text.
std::string svg(const document &d);
std::string html(const document &d);
std::string csv(const document &d);

}  // namespace plot

#endif
