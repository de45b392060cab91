// The judge's events: packs, the clock, packets' stamps, GOPs, VOBUs and
// the video's buffer, tallied as the walk goes.
#include <algorithm>

#include "file_judge.h"
#include "judge_state.h"

namespace file_judge {

using detail::seconds;
using detail::walk_state;
using program_stream::codec;

// Measures a disc stream against its format's limits as walk events arrive, and turns the tallies
// into findings afterwards. Packets that leave nothing to count take a short inline path; the rest
// go through the hear_ functions, and either way the event is then handed to the next listener.
// Packs, GOPs, VOBUs and coded units are judged only when a successor or the end arrives, since
// their size is unknown before that. A clock that goes back stays pending until the following
// event shows whether its pack begins with a system header. The end event has to come before the
// findings are asked for, because it closes what is still open and sets the end time.
struct judge::state : walk_state {
    using walk_state::walk_state;

    bool is_video(std::size_t i) const { return program_stream::is_video(result.streams[i]); }
    // Ticks of one field of the video, 0 before its sequence header.
    double field_ticks() const {
        if (video == detail::none) return 0;
        const auto &v = result.streams[video].video;
        // At 25 frames per second this is 27,000,000 * 1 / (2 * 25) = 540,000 ticks. A rate not
        // known yet gives 0, which makes a VOBU's length 0 and so raises no finding.
        return v.frame_rate_num > 0
                   ? static_cast<double>(formats::clock_hz) * static_cast<double>(v.frame_rate_den) /
                         (2.0 * static_cast<double>(v.frame_rate_num))
                   : 0;
    }
    // Forgets what is only comparable within one clock: each stream's last decode time, the
    // reference stamp for the field check and the buffer model. Without it, the first stamps after
    // a restart would be tallied as out of order.
    void new_segment() {
        for (auto &s : streams) s.last_decode = -1;
        first_video_stamp = -1;
        vbv.restart();
    }
    // A backwards SCR is a reset when its pack starts with a system
    // header, as a joined file's first pack and every DVD navigation pack
    // do; any other pack's is a clock that goes back. A cell restart is
    // neither: a title's cells may each have their own clock.
    void settle_back(bool reset) {
        // Callers may settle at any event; only the first one after the backwards SCR has an
        // effect, so that event decides which tally is used.
        if (!back_pending) return;
        back_pending = false;
        const auto found = [&] { return "from " + seconds(clock(back_from)) + " to " + seconds(clock(back_to)); };
        // A cell restart is matched by offset, so its part has to be announced before the clock is
        // settled. It skips the tally but still starts a new segment below.
        if (back_offset != cell_restart) (reset ? scr_reset : scr_back).add(back_offset, now(), found);
        new_segment();
    }
    // A video header of `stream`: the first makes it the judged video;
    // true when it is that video.
    bool hear_video_header(std::size_t stream) {
        if (back_pending) settle_back(false);
        // The choice is made once and kept: headers of a second video stream return false below,
        // so its GOPs and pictures are not judged.
        if (video == detail::none && is_video(stream)) video = stream;
        if (stream != video) return false;
        // A sequence or GOP header is a proper start for a VOBU's video, so the picture that
        // follows must not be tallied as starting inside a GOP.
        vobu_awaits_video = false;
        return true;
    }
    long long cell_restart = -1;  // the offset of the latest part that is a cell restart
    // Not owned, and may be null; whoever passes it keeps it alive for the whole walk.
    program_stream::walk_listener *next = nullptr;  // hears the walk after the judge

