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
}

os.makedirs(HERE, exist_ok=True)
for name, rec in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes(rec) + WALK)
