// How the file reads as a whole: the blank sectors a rip leaves where it
// could not read the disc, and a file that ends inside a pack.
#include "judge_state.h"

namespace file_judge::detail {
namespace {

using program_stream::cut_place;

// A VCD multiplexer pads with empty sectors, as the White Book allows, so
// on VCD they tell nothing; DVD and SVCD fill every sector with a pack.
void judge_blank(const walk_state &w, std::vector<finding> &out) {
    const auto &r = w.result;
    if (r.zero_runs == 0 || w.format == formats::disc_format::vcd) return;
    const std::string size = std::to_string(r.sector_bytes);
    tally t;
    t.count = r.zero_runs;
    t.offset = r.blank.front().offset;
    t.time_s = r.blank.front().time_s;
    const long long first = r.blank.front().sectors;
    t.found = std::to_string(first) + (first == 1 ? " sector of " : " sectors of ") + size + " bytes" +
              (r.zero_runs > 1 ? ", " + std::to_string(r.zero_sectors) + " in all" : std::string());
    add_finding(out, findings::tag::F007, false, "Blank sectors (all zero bytes, what a rip leaves where it could not read)", t,
                nullptr, std::string(w.limits.name) + " holds a pack in every sector: the picture or sound there is missing");
}

// dvdauthor stops at a partial sector; vcdimager refuses a pack cut inside
// its header (or before its first packet's start code is whole) and leaves
// out one cut later.
void judge_cut(const walk_state &w, std::vector<finding> &out) {
    const auto &r = w.result;
    if (!r.cut) return;
    const std::string name = w.limits.name;
    const long long sector = w.pack_bytes;
    const bool blank = r.cut_in == cut_place::blank_sector;
    const long long start = blank ? r.cut_start : r.cut_pack;
    if (start < 0) return;
    const long long has = r.cut_offset - start;
    tally t;
    t.add(start, w.end_time, [&] {
        std::string found = std::to_string(has) + " bytes";
        if (has < sector) found += " of " + std::to_string(sector) + ", " + std::to_string(sector - has) + " missing";
        if (r.cut_in == cut_place::pack_header) found += ", the cut inside its pack header";
        if (r.cut_in == cut_place::packet) found += ", the cut inside the packet at byte offset " + std::to_string(r.cut_start);
        return found;
    });
    const bool failure = w.format == formats::disc_format::dvd || r.cut_in == cut_place::pack_header;
    const std::string whole = "a " + name + " pack is a whole " + std::to_string(sector) + "-byte sector";
    const std::string limit = w.format == formats::disc_format::dvd ? whole + ": dvdauthor stops at a partial one"
                              : failure             ? whole + ": vcdimager refuses one cut in its header"
                                                    : whole + ": vcdimager leaves out one cut after its header";
    add_finding(out, findings::tag::F008, failure, blank ? "The file ends inside a blank sector" : "The file ends inside a pack", t,
                nullptr, limit);
}

}  // namespace

void judge_reading(const walk_state &w, std::vector<finding> &out) {
    judge_blank(w, out);
    judge_cut(w, out);
}

}  // namespace file_judge::detail
