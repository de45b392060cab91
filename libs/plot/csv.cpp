// The series as one table: a row per stream and second, per GOP, and the
// video buffer's per second, told apart by `kind`. Written straight onto
// the text: a long file has many rows.
#include <algorithm>
#include <string>

#include "plot.h"

namespace plot {
namespace {

// The count goes through a double, which holds whole numbers exactly up to 2^53, about 9.0e15.
void put(std::string &out, long long v) { append_decimal(out, static_cast<double>(v), 0); }

// A stream that has units or a buffer to tell of.
bool told(const stream_series &s) { return !s.bytes.empty() || !s.buffer_max.empty(); }

// Series may be shorter than the document's longest one. Past its end a series reads as `fill`: 0
// for counts, -1 for a buffer peak, which leaves its field blank.
long long value_at(const std::vector<long long> &v, std::size_t i, long long fill) {
    return i < v.size() ? v[i] : fill;
}

}  // namespace

// Every row must fill the header's twelve columns, so the runs of bare commas stand for fields
// that do not apply to its kind. Changing a column means changing all four row shapes.
std::string csv(const document &d) {
    std::string out = "kind,index,start_s,seconds,stream,bytes,bit_s,buffer_min_bytes,buffer_max_bytes,bound_bytes,"
                      "faults,pictures\n";
    const std::size_t seconds = d.seconds();
    std::string head;
    for (std::size_t i = 0; i < seconds; ++i) {
        // The first four fields are the same for each row of this second, so they are built once.
        // Index and start agree because a bucket is one second long.
        head = "second,";
        put(head, static_cast<long long>(i));
        head += ',';
        put(head, static_cast<long long>(i));
        head += ",1,";
        long long total = 0;
        for (const stream_series &s : d.streams) {
            if (!told(s)) continue;
            const long long bytes = value_at(s.bytes, i, 0), peak = value_at(s.buffer_max, i, -1);
            total += bytes;
            out += head;
            out += s.name;
            out += ',';
            put(out, bytes);
            out += ',';
            // Over a one-second bucket the bits are also the rate: 250000 bytes give 2000000
            // bit/s.
            put(out, bytes * 8);
            out += ",,";
            if (peak >= 0) put(out, peak);
            out += ',';
            if (s.buffer_bound > 0) put(out, s.buffer_bound);
            out += ',';
            put(out, value_at(s.late, i, 0));
            out += ",\n";
        }
        out += head;
        out += "all,";
        put(out, total);
        out += ',';
        put(out, total * 8);
        out += ",,,,,\n";
        if (d.vbv_size_bits > 0) {
            // A negative minimum marks a second without a value, and both fullness fields stay
            // blank. The maximum is read under the same test, so `vbv_max` must be as long as
            // `vbv_min`.
            const bool held = i < d.vbv_min.size() && d.vbv_min[i] >= 0;
            out += head;
            out += "vbv,,,";
            if (held) append_decimal(out, d.vbv_min[i] / 8, 0);
            out += ',';
            if (held) append_decimal(out, d.vbv_max[i] / 8, 0);
            out += ',';
            append_decimal(out, d.vbv_size_bits / 8, 0);
            out += ',';
            put(out, value_at(d.vbv_underflows, i, 0));
            out += ",\n";
        }
    }
    // GOP rows all take the first video stream's name, or an empty field when there is no video.
    const auto video = std::find_if(d.streams.begin(), d.streams.end(), [](const stream_series &s) { return s.video; });
    const std::string video_name = video != d.streams.end() ? video->name : std::string();
    for (std::size_t i = 0; i < d.gops.size(); ++i) {
        const gop &g = d.gops[i];
        out += "gop,";
        put(out, static_cast<long long>(i));
        out += ',';
        append_decimal(out, g.start_s, 3);
        out += ',';
        append_decimal(out, g.seconds, 3);
        out += ',';
        out += video_name;
        out += ',';
        put(out, g.bytes);
        out += ',';
        // A GOP without length gets rate 0 instead of a division by zero; 750000 bytes over 0.5 s
        // give 12000000.
        append_decimal(out, g.seconds > 0 ? static_cast<double>(g.bytes) * 8 / g.seconds : 0, 0);
        out += ",,,,,";
        out += g.pictures;
        out += '\n';
    }
    return out;
}

}  // namespace plot
