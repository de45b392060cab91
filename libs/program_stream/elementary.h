// The elementary streams inside PES packets: where their access units start,
// what their headers say, and when each unit is decoded.
#ifndef VETRO_PROGRAM_STREAM_ELEMENTARY_H
#define VETRO_PROGRAM_STREAM_ELEMENTARY_H

#include <cstddef>
#include <cstdint>

#include "program_stream.h"
#include "stream_ids.h"

namespace program_stream::detail {

constexpr long long ticks_per_pts = formats::clock_hz / formats::stamp_hz;

// The time stamps of one PES packet, for the unit that starts in it.
struct packet_stamp {
    bool valid = false;
    long long decode = 0;        // 27 MHz: DTS, or PTS when there is no DTS
    long long shown_after = 0;   // 27 MHz: PTS - DTS when the packet has both, else 0
    long long begin = 0, end = 0;  // the stream positions the packet's payload covers
};

// The unit of a picture before its part's first time stamp, timed
// backwards from it once that comes.
struct held_picture {
    long long unit_start = 0;
    long long step = 0;          // 27 MHz to the next picture's decode time
    long long decode_time = -1;
};

// Per-stream reading state. Plain data, no allocation.
struct elementary_state {
    stream_info *info = nullptr;
    std::size_t index = 0;
    long long position = 0;      // elementary bytes so far
    packet_stamp stamp, previous_stamp;

    // Start codes that straddle payloads, and a header whose bytes do.
    std::uint8_t tail[3] = {0xFF, 0xFF, 0xFF};
    int pending_code = -1;
    int pending_have = 0, pending_need = 0;
    std::uint8_t pending[8] = {};

    // Video units.
    bool unit_has_picture = false;
    long long unit_start = 0;
    long long last_decode = 0;   // 27 MHz, once `timed`
    bool timed = false;          // a picture of this part has a time (times may be below 0)
    long long frame_period = 0;  // 27 MHz, from the sequence header
    picture_info picture;        // the latest picture, while `has_picture`
    bool has_picture = false;
    bool picture_told = false;   // its headers are read and it was told
    long long shown_after = 0;   // the latest picture's PTS - DTS, 0 unless it had both
    bool sequence_before = false, gop_before = false, closed_gop = false, broken_link = false;
    // Before the first sequence header: the latest start-code values since
    // the last picture start, oldest first, to tell another codec's units.
    int codes_before[3] = {-1, -1, -1};
    // The decoding-time rule's memory: the display time of the latest I or
    // P picture in coded order (-1 before the first), and for the second
    // field of a pair the one its first field stepped by.
    long long anchor_ticks = -1, pair_anchor_ticks = -1;
    bool field_open = false;     // the latest picture is a pair's first field
    static constexpr int max_held = 16;
    held_picture held[max_held];
    int held_count = 0;

    // Audio frames.
    long long frame_left = 0;    // bytes of the current frame still to come
    int header_have = 0;
    std::uint8_t header[12] = {};
    long long header_position = 0;
    bool in_sync = false;        // a frame was found where the last one ended
    bool framing_stopped = false;  // free format, or a layout without units
    long long anchor = 0;        // 27 MHz time of the latest stamped unit (LPCM: byte), once `anchored`
    bool anchored = false;
    long long units_since_anchor = 0;
    long long anchor_position = 0;  // LPCM: the stream byte `anchor` times
    long long samples_per_unit = 0;  // per frame; LPCM: per 1/600 s period
    long long unit_bytes = 0;    // LPCM
    long long unit_pointer = -1; // LPCM: the packet's first_access_unit_pointer when it has a PTS
    long long sync_losses = 0;
};

// What the elementary layer reports back to the reader.
struct elementary_events {
    walk_listener *listener = nullptr;
    probe_result *result = nullptr;
    long long payload_start = 0;  // stream position of the current packet's first byte
};

// Feeds one packet's payload of a stream; the stamp of the packet must be
// set in `s.stamp` first, and `s.position` is advanced here.
void feed(elementary_state &s, const std::uint8_t *data, std::size_t size, elementary_events &events);

// A part ends (a new one starts, or the input ends): the latest picture is
// told, and times start afresh.
void end_part(elementary_state &s, elementary_events &events);

// Reads the LPCM header of a DVD substream (the 3 bytes after the frame
// count and pointer) into `audio`; false for a layout it does not know.
bool read_lpcm_header(const std::uint8_t *header, audio_header &audio);

}  // namespace program_stream::detail

#endif
