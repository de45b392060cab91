/*
 * Gathers the figures for a plot while a program stream is walked, sorted by stream and second,
 * and hands them over as one document. A unit or picture is booked only when the next one begins
 * or the part ends, because its size is known only then; until that time it waits in tracks_ or
 * the picture_ fields. The first video stream to deliver a unit is the one whose VBV and GOPs are
 * followed. end() has to come before take(), or the last unit and picture are missing.
 */
#include "collector.h"

#include <algorithm>
#include <cstdio>

#include "stream_ids.h"

namespace plot {
namespace {

constexpr double ticks_per_second = formats::clock_hz;
constexpr std::size_t none = static_cast<std::size_t>(-1);

// A bucket, the series grown to it when it is new: rarely, out of line.
template <typename T>
[[gnu::cold, gnu::noinline]] T &grow(std::vector<T> &v, std::size_t i, T fill) {
    // Skipped buckets get the fill as well: growing a series of 3 for bucket 7 makes it 8 long,
    // with 3 to 7 filled.
    v.resize(i + 1, fill);
    return v[i];
}
template <typename T>
T &at(std::vector<T> &v, std::size_t i, T fill) {
    return i < v.size() ? v[i] : grow(v, i, fill);
}

bool is_video(program_stream::codec c) {
    return c == program_stream::codec::mpeg1_video || c == program_stream::codec::mpeg2_video;
}

}  // namespace

collector::collector(const program_stream::probe_result &result, const program_stream::delivery_replay &clock)
    : result_(result), clock_(clock) {
    hear_no_stamps();
    hear_no_payloads();
}

stream_series &collector::series(std::size_t stream) {
    return at(doc_.streams, stream, stream_series{});
}

void collector::close_unit(std::size_t stream, long long end) {
    track &t = tracks_[stream];
    if (!t.open) return;
    t.open = false;
    // A unit opened at position 1000 and closed at 5000 adds 4000 bytes, all to the second of its
    // decode time.
    const long long bytes = std::max(0LL, end - t.open_position);
    const std::size_t second = second_of(t.open_seconds);
    if (second >= max_seconds) return;
    at(series(stream).bytes, second, 0LL) += bytes;
    if (stream != video_) return;
    const auto step = vbv_.remove(bytes, t.open_decode, result_.streams[stream].video);
    if (!step.judged) return;
    double &low = at(doc_.vbv_min, second, -1.0), &high = at(doc_.vbv_max, second, -1.0);
    // A negative low means nothing was noted in this second yet; without that test -1 would stay
    // the minimum.
    low = low < 0 ? step.after : std::min(low, step.after);
    high = std::max(high, step.before);
    at(doc_.vbv_underflows, second, 0LL) += step.underflow ? 1 : 0;
    doc_.vbv_size_bits = vbv_.size_bits();
}

void collector::unit(std::size_t stream, long long position, long long decode_time) {
    if (stream >= tracks_.size()) tracks_.resize(stream + 1);
    if (video_ == none && is_video(result_.streams[stream].kind)) video_ = stream;
    // Must run before the track is overwritten, since it needs the old unit's position and times.
    close_unit(stream, position);
    track &t = tracks_[stream];
    t.open = true;
    t.open_position = position;
    t.open_decode = decode_time;
    t.open_seconds = clock_.file_seconds(decode_time);
}

// A stream's last unit ends at its last byte so far.
void collector::close_units() {
    for (std::size_t i = 0; i < tracks_.size(); ++i) close_unit(i, result_.streams[i].payload_bytes);
}

void collector::close_picture(long long end, double end_s) {
    if (!picture_open_ || doc_.gops.empty()) return;
    picture_open_ = false;
    plot::gop &g = doc_.gops.back();
    const long long bytes = std::max(0LL, end - picture_position_);
    g.bytes += bytes;
    // Types 1 to 3 go to slots 0 to 2; another type counts in the GOP's total alone.
    if (picture_type_ >= 1 && picture_type_ <= 3) g.type_bytes[picture_type_ - 1] += bytes;
    g.seconds = std::max(g.seconds, end_s - g.start_s);
}

void collector::picture(std::size_t stream, const program_stream::picture_info &p) {
    if (stream != video_) return;
    // A picture without a time of its own is put where the one before it stops showing.
    const double at_s = p.timed ? clock_.file_seconds(p.decode_time) : picture_s_;
    // Closed before a new GOP is added, so that the old picture's bytes stay with its own GOP.
    close_picture(p.position, at_s);
    if (p.after_gop || doc_.gops.empty()) {
        // The next GOP's start replaces the length close_picture() estimated: starts at 2.0 s and
        // 2.5 s give 0.5 s.
        if (!doc_.gops.empty()) doc_.gops.back().seconds = std::max(0.0, at_s - doc_.gops.back().start_s);
        doc_.gops.push_back({});
        doc_.gops.back().start_s = at_s;
    }
    static constexpr char letters[] = "?IPBD";
    std::string &pictures = doc_.gops.back().pictures;
    if (pictures.size() < max_gop_letters) pictures += letters[p.coding_type >= 1 && p.coding_type <= 4 ? p.coding_type : 0];
    picture_position_ = p.position;
    picture_type_ = p.coding_type;
    picture_open_ = true;
    // The ticks run at 27 MHz, so 1080000 of them put the next picture 0.04 s on.
    picture_s_ = at_s + static_cast<double>(p.display_ticks) / ticks_per_second;
}

void collector::part_start(const program_stream::part &) {
    close_units();
    if (video_ != none) close_picture(result_.streams[video_].payload_bytes, picture_s_);
    // close_units() still feeds vbv_, so the restart has to follow it.
    vbv_.restart();
}

void collector::end() {
    close_units();
    if (video_ != none) close_picture(result_.streams[video_].payload_bytes, picture_s_);
}

void collector::buffer(std::size_t stream, double seconds, long long peak, long long bound) {
    const std::size_t second = second_of(seconds);
    if (second >= max_seconds) return;
    stream_series &s = series(stream);
    // The fill of -1 keeps a second without a report apart from one with a peak of 0.
    long long &high = at(s.buffer_max, second, -1LL);
    high = std::max(high, peak);
    s.buffer_bound = std::max(s.buffer_bound, bound);
}

void collector::late(std::size_t stream, double seconds) {
    const std::size_t second = second_of(seconds);
    if (second < max_seconds) ++at(series(stream).late, second, 0LL);
}

document collector::take() {
    document d = std::move(doc_);
    d.duration_s = result_.duration_seconds();
    d.streams.resize(std::min(d.streams.size(), result_.streams.size()));
    for (std::size_t i = 0; i < d.streams.size(); ++i) {
        const program_stream::stream_info &s = result_.streams[i];
        char id[16];
        if (s.substream != 0)
            std::snprintf(id, sizeof id, "0x%02X/0x%02X ", s.id, s.substream);
        else
            std::snprintf(id, sizeof id, "0x%02X ", s.id);
        d.streams[i].name = id + std::string(program_stream::codec_name(s.kind, s.audio.layer));
        d.streams[i].video = is_video(s.kind);
    }
    // A moved-from document has no certain contents, so a blank one takes its place.
    doc_ = document{};
    return d;
}

}  // namespace plot
