// The formats by name, and a finding's text from its tally.
#include <cstdio>

#include "judge_state.h"

namespace file_judge {

const char *disc_name(disc d) {
    switch (d) {
        case disc::dvd: return "DVD";
        case disc::svcd: return "SVCD";
        case disc::vcd: return "VCD";
    }
    return "DVD";
}

namespace detail {

const disc_limits &limits_of(disc format) {
    switch (format) {
        case disc::svcd: return svcd;
        case disc::vcd: return vcd;
        default: return dvd;
    }
}

std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

std::string seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", value == value ? value : 0.0);
    return text;
}

std::string stream_name(const program_stream::stream_info &s) {
    return s.id == 0xBD ? hex(s.id) + "/" + hex(s.substream) : hex(s.id);
}

void add_finding(std::vector<finding> &out, findings::tag tag, bool failure, const std::string &what, const tally &t,
                 const program_stream::stream_info *stream, const std::string &limit) {
    if (t.count == 0) return;
    finding f;
    f.code = tag;
    f.level = failure ? findings::severity::failure : findings::severity::warning;
    f.count = t.count;
    f.offset = t.offset;
    f.time_s = t.time_s;
    if (stream != nullptr) {
        f.stream_id = stream->id;
        f.substream = stream->id == 0xBD ? stream->substream : -1;
    }
    f.found = t.found;
    f.limit = limit;
    std::string where;
    if (stream != nullptr) where += " in stream " + stream_name(*stream);
    if (t.count > 1) where += ", " + std::to_string(t.count) + " times, the first";
    if (t.offset >= 0) where += " at byte offset " + std::to_string(t.offset) + " (" + seconds(t.time_s) + ")";
    f.text = std::string(findings::tag_name(tag)) + ":" + what + where + ": " + t.found + "; " + limit;
    out.push_back(std::move(f));
}

}  // namespace detail
}  // namespace file_judge
