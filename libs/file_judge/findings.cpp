// A finding's text from its tally.
#include <cstdio>

#include "judge_state.h"

namespace file_judge {

namespace detail {

std::string seconds(double value) {
    char text[64];
    // A NaN is not equal to itself, so it prints as 0.000 s.
    std::snprintf(text, sizeof text, "%.3f s", value == value ? value : 0.0);
    return text;
}

void add_finding(std::vector<finding> &out, findings::tag tag, bool failure, const std::string &what, const tally &t,
                 const program_stream::stream_info *stream, const std::string &limit) {
    // An empty tally adds nothing, so a caller needs no test of its own.
    if (t.count == 0) return;
    finding f;
    f.code = tag;
    f.level = failure ? findings::severity::failure : findings::severity::warning;
    f.count = t.count;
    f.offset = t.offset;
    f.time_s = t.time_s;
    if (stream != nullptr) {
        f.stream_id = stream->id;
        // Substreams are told apart in private stream 1; elsewhere -1 marks none.
        f.substream = stream->id == formats::private_stream_1 ? stream->substream : -1;
    }
    f.found = t.found;
    f.limit = limit;
    std::string where;
    if (stream != nullptr) where += " in stream " + program_stream::stream_name(*stream);
    if (t.count > 1) where += ", " + std::to_string(t.count) + " times, the first";
    // A negative offset means that the finding has no place in the file. Three occurrences from
    // byte 2048 at 1.5 s read ", 3 times, the first at byte offset 2048 (1.500 s)".
    if (t.offset >= 0) where += " at byte offset " + std::to_string(t.offset) + " (" + seconds(t.time_s) + ")";
    f.text = std::string(findings::tag_name(tag)) + ":" + what + where + ": " + t.found + "; " + limit;
    out.push_back(std::move(f));
}

}  // namespace detail
}  // namespace file_judge
