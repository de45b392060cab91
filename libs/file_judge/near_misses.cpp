// A file that looks like a disc format by its pictures but misses what
// makes the format: said, since --probe then reads it as plain MPEG.
#include "judge_state.h"

namespace file_judge {

// Judges the first video stream only; without one whose header was seen there is no picture size
// to compare, and the result is empty. The branches split by codec, so at most one finding comes
// back.
std::vector<finding> near_misses(const program_stream::probe_result &r) {
    std::vector<finding> out;
    const program_stream::stream_info *video = r.first_video();
    if (video == nullptr || !video->header_seen) return out;
    const auto &v = video->video;
    // Compares the size and the flag of the video standard, not the row's frame rate: 352x240
    // MPEG-1 matches the VCD table at any rate, 352x240 MPEG-2 never does.
    const auto has = [&](const formats::picture_size *p, std::size_t n, bool mpeg2) {
        for (std::size_t i = 0; i < n; ++i)
            if (p[i].width == v.width && p[i].height == v.height && (mpeg2 ? p[i].mpeg2 : p[i].mpeg1)) return true;
        return false;
    };
    const bool mpeg2 = video->kind == program_stream::codec::mpeg2_video;
    const std::string size = std::to_string(v.width) + "x" + std::to_string(v.height) + (mpeg2 ? " MPEG-2" : " MPEG-1");
    detail::tally t;
    // The pack size parts the cases: 720x480 MPEG-2 needs DVD's own 2048 to give F040, while
    // 352x288 MPEG-1 gives F041 at 2048 and nothing at VCD's 2324.
    if (mpeg2 && r.pack_size == formats::dvd.pack_size && !r.navigation_packs &&
        has(formats::dvd.pictures, formats::dvd.picture_count, true)) {
        t.add(-1, -1, [&] { return size + " video in 2048-byte packs without navigation packs"; });
        detail::add_finding(out, findings::tag::F040, false, "The file looks like DVD but is not one", t, video,
                            "read as plain MPEG-2; --as dvd judges it as DVD");
    } else if (!mpeg2 && r.pack_size != formats::vcd.pack_size &&
               has(formats::vcd.pictures, formats::vcd.picture_count, false)) {
        t.add(-1, -1, [&] { return size + " video in packs of " + std::to_string(r.pack_size) + " bytes, not " +
                               std::to_string(formats::vcd.pack_size); });
        detail::add_finding(out, findings::tag::F041, false, "The file looks like VCD but is not one", t, video,
                            "read as plain MPEG-1; --as vcd judges it as VCD");
    }
    return out;
}

}  // namespace file_judge
