#!/usr/bin/env python3
"""Writes the seed corpus: the worked layouts as combined records, each
followed by a script of calls (one byte each, see cross_check_fuzzer.cpp)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def record(video_type, video_rate, audio_type=0, bitrate_index=0, ac3_rate_index=0,
           pack_size=0, packets_per_pack=0, mux_type=0, align=0, mux_rate=0,
           channel_flag=0, sample_rate=0):
    r = bytearray(1033)
    struct.pack_into("<i", r, 0, video_type)
    struct.pack_into("<d", r, 64, video_rate)
    struct.pack_into("<i", r, 88, 1)
    struct.pack_into("<iiii", r, 877, channel_flag, audio_type, ac3_rate_index, bitrate_index)
    struct.pack_into("<II", r, 929, pack_size, packets_per_pack)
    struct.pack_into("<i", r, 957, mux_type)
    struct.pack_into("<ii", r, 969, align, mux_rate)
    struct.pack_into("<i", r, 1029, sample_rate)
    return r


WALK = bytes([2, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 0, 3, 4, 3, 5, 6, 7])
SEEDS = {
    "dvd": record(4, 8e6, 5, 0, 15, 2048, 1, 4, 0, 25200),
    "dvd_slow_mux": record(4, 8e6, 5, 0, 15, 2048, 1, 4, 0, 21497),
    "vcd": record(1, 1150000.0, 2, 11, 0, 2324, 1, 1, 0, 3528),
    "svcd_aligned": record(3, 2424000.0, 2, 11, 0, 2324, 1, 3, 1, 6972),
    "svcd_in_vcd_mux_all_four": record(3, 2700000.0, 2, 11, 0, 2324, 1, 1, 1, 6972),
    "mux_type_7": record(1, 9e9, 2, 11, 0, 2324, 0, 7, 1, 1),
    "negative_mux_rate": record(0, 1e6, 0, 0, 0, 2048, 1, 0, 0, -1),
    "wrapped_pack_payload": record(0, 1e6, 0, 0, 0, 20, 1, 0, 0, -1),
    "payload_0": record(0, 1e6, 0, 0, 0, 30, 1, 0, 0, 1),
    "pcm_32": record(0, 1150000.0, 4, 0, 0, 2324, 1, 0, 0, 3528, 1, 48000),
    "pcm_wraps": record(0, 1150000.0, 4, 0, 0, 2324, 1, 0, 0, 3528, 1, 100000000),
    "vcd_two_packets_below": record(1, 1150000.0, 2, 11, 0, 2324, 2, 1, 0, 3507),
    "vcd_two_packets_at": record(1, 1150000.0, 2, 11, 0, 2324, 2, 1, 0, 3508),
    "mpeg1_three_packets_below": record(0, 1150000.0, 2, 11, 0, 2049, 3, 0, 0, 3549),
    "dvd_two_packets_below": record(4, 8e6, 5, 0, 15, 2048, 2, 4, 0, 21735),
    "mpeg2_three_packets_below": record(2, 6e6, 2, 14, 0, 2049, 3, 2, 0, 16616),
    "dvd_at_required": record(4, 8e6, 5, 0, 15, 2048, 1, 4, 0, 21498),
    "exact_need_at": record(0, 409600.0, 0, 0, 0, 1054, 1, 0, 0, 1054),
    "huge_payload_times_packets": record(9, -1.0, 0, 0, 0, 5, 3318072773, 1, 0, 7),
    "wrapped_sum": record(4, 2147483647.0, 2, 11, 0, 2048, 1, 4, 0, 1),
    "wrapped_sum_negative_need": record(4, 2147483647.0, 2, 11, 0, 2048, 1, 4, 0, -5464200),
    "mux_rate_times_400_wraps": record(4, 2147483647.0, 0, 0, 0, 2048, 1, 4, 0, 5368710),
    "svcd_ceiling_minus_one": record(3, 2646855.0 - 224000, 2, 11, 0, 2324, 1, 3, 1, 6972),
    "svcd_ceiling": record(3, 2646856.0 - 224000, 2, 11, 0, 2324, 1, 3, 1, 6972),
    "vcd_walk_past_c002": record(1, 1150000.0, 2, 11, 0, 2324, 1, 0, 0, 3479),
    "dvd_walk_past_c005": record(4, 8e6, 5, 0, 15, 2048, 1, 3, 0, 21497),
    "unknown_video_type": record(9, 1e6, 0, 0, 0, 2048, 1, 1, 0, 5),
    "need_beyond_32_bits": record(9, 1.0, 5, 0, 15, 4294967295, 1, 1, 0, -2147483647),
    "index_past_tables": record(2, 6e6, 3, 15, 19, 2048, 1, 2, 0, 1),
}

os.makedirs(HERE, exist_ok=True)
for name, rec in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes(rec) + WALK)

# Full validation: a record, then calls. A validation is 0 (the combined
# record) or 1 (the parts; the sample rate moves by (byte >> 2) x 1000 Hz)
# and a byte per module (video, multiplexer, MPEG audio, PCM, AC-3): even
# accepts; odd refuses, with the code (byte >> 1) & 7 and the text
# (byte >> 4) & 3 (a text with %d, an empty one, NULL, 1500 characters).
# 2 is First with a host printer, 3 is Next.
HERE_VALIDATION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_validation")
ACCEPT = bytes([0, 0, 0, 0, 0])


def refuse(slot, code=1, text=0):
    b = bytearray(ACCEPT)
    b[slot] = 1 | (code << 1) | (text << 4)
    return bytes(b)


VALIDATION_SEEDS = {
    "dvd_all_accept": (record(4, 8e6, 5, 0, 15, 2048, 1, 4, 0, 25200, 0, 48000),
                       bytes([0]) + ACCEPT + bytes([1]) + ACCEPT),
    "svcd_walk_then_validate": (record(3, 2700000.0, 2, 11, 0, 2324, 1, 1, 1, 6972, 0, 44100),
                                bytes([2, 3, 0]) + refuse(1) + bytes([3, 0]) + ACCEPT + bytes([3, 3])),
    "video_refuses_each_text": (record(1, 1150000.0, 2, 11, 0, 2324, 1, 1, 0, 3528, 0, 44100),
                                bytes([0]) + refuse(0, 1, 0) + bytes([1]) + refuse(0, 2, 1) +
                                bytes([0]) + refuse(0, 3, 2) + bytes([1]) + refuse(0, 4, 3)),
    "mpeg_audio_refuses": (record(1, 1150000.0, 2, 11, 0, 2324, 1, 1, 0, 3528, 0, 44100),
                           bytes([0]) + refuse(2, 5, 0) + bytes([5]) + refuse(1, 6, 3)),
    "pcm_refuses": (record(4, 8e6, 4, 0, 0, 2048, 1, 4, 0, 25200, 1, 48000),
                    bytes([1]) + refuse(3, 0, 0) + bytes([9]) + ACCEPT),
    "ac3_refuses": (record(4, 8e6, 5, 0, 15, 2048, 1, 4, 0, 21497, 0, 48000),
                    bytes([0]) + refuse(4, 7, 1) + bytes([0]) + ACCEPT + bytes([3])),
    "layer3_asks_no_audio_module": (record(0, 1e6, 3, 11, 0, 2048, 1, 0, 0, 0, 0, 44100),
                                    bytes([0]) + refuse(2) + bytes([1]) + ACCEPT),
    "no_audio": (record(2, 6e6, 0, 0, 0, 2048, 1, 2, 0, 20000, 0, 0), bytes([0]) + ACCEPT),
}

os.makedirs(HERE_VALIDATION, exist_ok=True)
for name, (rec, calls) in VALIDATION_SEEDS.items():
    with open(os.path.join(HERE_VALIDATION, name), "wb") as f:
        f.write(bytes(rec) + calls)
