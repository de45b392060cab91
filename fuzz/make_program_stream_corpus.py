#!/usr/bin/env python3
"""Writes the program-stream reader's seed corpus: small streams built byte
by byte in each layout the reader knows (MPEG-1 and MPEG-2 packs, video,
MPEG audio, AC-3, DTS and LPCM in private stream 1, navigation packets,
zero sectors, CDXA sectors, joined parts after a lost start) and a cut one."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_program_stream")


def stamp(prefix, t):
    return bytes([(prefix << 4) | ((t >> 29) & 0x0E) | 1, (t >> 22) & 0xFF, ((t >> 14) & 0xFE) | 1,
                  (t >> 7) & 0xFF, ((t << 1) & 0xFE) | 1])


def pack1(scr, mux):
    return b"\x00\x00\x01\xba" + bytes([0x20 | ((scr >> 29) & 0x0E) | 1]) + stamp(0, scr)[1:] + \
        bytes([0x80 | (mux >> 15), (mux >> 7) & 0xFF, ((mux << 1) & 0xFE) | 1])


def pack2(scr, mux):
    b = bytes([0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 3), (scr >> 20) & 0xFF,
               ((scr >> 12) & 0xF8) | 4 | ((scr >> 13) & 3), (scr >> 5) & 0xFF, ((scr << 3) & 0xF8) | 4, 1])
    return b"\x00\x00\x01\xba" + b + bytes([mux >> 14, (mux >> 6) & 0xFF, ((mux << 2) & 0xFC) | 3, 0xF8])


def system_header(streams):
    body = bytes([0x80, 0x1B, 0x91, 0x04, 0xE1, 0xFF])
    for sid, scale, size in streams:
        body += bytes([sid, 0xC0 | (scale << 5) | (size >> 8), size & 0xFF])
    return b"\x00\x00\x01\xbb" + len(body).to_bytes(2, "big") + body


def pes1(sid, payload, pts=None):
    head = stamp(2, pts) if pts is not None else b"\x0f"
    body = head + payload
    return b"\x00\x00\x01" + bytes([sid]) + len(body).to_bytes(2, "big") + body


def pes2(sid, payload, pts=None):
    head = bytes([0x81, 0x80, 5]) + stamp(2, pts) if pts is not None else bytes([0x81, 0, 0])
    body = head + payload
    return b"\x00\x00\x01" + bytes([sid]) + len(body).to_bytes(2, "big") + body


SEQ1 = b"\x00\x00\x01\xb3\x16\x01\x20\x13\x00\x2c\xf5\x50"
SEQ2 = b"\x00\x00\x01\xb3\x2d\x02\x40\x33\x18\x92\x47\x00" + b"\x00\x00\x01\xb5\x14\x8a\x00\x01\x00\x00"
GOP = b"\x00\x00\x01\xb8\x00\x08\x00\x00"
PIC = b"\x00\x00\x01\x00\x00\x0f\xff\xf8" + b"\x00\x00\x01\x01" + b"\x55" * 40
PIC_EXT = b"\x00\x00\x01\xb5\x8f\xff\xf3\x41\x80"
MP2 = b"\xff\xfd\xb4\x04" + b"\x00" * 727   # Layer II 224 kbit/s 44.1 kHz, a 731-byte frame
AC3 = b"\x0b\x77\x00\x00\x1e\x40\x43" + b"\x00" * (1792 - 7)   # 448 kbit/s at 48 kHz


def mpeg1():
    s = pack1(0, 3528) + system_header([(0xE0, 1, 46), (0xC0, 0, 32)])
    s += pes1(0xE0, SEQ1 + GOP + PIC, 3600) + pes1(0xE0, PIC) + pes1(0xC0, MP2, 3600)
    s += pack1(3000, 3528) + pes1(0xE0, PIC + SEQ1 + PIC, 7200) + pes1(0xC0, MP2 + MP2[:100])
    return s + b"\x00\x00\x01\xb9"


def mpeg2_private():
    s = pack2(0, 25200) + system_header([(0xE0, 1, 232), (0xBD, 1, 58), (0xBF, 1, 2)])
    s += pes2(0xBF, b"\x00" * 32)
    s += pes2(0xE0, SEQ2 + GOP + PIC + PIC_EXT, 3600)
    s += pes2(0xBD, b"\x80\x01\x00\x01" + AC3[:900], 3600)
    s += pack2(1000, 25200) + pes2(0xBD, b"\x80\x01\x00\x01" + AC3[900:] + AC3[:50])
    s += pes2(0xBD, b"\xa0\x01\x00\x04\x00\x01\x80" + b"\x00" * 640, 3600)
    return s + b"\x00\x00\x01\xb9"


def dts_frame():
    # FTYPE, SHORT, CPF, NBLKS 15, FSIZE 2012, AMODE 2, SFREQ 13 (48 kHz), RATE 24 (1536 kbit/s), the rest 0.
    bits = "1" + "11111" + "0" + format(15, "07b") + format(2012, "014b") + format(2, "06b") + format(13, "04b") + \
        format(24, "05b")
    bits += "0" * (-len(bits) % 8)
    return b"\x7f\xfe\x80\x01" + int(bits, 2).to_bytes(len(bits) // 8, "big") + b"\x00" * (2013 - 4 - len(bits) // 8)


def dts_joined_lost_start():
    """DTS beside video with pictures before their stamp, two parts joined,
    after bytes that are no pack."""
    dts = dts_frame()
    part = pack2(0, 25200) + system_header([(0xE0, 1, 232), (0xBD, 1, 58)])
    part += pes2(0xE0, SEQ2 + GOP + PIC + PIC_EXT) + pes2(0xE0, PIC + PIC_EXT, 7200)
    part += pes2(0xBD, b"\x88\x01\x00\x01" + dts[:1000], 3600)
    part += pack2(2000, 25200) + pes2(0xBD, b"\x88\x01\x00\x01" + dts[1000:] + dts[:40])
    return b"\x47\x12" * 50 + part + b"\x00\x00\x01\xb9" + part


def zero_sectors():
    one = pack1(0, 3528) + pes1(0xC0, MP2[:300], 3600)
    one += bytes(2324 - len(one))
    return one + bytes(2324) + pack1(1200, 3528) + pes1(0xC0, MP2[300:])


def cdxa(stream):
    stream += bytes(-len(stream) % 2324)
    sectors = b""
    for i in range(0, len(stream), 2324):
        sectors += b"\x00" + b"\xff" * 10 + b"\x00" + bytes([0, 2, 0, 2]) + bytes([0, 0, 0x20, 0] * 2) + \
            stream[i:i + 2324] + bytes(4)
    return b"RIFF" + (36 + len(sectors)).to_bytes(4, "little") + b"CDXAfmt " + (16).to_bytes(4, "little") + \
        bytes(16) + b"data" + len(sectors).to_bytes(4, "little") + sectors


SEEDS = {
    "mpeg1_video_audio": mpeg1(),
    "mpeg2_private_stream": mpeg2_private(),
    "zero_sectors": zero_sectors(),
    "cdxa_sectors": cdxa(zero_sectors()),
    "cut_in_packet": mpeg1()[:150],
    "dts_joined_lost_start": dts_joined_lost_start(),
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
