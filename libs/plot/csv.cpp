// The series as one table: a row per stream and second, per GOP, and the
// video buffer's per second, told apart by `kind`.
#include <algorithm>
#include <string>

#include "plot.h"

namespace plot {
namespace {

std::string number(long long v) { return std::to_string(v); }

// A stream that has units or a buffer to tell of.
bool told(const stream_series &s) { return !s.bytes.empty() || !s.buffer_max.empty(); }

long long value_at(const std::vector<long long> &v, std::size_t i, long long fill) {
    return i < v.size() ? v[i] : fill;
}

}  // namespace

std::string csv(const document &d) {
    std::string out = "kind,index,start_s,seconds,stream,bytes,bit_s,buffer_min_bytes,buffer_max_bytes,bound_bytes,"
                      "faults,pictures\n";
    const std::size_t seconds = d.seconds();
    for (std::size_t i = 0; i < seconds; ++i) {
        const std::string head = "second," + number(static_cast<long long>(i)) + "," + number(static_cast<long long>(i)) + ",1,";
        long long total = 0;
        for (const stream_series &s : d.streams) {
            if (!told(s)) continue;
            const long long bytes = value_at(s.bytes, i, 0), peak = value_at(s.buffer_max, i, -1);
            total += bytes;
            out += head + s.name + "," + number(bytes) + "," + number(bytes * 8) + ",," +
                   (peak < 0 ? std::string() : number(peak)) + "," +
                   (s.buffer_bound > 0 ? number(s.buffer_bound) : std::string()) + "," + number(value_at(s.late, i, 0)) +
                   ",\n";
        }
        out += head + "all," + number(total) + "," + number(total * 8) + ",,,,,\n";
        if (d.vbv_size_bits > 0) {
            const bool held = i < d.vbv_min.size() && d.vbv_min[i] >= 0;
            out += head + "vbv,,," + (held ? decimal(d.vbv_min[i] / 8, 0) : "") + "," +
                   (held ? decimal(d.vbv_max[i] / 8, 0) : "") + "," + decimal(d.vbv_size_bits / 8, 0) + "," +
                   number(value_at(d.vbv_underflows, i, 0)) + ",\n";
        }
    }
    const auto video = std::find_if(d.streams.begin(), d.streams.end(), [](const stream_series &s) { return s.video; });
    for (std::size_t i = 0; i < d.gops.size(); ++i) {
        const gop &g = d.gops[i];
        const double bit_s = g.seconds > 0 ? static_cast<double>(g.bytes) * 8 / g.seconds : 0;
        out += "gop," + number(static_cast<long long>(i)) + "," + decimal(g.start_s, 3) + "," + decimal(g.seconds, 3) +
               "," + (video != d.streams.end() ? video->name : std::string()) + "," + number(g.bytes) + "," +
               decimal(bit_s, 0) + ",,,,," + g.pictures + "\n";
    }
    return out;
}

}  // namespace plot
