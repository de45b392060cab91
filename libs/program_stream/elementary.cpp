#include "elementary.h"

#include <algorithm>
#include <cstring>

#include "start_code_scan.h"

namespace program_stream::detail {
namespace {

// Frames per second by frame_rate_code, as num/den.
constexpr long long frame_rates[16][2] = {{0, 1},     {24000, 1001}, {24, 1}, {25, 1},  {30000, 1001}, {30, 1},
                                          {50, 1},    {60000, 1001}, {60, 1}, {0, 1},   {0, 1},        {0, 1},
                                          {0, 1},     {0, 1},        {0, 1},  {0, 1}};

// kbit/s by [MPEG-1 layer 1..3, MPEG-2 layer 1, MPEG-2 layers 2 and 3][index].
constexpr int mpeg_audio_kbit[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
constexpr int mpeg_audio_rates[3] = {44100, 48000, 32000};

constexpr int ac3_kbit[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr int ac3_rates[3] = {48000, 44100, 32000};
constexpr int ac3_channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};

// The unit decoded at the anchor's time plus `units` durations.
long long after_anchor(const elementary_state &s, long long units) {
    const int rate = s.info->audio.sample_rate;
    if (rate <= 0) return s.anchor;
    return s.anchor + units * s.samples_per_unit * formats::clock_hz / rate;
}

// The stamp of the packet in which a unit starting at `position` begins,
// used at most once.
const packet_stamp *take_stamp(elementary_state &s, long long position) {
    for (packet_stamp *p : {&s.stamp, &s.previous_stamp})
        if (p->valid && position >= p->begin && position < p->end) {
            p->valid = false;
            return p;
        }
    return nullptr;
}

bool take_stamp(elementary_state &s, long long position, long long &decode) {
    const packet_stamp *p = take_stamp(s, position);
    if (p != nullptr) decode = p->decode;
    return p != nullptr;
}

void emit_unit(elementary_state &s, long long position, long long decode, elementary_events &events) {
    ++s.info->units;
    if (events.listener != nullptr) events.listener->unit(s.index, position, decode);
}

// An audio unit at `position`: its own stamp, or the anchor's time.
void audio_unit(elementary_state &s, long long position, elementary_events &events) {
    long long stamped;
    if (take_stamp(s, position, stamped)) {
        s.anchor = stamped;
        s.anchored = true;
        s.units_since_anchor = 0;
    }
    if (!s.anchored) {  // no time yet: a unit to count, not to judge
        ++s.info->units;
        return;
    }
    emit_unit(s, position, after_anchor(s, s.units_since_anchor), events);
    ++s.units_since_anchor;
}

// ---- video ----

// A picture's display time by the fields it shows: T for a frame, T/2 for
// a field picture; with repeat_first_field 1.5T, or in a progressive
// sequence 2T (3T when the top field comes first too).
long long display_ticks(const elementary_state &s, const picture_info &p) {
    const long long frame = s.frame_period;
    if (p.structure != 3) return frame / 2;
    if (!p.repeat_first_field) return frame;
    if (s.info->video.progressive_sequence) return p.top_field_first ? 3 * frame : 2 * frame;
    return frame * 3 / 2;
}

// The fields it shows: a field picture one, a frame two, three with
// repeat_first_field; in a progressive sequence two or three frames.
long long shown_fields(const elementary_state &s, const picture_info &p) {
    if (p.structure != 3) return 1;
    if (!p.repeat_first_field) return 2;
    if (s.info->video.progressive_sequence) return p.top_field_first ? 6 : 4;
    return 3;
}

void sequence_header(elementary_state &s, const std::uint8_t *h) {
    video_header &v = s.info->video;
    if (s.info->header_seen) return;  // the first one describes the stream
    s.info->header_seen = true;
    v.width = (h[0] << 4) | (h[1] >> 4);
    v.height = ((h[1] & 0x0F) << 8) | h[2];
    v.aspect_code = h[3] >> 4;
    v.frame_rate_code = h[3] & 0x0F;
    v.frame_rate_num = frame_rates[v.frame_rate_code][0];
    v.frame_rate_den = frame_rates[v.frame_rate_code][1];
    v.bit_rate_units = (static_cast<long long>(h[4]) << 10) | (h[5] << 2) | (h[6] >> 6);
    v.bit_rate_variable = v.bit_rate_units == 0x3FFFF;
    v.vbv_size_units = ((h[6] & 0x1F) << 5) | (h[7] >> 3);
    s.frame_period = v.frame_rate_num > 0 ? formats::clock_hz * v.frame_rate_den / v.frame_rate_num : 0;
}

void sequence_extension(elementary_state &s, const std::uint8_t *e) {
    video_header &v = s.info->video;
    if (v.mpeg2 || !s.info->header_seen) return;
    v.mpeg2 = true;
    s.info->kind = codec::mpeg2_video;
    v.progressive_sequence = (e[1] & 0x08) != 0;
    v.low_delay = (e[5] & 0x80) != 0;
    v.width |= (((e[1] & 1) << 1) | (e[2] >> 7)) << 12;
    v.height |= ((e[2] >> 5) & 3) << 12;
    // The marker of a variable rate stays the 18 low bits all ones.
    v.bit_rate_units |= static_cast<long long>(((e[2] & 0x1F) << 7) | (e[3] >> 1)) << 18;
    v.vbv_size_units |= static_cast<long long>(e[4]) << 10;
    const long long n = ((e[5] >> 5) & 3) + 1, d = (e[5] & 0x1F) + 1;
    v.frame_rate_num *= n;
    v.frame_rate_den *= d;
    s.frame_period = v.frame_rate_num > 0 ? formats::clock_hz * v.frame_rate_den / v.frame_rate_num : 0;
}

void tell_picture(elementary_state &s, const picture_info &p, elementary_events &events) {
    if (events.listener != nullptr) events.listener->picture(s.index, p);
}

// The latest picture, its headers read, told once.
void tell_read_picture(elementary_state &s, elementary_events &events) {
    if (!s.has_picture || s.picture_told) return;
    s.picture_told = true;
    tell_picture(s, s.picture, events);
}

// From the latest picture to the next in decoding time: a B picture (or
// any, when low_delay is set) by its own display time; an I or P picture by
// the display time of the I or P picture before it in coded order, which
// is shown while it is decoded; the first one by its own PTS - DTS where it
// has both, else a frame. The two fields of a pair share their step.
long long close_picture(elementary_state &s, elementary_events &events) {
    s.has_picture = false;
    picture_info &p = s.picture;
    s.info->fields += shown_fields(s, p);
    const bool field = p.structure != 3;
    const bool second = field && s.field_open;
    s.field_open = field && !second;
    long long step;
    if (p.coding_type == picture_info::bidirectional || s.info->video.low_delay) {
        step = p.display_ticks;
    } else {
        long long before = second ? s.pair_anchor_ticks : s.anchor_ticks;
        if (before < 0) before = s.shown_after > 0 ? s.shown_after : s.frame_period;
        if (!second) s.pair_anchor_ticks = before;
        step = field ? before / 2 : before;
        s.anchor_ticks = field ? s.frame_period : p.display_ticks;
    }
    if (!s.picture_told) tell_picture(s, p, events);
    if (!p.timed && s.held_count > 0) s.held[s.held_count - 1].step = step;
    return step;
}

// The units of the pictures held for want of a time, timed backwards from
// the first stamped one's `decode`, told in order before it.
void release_held(elementary_state &s, long long decode, elementary_events &events) {
    long long t = decode;
    for (int i = s.held_count - 1; i >= 0; --i) {
        t -= s.held[i].step;
        s.held[i].decode_time = t;
    }
    if (events.listener != nullptr)
        for (int i = 0; i < s.held_count; ++i) events.listener->unit(s.index, s.held[i].unit_start, s.held[i].decode_time);
    s.held_count = 0;
}

void picture_start(elementary_state &s, long long position, elementary_events &events) {
    const long long step = s.has_picture ? close_picture(s, events) : -1;
    const packet_stamp *stamp = take_stamp(s, position);
    const bool ruled = s.timed && step >= 0;
    const long long rule = ruled ? s.last_decode + step : -1;
    const long long decode = stamp != nullptr ? stamp->decode : rule;
    if (stamp != nullptr && s.held_count > 0) release_held(s, decode, events);
    s.shown_after = stamp != nullptr ? stamp->shown_after : 0;
    picture_info &p = s.picture;
    p = picture_info{};
    p.position = position;
    p.after_sequence_header = s.sequence_before;
    p.after_gop = s.gop_before;
    p.closed_gop = s.gop_before && s.closed_gop;
    p.broken_link = s.gop_before && s.broken_link;
    s.sequence_before = s.gop_before = false;
    p.display_ticks = s.frame_period;
    p.decode_time = decode;
    p.stamped = stamp != nullptr;
    p.rule_time = rule;
    p.ruled = ruled;
    p.timed = stamp != nullptr || ruled;
    s.has_picture = true;
    s.picture_told = false;
    if (!p.timed) {  // no time yet in this part: held until one comes
        ++s.info->units;
        if (s.held_count == elementary_state::max_held) {  // the oldest keeps no time; its bytes go to the next
            std::copy(s.held + 1, s.held + s.held_count, s.held);
            --s.held_count;
        }
        s.held[s.held_count++] = {s.unit_start, 0, -1};
        return;
    }
    s.last_decode = decode;
    s.timed = true;
    emit_unit(s, s.unit_start, decode, events);
}

// Bytes a header needs after its start code, 0 for codes read no further.
int header_bytes(int code) {
    switch (code) {
        case formats::picture_start_code: return 2;
        case formats::sequence_header_code: return 8;
        case formats::extension_start_code: return 6;
        case formats::group_start_code: return 4;
        default: return 0;
    }
}

// Fields of the picture the latest start code belongs to; a header seen
// while there is none (a stream cut inside one) is left alone.
void picture_header(elementary_state &s, const std::uint8_t *h, elementary_events &events) {
    if (!s.has_picture) return;
    s.picture.temporal_reference = (h[0] << 2) | (h[1] >> 6);
    s.picture.coding_type = (h[1] >> 3) & 7;
    // MPEG-1 has no more headers of a picture: it is read.
    if (s.info->header_seen && !s.info->video.mpeg2) tell_read_picture(s, events);
}

void picture_coding_extension(elementary_state &s, const std::uint8_t *e, elementary_events &events) {
    if (!s.has_picture) return;
    picture_info &p = s.picture;
    p.extension = true;
    p.structure = e[2] & 3;
    p.top_field_first = (e[3] & 0x80) != 0;
    p.repeat_first_field = (e[3] & 0x02) != 0;
    p.progressive_frame = (e[4] & 0x80) != 0;
    p.display_ticks = display_ticks(s, p);
    tell_read_picture(s, events);
}

void video_header_ready(elementary_state &s, int code, const std::uint8_t *h, elementary_events &events) {
    if (code == formats::picture_start_code) {
        picture_header(s, h, events);
    } else if (code == formats::sequence_header_code) {
        sequence_header(s, h);
    } else if (code == formats::group_start_code) {
        s.closed_gop = (h[3] & 0x40) != 0;
        s.broken_link = (h[3] & 0x20) != 0;
    } else if (code == formats::extension_start_code) {
        const int id = h[0] >> 4;
        if (id == 1) sequence_extension(s, h);
        if (id == 8) picture_coding_extension(s, h, events);
    }
}

// How far into a video stream without a sequence header its start codes
// are looked at one by one for another codec's.
constexpr long long foreign_search_bytes = 1 << 16;

// Before the first sequence header, what the start codes say of the codec.
// MPEG-1 and MPEG-2 reserve 0xB0 and 0xB6, which MPEG-4 Part 2 writes
// first (visual object sequence) and for every picture (VOP); the others'
// units begin with a parameter set that MPEG video could read only as two
// slices, followed by what would be a slice above them in the same
// picture, which MPEG video never has: H.264's SPS, PPS and then SEI or an
// IDR slice; HEVC's VPS, SPS and PPS; VC-1's sequence header and entry
// point.
codec foreign_codec(const int (&before)[3], int code) {
    if (code == 0xB0 || code == 0xB6) return codec::mpeg4_video;
    const auto nal = [](int v) { return v >= 0 && v < 0x80 ? v & 0x1F : -1; };
    if (nal(before[1]) == 7 && nal(before[2]) == 8 && (nal(code) == 5 || nal(code) == 6)) return codec::h264;
    if (before[1] == 0x40 && before[2] == 0x42 && code == 0x44) return codec::hevc;
    if (before[2] == 0x0F && code == 0x0E) return codec::vc1;
    return codec::mpeg1_video;
}

// A start code whose first byte is at stream `position`; the bytes after
// its id begin at data[at] (possibly at or past `size`).
void video_start_code(elementary_state &s, int code, long long position, const std::uint8_t *data, std::size_t size,
                      std::size_t at, elementary_events &events) {
    if (!s.info->header_seen) [[unlikely]] {
        if (foreign_video(s.info->kind)) return;
        const codec other = foreign_codec(s.codes_before, code);
        if (other != codec::mpeg1_video) {
            s.info->kind = other;
            return;
        }
        if (code == 0x00) s.codes_before[0] = s.codes_before[1] = s.codes_before[2] = -1;
        s.codes_before[0] = s.codes_before[1];
        s.codes_before[1] = s.codes_before[2];
        s.codes_before[2] = code;
        // A slice's code is read only for the codec: MPEG video's own
        // reading skips slices.
        if (code >= 0x01 && code <= 0xAF) return;
    }
    // A picture whose coding extension never came is told at the next
    // header that is no extension or user data.
    if (code != formats::extension_start_code && code != formats::user_data_start_code) tell_read_picture(s, events);
    if (code == formats::sequence_header_code || code == formats::group_start_code ||
        code == formats::picture_start_code) {
        if (s.unit_has_picture) {
            s.unit_has_picture = false;
            s.unit_start = position;
        }
    }
    if (code == formats::sequence_header_code) {
        ++events.result->sequence_headers;
        if (position == events.payload_start) ++events.result->sequence_headers_aligned;
        s.sequence_before = true;
    }
    if (code == formats::group_start_code) s.gop_before = true;
    if (events.listener != nullptr) {
        if (code == formats::sequence_header_code) events.listener->sequence_header(s.index, position);
        if (code == formats::group_start_code) events.listener->gop(s.index, position);
    }
    if (code == formats::picture_start_code) {
        s.unit_has_picture = true;
        picture_start(s, position, events);
    }
    const int need = header_bytes(code);
    if (need == 0) return;
    if (at + need <= size) {
        video_header_ready(s, code, data + at, events);
        return;
    }
    s.pending_code = code;
    s.pending_need = need;
    s.pending_have = static_cast<int>(at < size ? size - at : 0);
    if (s.pending_have > 0) std::memcpy(s.pending, data + at, static_cast<std::size_t>(s.pending_have));
}

void feed_video(elementary_state &s, const std::uint8_t *data, std::size_t size, elementary_events &events) {
    const long long base = s.position;
    if (s.pending_code >= 0) {
        const std::size_t take = std::min<std::size_t>(size, static_cast<std::size_t>(s.pending_need - s.pending_have));
        std::memcpy(s.pending + s.pending_have, data, take);
        s.pending_have += static_cast<int>(take);
        if (s.pending_have == s.pending_need) {
            const int code = s.pending_code;
            s.pending_code = -1;
            video_header_ready(s, code, s.pending, events);
        }
    }
    // Start codes that began in the earlier payload.
    const std::uint8_t *t = s.tail;
    if (t[0] == 0 && t[1] == 0 && t[2] == 1 && size >= 1)
        video_start_code(s, data[0], base - 3, data, size, 1, events);
    else if (t[1] == 0 && t[2] == 0 && size >= 2 && data[0] == 1)
        video_start_code(s, data[1], base - 2, data, size, 2, events);
    else if (t[2] == 0 && size >= 3 && data[0] == 0 && data[1] == 1)
        video_start_code(s, data[2], base - 1, data, size, 3, events);
    // The rest, whose id byte lies in this payload. Until the first
    // sequence header, slices' codes too, a stream's first bytes at most:
    // another codec's units look like slices.
    if (!s.info->header_seen && s.position < foreign_search_bytes) [[unlikely]] {
        for (std::size_t j = 0; j + 3 < size; ++j)
            if (data[j] == 0 && data[j + 1] == 0 && data[j + 2] == 1)
                video_start_code(s, data[j + 3], base + static_cast<long long>(j), data, size, j + 4, events);
    } else {
        static const scan_width width = widest_scan();
        for (std::size_t j = next_start_code(data, 0, size, width); j < size;
             j = next_start_code(data, j + 3, size, width))
            video_start_code(s, data[j + 3], base + static_cast<long long>(j), data, size, j + 4, events);
    }
    // Keep the last three bytes of the stream.
    std::uint8_t joined[6];
    std::memcpy(joined, s.tail, 3);
    const std::size_t keep = std::min<std::size_t>(size, 3);
    std::memcpy(joined + 3, data + size - keep, keep);
    std::memcpy(s.tail, joined + keep, 3);
}

// ---- MPEG audio and AC-3 ----

// The length of the frame whose header is `h`, 0 when it is none.
long long mpeg_audio_frame(elementary_state &s, const std::uint8_t *h, bool first) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int version = (h[1] >> 3) & 3, layer_bits = (h[1] >> 1) & 3;
    const int index = h[2] >> 4, rate_index = (h[2] >> 2) & 3;
    if (version == 1 || layer_bits == 0 || index == 15 || rate_index == 3) return 0;
    const int layer = 4 - layer_bits;
    const bool lsf = version != 3;
    const int rate = mpeg_audio_rates[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int kbit = mpeg_audio_kbit[lsf ? (layer == 1 ? 3 : 4) : layer - 1][index];
    const int padding = (h[2] >> 1) & 1;
    if (first) {
        audio_header &a = s.info->audio;
        a.layer = layer;
        a.lsf = lsf;
        a.bitrate_index = index;
        a.mode = h[3] >> 6;
        a.sample_rate = rate;
        a.channels = a.mode == 3 ? 1 : 2;
        a.bit_rate = kbit * 1000LL;
        s.samples_per_unit = layer == 1 ? 384 : (layer == 3 && lsf) ? 576 : 1152;
        s.info->header_seen = true;
    }
    if (index == 0) return -1;  // free format: no length from the header
    if (layer == 1) return (12LL * kbit * 1000 / rate + padding) * 4;
    return (layer == 3 && lsf ? 72LL : 144LL) * kbit * 1000 / rate + padding;
}

long long ac3_frame(elementary_state &s, const std::uint8_t *h, bool first) {
    if (h[0] != 0x0B || h[1] != 0x77) return 0;
    const int fscod = h[4] >> 6, code = h[4] & 0x3F;
    if (fscod == 3 || code >= 38) return 0;
    const long long kbit = ac3_kbit[code >> 1];
    const long long words = fscod == 0 ? 2 * kbit : fscod == 2 ? 3 * kbit : kbit * 1000 * 1536 / (44100 * 16) + (code & 1);
    if (first) {
        audio_header &a = s.info->audio;
        a.ac3_frame_size_code = code;
        a.ac3_sample_rate_code = fscod;
        a.sample_rate = ac3_rates[fscod];
        a.bit_rate = kbit * 1000;
        // acmod, then the mix levels that precede lfeon for that mode.
        const int acmod = h[6] >> 5;
        int bit = 3;
        if ((acmod & 1) != 0 && acmod != 1) bit += 2;
        if ((acmod & 4) != 0) bit += 2;
        if (acmod == 2) bit += 2;
        const int lfe = (h[6 + bit / 8] >> (7 - bit % 8)) & 1;
        a.channels = ac3_channels[acmod] + lfe;
        s.samples_per_unit = 1536;
        s.info->header_seen = true;
    }
    return 2 * words;
}

// The core header of a DTS frame (16-bit words, big-endian sync).
constexpr int dts_rates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
constexpr int dts_kbit_tenths[29] = {320,   560,   640,   960,   1120,  1280,  1920,  2240,  2560,  3200,
                                     3840,  4480,  5120,  5760,  6400,  7680,  9600,  10240, 11520, 12800,
                                     13440, 14080, 14112, 14720, 15360, 19200, 20480, 30720, 38400};
constexpr int dts_channels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};

long long dts_frame(elementary_state &s, const std::uint8_t *h, bool first) {
    if (h[0] != 0x7F || h[1] != 0xFE || h[2] != 0x80 || h[3] != 0x01) return 0;
    // FTYPE, SHORT, CPF, NBLKS, FSIZE, AMODE, SFREQ, RATE, five flags,
    // EXT_AUDIO_ID, EXT_AUDIO, ASPF, LFF.
    const int blocks = (((h[4] & 1) << 6) | (h[5] >> 2)) + 1;
    const long long size = (((h[5] & 3) << 12) | (h[6] << 4) | (h[7] >> 4)) + 1;
    const int amode = ((h[7] & 0x0F) << 2) | (h[8] >> 6);
    const int rate = dts_rates[(h[8] >> 2) & 0x0F];
    const int rate_code = ((h[8] & 3) << 3) | (h[9] >> 5);
    const bool lfe = ((h[10] >> 1) & 3) != 0;
    if (size < 96 || rate == 0 || blocks < 6) return 0;
    if (first) {
        audio_header &a = s.info->audio;
        a.dts_frame_bytes = static_cast<int>(size);
        a.dts_rate_code = rate_code;
        a.sample_rate = rate;
        a.bit_rate = rate_code < 29 ? dts_kbit_tenths[rate_code] * 100LL : 0;
        a.channels = (amode < 16 ? dts_channels[amode] : 0) + (lfe ? 1 : 0);
        s.samples_per_unit = blocks * 32;
        s.info->header_seen = true;
    }
    return size;
}

// Header bytes read before a frame's length is known: AC-3 needs 8 for
// lfeon, DTS 11 for LFF; MPEG audio 4, read as 8 (no frame is shorter).
int frame_header_bytes(codec kind) { return kind == codec::dts ? 11 : 8; }

void feed_frames(elementary_state &s, const std::uint8_t *data, std::size_t size, elementary_events &events) {
    std::size_t i = 0;
    const codec kind = s.info->kind;
    const int header_bytes = frame_header_bytes(kind);
    while (i < size) {
        if (s.frame_left > 0) {
            const std::size_t k = static_cast<std::size_t>(std::min<long long>(s.frame_left, static_cast<long long>(size - i)));
            i += k;
            s.frame_left -= static_cast<long long>(k);
            continue;
        }
        if (s.header_have == 0) s.header_position = s.position + static_cast<long long>(i);
        const std::size_t k = std::min<std::size_t>(size - i, static_cast<std::size_t>(header_bytes - s.header_have));
        std::memcpy(s.header + s.header_have, data + i, k);
        s.header_have += static_cast<int>(k);
        i += k;
        if (s.header_have < header_bytes) return;
        const bool first = !s.info->header_seen;
        const long long length = kind == codec::ac3   ? ac3_frame(s, s.header, first)
                                 : kind == codec::dts ? dts_frame(s, s.header, first)
                                                      : mpeg_audio_frame(s, s.header, first);
        if (length < 0) {  // free format: frames cannot be told apart
            s.framing_stopped = true;
            return;
        }
        if (length < header_bytes) {
            // Out of step: search on from the next byte. A stream that
            // starts inside a frame (a cut file) has not lost its sync yet.
            if (s.in_sync) ++s.sync_losses;
            s.in_sync = false;
            std::memmove(s.header, s.header + 1, static_cast<std::size_t>(header_bytes - 1));
            s.header_have = header_bytes - 1;
            ++s.header_position;
            continue;
        }
        s.in_sync = true;
        s.header_have = 0;
        audio_unit(s, s.header_position, events);
        // The header bytes already taken belong to this frame; some may lie
        // in this payload and some in the earlier one.
        s.frame_left = length - header_bytes;
    }
}

// LPCM samples run at a fixed byte rate in units of 1/600 s. A packet's
// PTS times the unit its first_access_unit_pointer names where that lies on
// the grid of units from the stream's first byte; a pointer off the grid
// cannot be right (ffmpeg writes 4 in every packet), and the PTS then times
// the packet's first byte. Each unit is timed from the latest such byte by
// its distance.
void feed_lpcm(elementary_state &s, std::size_t size, elementary_events &events) {
    if (s.unit_bytes <= 0) return;
    const long long end = s.position + static_cast<long long>(size);
    if (s.stamp.valid) {
        s.anchor = s.stamp.decode;
        s.anchored = true;
        s.anchor_position = s.position;
        s.stamp.valid = false;
        if (s.unit_pointer > 0) {
            const long long named = s.position + s.unit_pointer - 4;
            const bool on_grid = s.unit_pointer >= 4 && named < end && named % s.unit_bytes == 0;
            if (on_grid) s.anchor_position = named;
            ++(on_grid ? s.info->pointers_on_grid : s.info->pointers_off_grid);
        }
    }
    for (long long at = (s.position + s.unit_bytes - 1) / s.unit_bytes * s.unit_bytes; at < end; at += s.unit_bytes) {
        if (!s.anchored) {
            ++s.info->units;
            continue;
        }
        // unit_bytes last 1/600 s.
        emit_unit(s, at, s.anchor + (at - s.anchor_position) * (formats::clock_hz / 600) / s.unit_bytes, events);
    }
}

}  // namespace

bool read_lpcm_header(const std::uint8_t *h, audio_header &audio) {
    // emphasis, mute, frame number; quantization, sample rate, channels;
    // dynamic range.
    const int quantization = h[1] >> 6, rate = (h[1] >> 4) & 3;
    if (quantization == 3) return false;
    constexpr int rates[4] = {48000, 96000, 44100, 32000};
    audio.bits_per_sample = 16 + 4 * quantization;
    audio.sample_rate = rates[rate];
    audio.channels = (h[1] & 7) + 1;
    audio.bit_rate = static_cast<long long>(audio.sample_rate) * audio.channels * audio.bits_per_sample;
    return true;
}

void end_part(elementary_state &s, elementary_events &events) {
    if (s.has_picture) close_picture(s, events);
    s.held_count = 0;  // pictures never timed: told, counted, not judged
    s.timed = false;
    s.anchor_ticks = s.pair_anchor_ticks = -1;
    s.field_open = false;
    s.anchored = false;
    s.units_since_anchor = 0;
    s.stamp = s.previous_stamp = packet_stamp{};
}

void feed(elementary_state &s, const std::uint8_t *data, std::size_t size, elementary_events &events) {
    switch (s.info->kind) {
        case codec::mpeg1_video:
        case codec::mpeg2_video: feed_video(s, data, size, events); break;
        case codec::mpeg_audio:
        case codec::ac3:
        case codec::dts:
            if (!s.framing_stopped) feed_frames(s, data, size, events);
            break;
        case codec::lpcm: feed_lpcm(s, size, events); break;
        default: break;
    }
    s.position += static_cast<long long>(size);
}

}  // namespace program_stream::detail