    // The walk's events as the judge hears them; a stamped packet's, heard
    // for most packets, inline in its one caller.
    void hear_pack(long long offset, long long scr, long long mux_rate, long long sector);
    void hear_data(std::size_t stream, long long offset, long long position, long long length);
    inline void hear_stamps(std::size_t stream, long long offset, long long pts_90khz, long long dts_90khz);
    void hear_unit(std::size_t stream, long long position, long long decode_time);
    void hear_end();
    // The whole judgement, then the event passed on: out of line, so that
    // the events judged inline keep nothing across a call.
    [[gnu::noinline]] void pack_whole(long long offset, long long scr, long long mux_rate, long long sector) {
        hear_pack(offset, scr, mux_rate, sector);
        if (next != nullptr) next->pack(offset, scr, mux_rate, sector);
    }
    [[gnu::noinline]] void data_whole(std::size_t stream, long long offset, long long position, long long length,
                                      long long buffer_bound) {
        hear_data(stream, offset, position, length);
        if (next != nullptr) next->data(stream, offset, position, length, buffer_bound);
    }
    [[gnu::noinline]] void stamps_whole(std::size_t stream, long long offset, long long pts, long long dts) {
        hear_stamps(stream, offset, pts, dts);
        if (next != nullptr && next->hears_stamps()) next->stamps(stream, offset, pts, dts);
    }
    // A pack the file's end cuts short is no pack size: `sized` is false.
    void close_pack(long long end, long long zero_sectors, bool sized = true) {
        // Blank sectors between two packs belong to neither. With 2048-byte sectors, a pack at 0
        // and the next at 6144 with two blank sectors between gives 6144 - 0 - 4096 = 2048 bytes.
        const long long size = end - pack_offset - zero_sectors * result.sector_bytes;
        if (sized && size != pack_bytes)
            pack_size.add(pack_offset, now(), [&] { return std::to_string(size) + " bytes"; });
        // Navigation payloads are not in this count, so the PCI and DSI of one pack do not trip
        // it.
        if (pack_packets > 1)
            packets_per_pack.add(pack_offset, now(), [&] { return std::to_string(pack_packets) + " packets"; });
    }
    // A navigation pack carries its PCI and its DSI, two packets.
    void close_nav_pack() {
        // nav_pack is -1 until the first navigation payload, so the first call, made when that
        // payload opens a pack, judges nothing.
        if (nav_pack >= 0 && nav_packets < 2)
            nav_half.add(nav_offset, nav_time, [] { return "a navigation pack of one packet"; });
    }
    void close_gop() {
        if (!in_gop) return;
        // Rounds an unpaired field up to a frame: 37 fields count as 19 frames.
        const long long frames = (gop_fields + 1) / 2;
        const auto &v = result.streams[video].video;
        // Compared by multiplying, so that 25/1 and 50/2 both count as 25 Hz without a division.
        // Every other rate takes the 30 Hz limit, and a limit of 0 turns the check off.
        const int most = v.frame_rate_num == 25 * v.frame_rate_den ? limits.max_gop_frames_25 : limits.max_gop_frames_30;
        if (most > 0 && frames > most)
            gop_long.add(gop_offset, gop_time, [&] { return std::to_string(frames) + " coded frames"; });
    }
    void close_vobu() {
        if (!in_vobu || limits.max_vobu_ticks == 0) return;
        // Counts display time, not coded frames: at 25 Hz, 51 fields are 51 * 540,000 = 27,540,000
        // ticks, or 1.02 s, which is over a limit of one second.
        const double ticks = static_cast<double>(vobu_fields) * field_ticks();
        if (ticks > static_cast<double>(limits.max_vobu_ticks))
            vobu_long.add(vobu_offset, vobu_time, [&] { return seconds(ticks / formats::clock_hz) + " of pictures"; });
    }
    // Takes the unit that began at vbv_position out of the buffer model at its own decode time.
    // Callers check that vbv_decode is not negative first, which also means the video stream is
    // known.
    void vbv_remove(long long bytes) {
        const auto step = vbv.remove(bytes, vbv_decode, result.streams[video].video);
        if (!step.underflow) return;
        vbv_underflow.add(vbv_offset, now(), [&] {
            return "a picture of " + std::to_string(bytes * 8) + " bits with " +
                   std::to_string(static_cast<long long>(step.before)) + " in the buffer";
        });
    }
};

// Maps a position in a stream's payload bytes to a file offset, using only the two latest
// payloads. Say the previous one is at offset 1000, position 0, and the latest at 3048, position
// 2000: position 1990 gives 2990 and 2010 gives 3058. Anything older than the previous payload is
// clamped to its start, and a stream with no payload yet gives -1.
long long walk_state::offset_of(std::size_t stream, long long position) const {
    const stream_state &s = streams[stream];
    if (s.data_offset < 0) return -1;
    if (position >= s.data_position || s.prev_offset < 0) return s.data_offset + std::max(0LL, position - s.data_position);
    return s.prev_offset + std::max(0LL, position - s.prev_position);
}

// The state keeps a reference to `result`, not a copy: it is read during the walk and again when
// the findings are made, so it must outlive the judge.
judge::judge(formats::disc_format format, const program_stream::probe_result &result, program_stream::walk_listener *next)
    : state_(std::make_unique<state>(format, result)) {
    state_->next = next;
}
// Defined here because destroying the state needs its complete type, which only this file has.
judge::~judge() = default;

// Each event is judged, then passed on. The packs, payloads and stamps
// of every packet that leave nothing to count are judged here, as the
// whole judgement would judge them; only the others pay for its call.
void judge::pack(long long offset, long long scr, long long mux_rate, long long sector) {
    state &w = *state_;
    // Each test matches something hear_pack would tally or treat specially: a pending clock, the
    // first pack, a backwards SCR, a mux rate out of range, several packets, blank sectors before
    // this pack, or a wrong size for the last one. A check added to hear_pack needs its condition
    // here too, or ordinary packs will bypass it.
    if (w.back_pending || w.packs == 0 || scr < w.scr || mux_rate < w.mux_low || mux_rate > w.mux_high ||
        w.pack_packets > 1 || sector != w.pack_sector + 1 || offset - w.pack_offset != w.pack_bytes) [[unlikely]]
        return w.pack_whole(offset, scr, mux_rate, sector);
    w.scr = scr;
    w.pack_offset = offset;
    w.pack_sector = sector;
    w.pack_packets = 0;
    ++w.packs;
    if (w.next != nullptr) w.next->pack(offset, scr, mux_rate, sector);
}

void judge::data(std::size_t stream, long long offset, long long position, long long length,
                 long long buffer_bound) {
    state &w = *state_;
    detail::stream_state &s = w.streams[stream];
    // A stream's first payload takes the long way because that is where its first offset and
    // navigation flag are set; navigation payloads always do, as they open VOBUs.
    if (w.back_pending || s.first_offset < 0 || s.navigation) [[unlikely]]
        return w.data_whole(stream, offset, position, length, buffer_bound);
    s.prev_offset = s.data_offset, s.prev_position = s.data_position;
    s.data_offset = offset, s.data_position = position;
    s.end_position = position + length;
    ++w.pack_packets;
    if (w.next != nullptr) w.next->data(stream, offset, position, length, buffer_bound);
}

void judge::stamps(std::size_t stream, long long offset, long long pts, long long dts) {
    state &w = *state_;
    // A packet without a PTS has nothing to judge unless it has to settle a pending clock.
    if (w.back_pending || pts >= 0) return w.stamps_whole(stream, offset, pts, dts);
    if (w.next != nullptr && w.next->hears_stamps()) w.next->stamps(stream, offset, pts, dts);
}

void judge::unit(std::size_t stream, long long position, long long decode_time) {
    state_->hear_unit(stream, position, decode_time);
    if (state_->next != nullptr) state_->next->unit(stream, position, decode_time);
}

void judge::end() {
    state_->hear_end();
    if (state_->next != nullptr) state_->next->end();
}

void judge::part_start(const program_stream::part &p) {
    // Only noted here; settle_back compares it later with the offset of the pack whose clock went
    // back.
    if (p.cell_restart) state_->cell_restart = p.offset;
    if (state_->next != nullptr) state_->next->part_start(p);
}

void judge::state::hear_pack(long long offset, long long scr, long long mux_rate, long long sector) {
    state &w = *this;
    if (w.back_pending) w.settle_back(false);
    if (w.packs > 0) {
        const long long zeros = sector - w.pack_sector - 1;
        w.zero_sectors_between += zeros;
        // Comes before the clock is moved, so that a finding carries the time of the pack being
        // closed and not of the new one.
        w.close_pack(offset, zeros);
        if (scr < w.scr) {
            w.back_pending = true, w.back_offset = offset, w.back_from = w.scr, w.back_to = scr;
            // Shifts the origin by the size of the jump, so stream time neither falls nor leaps.
            // With an origin of 0, a clock going from 1000 to 200 moves the origin to -800, and
            // 200 + 800 is still 1000.
            w.time_origin -= w.scr - scr;
        }
    } else {
        w.first_scr = scr;
        w.time_origin = scr;
    }
    w.scr = scr;
    if (mux_rate < w.mux_low || mux_rate > w.mux_high) w.mux_rate.add(offset, w.now(), [&] { return std::to_string(mux_rate) + " units"; });
    w.pack_offset = offset;
    w.pack_sector = sector;
    w.pack_packets = 0;
    ++w.packs;
}

// Passed on unjudged: the judge recognises navigation packs from the data events of their stream.
void judge::navigation(long long offset, const std::uint8_t *payload, std::size_t size) {
    if (state_->next != nullptr) state_->next->navigation(offset, payload, size);
}

void judge::system_header(long long offset) {
    // The one place a backwards clock is settled as a reset. It works only while this event comes
    // before any other that settles, such as the pack's payload.
    state_->settle_back(true);
    if (state_->next != nullptr) state_->next->system_header(offset);
}

void judge::state::hear_data(std::size_t stream, long long offset, long long position, long long length) {
    state &w = *this;
    if (w.back_pending) w.settle_back(false);
    detail::stream_state &s = w.streams[stream];
    s.prev_offset = s.data_offset, s.prev_position = s.data_position;
    s.data_offset = offset, s.data_position = position;
    s.end_position = position + length;
    if (s.first_offset < 0) {
        s.first_offset = offset, s.first_time = w.now();
        s.navigation = w.result.streams[stream].kind == codec::navigation;
    }
    if (!s.navigation) {
        ++w.pack_packets;
        return;
    }
    // The running pack count serves as the pack's identity, so a second navigation payload under
    // the same count belongs to the same navigation pack.
    if (w.nav_pack == w.packs) {  // PCI and DSI: one navigation pack
        ++w.nav_packets;
        return;
    }
    w.close_nav_pack();
    w.nav_pack = w.packs;
    w.nav_packets = 1;
    w.nav_offset = w.pack_offset;
    w.nav_time = w.now();
    // The old VOBU has to be judged before its field count, offset and time are overwritten below.
    w.close_vobu();
    w.in_vobu = true;
    w.vobu_fields = 0;
    w.vobu_offset = w.pack_offset;
    w.vobu_time = w.now();
    ++w.vobus;
    w.vobu_awaits_video = true;
}

void judge::state::hear_stamps(std::size_t stream, long long offset, long long pts_90khz, long long dts_90khz) {
    state &w = *this;
    if (w.back_pending) w.settle_back(false);
    if (pts_90khz < 0) return;
    const long long pts = pts_90khz * 300, dts = dts_90khz >= 0 ? dts_90khz * 300 : -1;
    detail::stream_state &s = w.streams[stream];
    // Without a DTS a picture or frame is decoded when it is presented, so the PTS stands in.
    const long long decode = dts >= 0 ? dts : pts;
    if (dts >= 0 && pts < dts)
        s.stamp_order.add(offset, w.now(), [&] { return "a PTS before its DTS"; });
    else if (s.last_decode >= 0 && decode < s.last_decode)
        s.stamp_order.add(offset, w.now(), [&] {
            return "a decode time of " + seconds(walk_state::clock(decode)) + " after " +
                   seconds(walk_state::clock(s.last_decode));
        });
    // Updated even after a fault, so one jump backwards counts once and not again for every later
    // stamp. Equal decode times are accepted.
    s.last_decode = decode;
    if (stream != w.video) return;
    // Video stamps fall on whole fields of the first, within a 90 kHz tick:
    // in units of 1/(2 num) tick a field is 27e6 den, the tick 2 num.
    if (w.first_video_stamp < 0) {
        w.first_video_stamp = pts;
        return;
    }
    if (w.rate_num <= 0) {  // the sequence header follows the first stamp
        const auto &v = w.result.streams[stream].video;
        w.rate_num = v.frame_rate_num, w.rate_den = v.frame_rate_den;
        if (w.rate_num <= 0 || w.rate_den <= 0) return;
    }
    const long long field = formats::clock_hz * w.rate_den, twice = 2 * w.rate_num;
    // Reduced first, so that no product overflows however far the stamps run.
    const long long rest = (pts - w.first_video_stamp) % field * twice % field;
    // The distance to the nearest field on either side; the remainder is negative when a stamp
    // lies before the first. The 30,000 above exceeds the tolerance of 300 * 50 = 15,000 and is
    // reported as 600 ticks.
    const long long off = std::min(rest < 0 ? rest + field : rest, rest < 0 ? -rest : field - rest);
    if (off > 300 * twice)
        w.off_field.add(offset, w.now(), [&] {
            return seconds(static_cast<double>(off) / static_cast<double>(twice) / formats::clock_hz) + " off a field";
        });
}

void judge::sequence_header(std::size_t stream, long long position) {
    state &w = *state_;
    // Stays set until the next picture, which is how a GOP header can tell that a sequence header
    // came since the last one.
    if (w.hear_video_header(stream)) w.sequence_pending = true;
    if (w.next != nullptr) w.next->sequence_header(stream, position);
}

void judge::gop(std::size_t stream, long long position) {
    state &w = *state_;
    if (w.hear_video_header(stream)) {
        // Judges the previous GOP while its field count and offset are still there; the first call
        // finds none open.
        w.close_gop();
        const long long offset = w.offset_of(stream, position);
        ++w.gops;
        if (w.limits.sequence_header_per_gop && !w.sequence_pending)
            w.sequence_missing.add(offset, w.now(), [] { return "a GOP header with no sequence header before it"; });
        w.in_gop = true;
        w.gop_fields = 0;
        w.gop_offset = offset;
        w.gop_time = w.now();
    }
    if (w.next != nullptr) w.next->gop(stream, position);
}

// A GOP counts coded frames, a field pair once; a VOBU the fields shown,
// a repeated first field too.
void judge::picture(std::size_t stream, const program_stream::picture_info &p) {
    state &w = *state_;
    if (stream == w.video) {
        // A VOBU's video starts with a sequence header or a GOP, not inside one.
        if (w.vobu_awaits_video) {
            w.vobu_awaits_video = false;
            w.nav_missing.add(w.offset_of(stream, p.position), w.now(), [] {
                return "a VOBU whose video starts with a picture, not a sequence header or GOP";
            });
        }
        w.sequence_pending = false;
        const bool field = p.structure != 3;
        w.gop_fields += field ? 1 : 2;
        // With repeated first fields on every other frame, four frames add 3 + 2 + 3 + 2 = 10
        // fields here, but 8 to the GOP, which are 4 coded frames.
        w.vobu_fields += field ? 1 : p.repeat_first_field ? 3 : 2;
    }
    if (w.next != nullptr) w.next->picture(stream, p);
}

void judge::state::hear_unit(std::size_t stream, long long position, long long decode_time) {
    state &w = *this;
    if (stream != w.video) return;
    // A unit's size is known only once the next one starts, so each call removes the unit before
    // it. A negative decode time means there is none to remove.
    if (w.vbv_decode >= 0) w.vbv_remove(position - w.vbv_position);
    w.vbv_position = position;
    w.vbv_offset = w.offset_of(stream, position);
    w.vbv_decode = decode_time;
}

void judge::state::hear_end() {
    state &w = *this;
    w.settle_back(false);
    const auto &r = w.result;
    // Blank sectors not yet counted between packs must trail the last one: 5 in all with 3 between
    // leaves 2. A partial blank sector is excluded by ending at its start, and a last pack that is
    // itself cut is not judged for size, since judge_reading reports the cut.
    if (w.packs > 0)
        w.close_pack(r.cut_in == program_stream::cut_place::blank_sector ? r.cut_start : r.bytes,
                     r.zero_sectors - w.zero_sectors_between, !r.cut || r.cut_pack != w.pack_offset);
    // Set after the clock is settled and the last pack closed; judge_cut uses it as the time of
    // its finding.
    w.end_time = w.now();
    w.close_gop();
    w.close_vobu();
    w.close_nav_pack();
    // No unit follows the last one, so the end of the stream's payload marks where it stops.
    if (w.video != detail::none && w.vbv_decode >= 0) w.vbv_remove(w.streams[w.video].end_position - w.vbv_position);
}

std::vector<finding> judge::findings() const {
    const state &w = *state_;
    std::vector<finding> out;
    const std::string name = w.limits.name;
    const auto size = std::to_string(w.limits.pack_size);
    detail::add_finding(out, findings::tag::F001, true, "Packs that are not " + size + " bytes", w.pack_size, nullptr,
                        name + " packs are " + size + " bytes" +
                            (w.limits.pack_size == 2324 ? ", each a whole sector" : ""));
    detail::add_finding(out, findings::tag::F002, true, "Packs with more than one packet", w.packets_per_pack, nullptr,
                        name + " packs carry one packet each");
    const std::string units = std::to_string(w.limits.max_mux_units);
    detail::add_finding(out, findings::tag::F003, w.limits.mux_rate_failure, "Packs declaring a mux rate off the format's",
                        w.mux_rate, nullptr,
                        name + (w.limits.mux_units_exact ? " declares exactly " : " declares at most ") + units + " units");
    const program_stream::stream_info *video = w.video == detail::none ? nullptr : &w.result.streams[w.video];
    // With pictures but no navigation pack at all, one finding stands for the whole file, as there
    // are no VOBUs to tally. A file without GOPs does not get it.
    if (w.limits.navigation && w.vobus == 0 && w.gops > 0) {
        detail::tally none_at_all;
        none_at_all.add(0, 0, [] { return "no navigation packs at all"; });
        detail::add_finding(out, findings::tag::F004, true, "No VOBU starts with a navigation pack (PCI and DSI)", none_at_all, video,
                            "DVD starts every VOBU with a navigation pack");
    } else {
        detail::add_finding(out, findings::tag::F004, true, "VOBUs that start inside a GOP", w.nav_missing, video,
                            "a DVD VOBU starts with a navigation pack, its video with a sequence header or GOP");
    }
    detail::add_finding(out, findings::tag::F006, true, "Navigation packs without both PCI and DSI", w.nav_half, nullptr,
                        "a DVD navigation pack carries a PCI and a DSI packet");
    detail::add_finding(out, findings::tag::F005, true, "VOBUs longer than 1 s", w.vobu_long, video,
                        "a DVD VOBU lasts at most 1 s");
    const std::string gop_limit = "at most " + std::to_string(w.limits.max_gop_frames_25) + " coded frames at 25 Hz, " +
                                  std::to_string(w.limits.max_gop_frames_30) + " at 29.97 Hz (a field pair counts once)";
    detail::add_finding(out, findings::tag::F014, true, "GOPs longer than " + name + " allows", w.gop_long, video, gop_limit);
    detail::add_finding(out, findings::tag::F015, true, "GOPs without a sequence header", w.sequence_missing, video,
                        name + " starts every GOP with a sequence header");
    detail::add_finding(out, findings::tag::F018, true, "Pictures the video buffer does not hold in time at the declared rate",
                        w.vbv_underflow, video, "the VBV model at the declared rate never underflows");
    detail::add_finding(out, findings::tag::F030, true, "The SCR goes back", w.scr_back, nullptr,
                        "SCRs rise, or start again in a pack that begins with a system header");
    detail::add_finding(out, findings::tag::F031, false, "The SCR starts again (a joined stream)", w.scr_reset, nullptr,
                        "one clock per title; players follow a restart");
    // Bounded by both sizes, because the judge's own array has a fixed length while the result
    // lists the streams found.
    for (std::size_t i = 0; i < w.result.streams.size() && i < w.streams.size(); ++i)
        detail::add_finding(out, findings::tag::F032, true, "Time stamps out of order", w.streams[i].stamp_order,
                            &w.result.streams[i], "decode times rise, and no PTS precedes its DTS");
    detail::add_finding(out, findings::tag::F034, false, "Video time stamps off whole fields", w.off_field, video,
                        "every stamp a whole number of fields after the first, within a 90 kHz tick");
    detail::judge_headers(w, out);
    detail::judge_reading(w, out);
    // Failures come first, then the rest, each by code. The stable sort keeps findings with the
    // same code, such as F032 for several streams, in stream order.
    std::stable_sort(out.begin(), out.end(), [](const finding &a, const finding &b) {
        return a.failure() != b.failure() ? a.failure() : a.code < b.code;
    });
    return out;
}

}  // namespace file_judge
