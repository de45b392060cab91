#!/usr/bin/env python3
"""Fits the costs of programs/vetro-check/margin_model.cpp to the table of
measured needs (programs/vetro-check/margins.tsv): a job's need is the largest over
its contents and lengths; for each format, the video cost, one cost for
each audio kind, the fixed cost and the floor such that every job's
recommended rate carries the job's need, lies at most 1 % above it (or
at the rules' own need where that is higher) and within the format's standard rate wherever the need is, each stream
paying no less than its own bytes and headers nor less than a bit of video
(a stream added never leaves room for more video than it takes); of
those, the widest margin over every need (up to 0.5 %), then the least
costs. Prints the coefficients, then each job.

    scripts/fit-margins.py [TABLE]
"""
import sys
from collections import defaultdict

MILLION = 1000000


def ceiling(n, d):
    return -(-n // d)


def audio_kind(audio):
    return {"mp2": "mpeg_audio", "ac3": "ac3", "lpcm": "pcm"}[audio.split(":")[0]]


def audio_bit_s(audio):
    kind, _, kbit = audio.partition(":")
    return 1536000 if kind == "lpcm" else int(kbit) * 1000


def audio_streams(audio):
    """A row's audio streams, joined by + in the table: the bits a second of
    each kind of audio."""
    bits = defaultdict(int)
    for one in audio.split("+"):
        bits[audio_kind(one)] += audio_bit_s(one)
    return dict(bits)


# Bytes a pack holds and what its headers take: the pack header, and a
# packet header with a time stamp (audio) or without (video), MPEG-1's with
# its buffer size field, and the substream header of private stream 1.
PACKS = {"vcd": (2324, 12, 13, 9), "svcd": (2324, 14, 14, 9), "dvd": (2048, 14, 14, 9)}
SUBSTREAM = {"mpeg_audio": 0, "ac3": 4, "pcm": 7, "dts": 4}


def own_cost(fmt, kind):
    """The least a stream of `kind` costs in parts per million: its bytes
    and the headers of every pack it fills."""
    if fmt not in PACKS:
        return MILLION
    pack, pack_header, audio_header, video_header = PACKS[fmt]
    headers = pack_header + (video_header if kind == "video" else audio_header + (SUBSTREAM[kind] if fmt == "dvd" else 0))
    return ceiling(pack * MILLION, pack - headers)


def audio_share(row, share):
    return ceiling(sum(row["audio"].values()) * share, MILLION * 400)


def floor_of(row, floor):
    """A floor and the share of the audio's bits it grows by, in parts per
    million: the rate every job needs whatever its video carries."""
    units, share = floor
    return units + audio_share(row, share) if units else 0


def recommended(row, video_ppm, audio_ppm, fixed, floor):
    """As recommended_rate() computes it, every stream counted."""
    bits = row["video"] * video_ppm + sum(b * audio_ppm[k] for k, b in row["audio"].items())
    return max(row["rule"], ceiling(bits, MILLION * 400) + fixed, floor_of(row, floor))


CEILINGS = {"vcd": 3528, "svcd": 6972, "dvd": 25200}
# How far above its need a job's rate may lie, in tenths of a percent.
TOLERANCE = 10
# What a format's multiplexers write whatever the rates: a DVD's navigation
# pack for each group of pictures; and the pace a muxer keeps whatever the
# job carries: ffmpeg writes a VCD's 75 sectors a second. Elsewhere each
# stream pays for itself alone.
# What a format's multiplexers write whatever the rates: a DVD's navigation
# pack for each group of pictures. What a job needs whatever its video
# carries: ffmpeg writes a VCD's 75 sectors a second at any rate; an SVCD's
# first pictures must arrive within ffmpeg's half second of preload, beside
# the audio that arrives with them, and at low video rates that needs more
# than the rates themselves (noisy pictures, whose first picture fills
# half the buffer). The shares of audio such a floor may grow by, parts per
# million. Elsewhere each stream pays for itself alone.
FIXED_COST = {"dvd"}
FLOOR_SHARES = {"vcd": [0], "svcd": list(range(0, MILLION + 1, 100000))}


def highest(row):
    """The most a row's recommended rate may be: 1 % above its need, or the
    rules' own need where that is higher (a rate the rules refuse is no
    advice), and the format's standard rate when the need fits it."""
    top = max(row["need"] * (1000 + TOLERANCE) // 1000, row["rule"])
    ceiling_units = CEILINGS.get(row["format"])
    if ceiling_units is not None and row["need"] <= ceiling_units:
        top = min(top, ceiling_units)
    return top


def carried(row, rate, lowest=None):
    return (row["need"] if lowest is None else lowest) <= rate <= highest(row)


def fit_with(rows, lowest):
    """The least costs whose rates lie in [lowest, highest]."""
    kinds = sorted({k for r in rows for k in r["audio"]})
    fmt = rows[0]["format"]
    floors = [(0, 0)]
    for share in FLOOR_SHARES.get(fmt, []):
        floors += sorted({(lowest[r["name"]] - audio_share(r, share), share) for r in rows})
    best = None
    for floor in floors:
        for fixed in range(0, 160, 2) if fmt in FIXED_COST else [0]:
            # A multiplex carries every bit of its streams and their headers.
            for video_ppm in range(ceiling(own_cost(fmt, "video"), 100) * 100, MILLION + 40000, 100):
                audio_ppm, ok = {}, True
                for kind in kinds:
                    # The least audio cost that lifts every row of this audio
                    # kind alone to its lowest rate, then checked whole.
                    those = [r for r in rows if list(r["audio"]) == [kind]]
                    ppm = max(video_ppm, own_cost(fmt, kind))
                    for r in those:
                        least = lowest[r["name"]]
                        if max(r["rule"], floor_of(r, floor)) < least:
                            least_bits = (least - fixed - 1) * MILLION * 400 + 1
                            ppm = max(ppm, ceiling(least_bits - r["video"] * video_ppm, r["audio"][kind]))
                    audio_ppm[kind] = ppm
                    if ppm > 2 * MILLION or not all(
                            carried(r, recommended(r, video_ppm, audio_ppm, fixed, floor), lowest[r["name"]])
                            for r in those):
                        ok = False
                        break
                # Rows of several kinds of audio pay each kind's cost.
                if not ok or not all(
                        carried(r, recommended(r, video_ppm, audio_ppm, fixed, floor), lowest[r["name"]])
                        for r in rows):
                    continue
                # The smallest largest cost, then the rates closest to the
                # needs: where the rows cannot tell video from audio, no
                # stream is made to pay for another.
                key = (max([video_ppm] + list(audio_ppm.values())),
                       sum(recommended(r, video_ppm, audio_ppm, fixed, floor) / r["need"] - 1 for r in rows))
                if best is None or key < best[0]:
                    best = (key, video_ppm, dict(audio_ppm), fixed, floor)
    return best


def fit(rows):
    """The rules' need alone where it carries every row; else the largest
    margin over every need, in tenths of a percent, that still fits, at
    best half of the 1 % allowed."""
    none = {k: 0 for r in rows for k in r["audio"]}
    if all(carried(r, recommended(r, 0, none, 0, (0, 0))) for r in rows):
        return (0, 0, none, 0, (0, 0), 0)
    for tenths in range(5, -1, -1):
        lowest = {r["name"]: ceiling(r["need"] * (1000 + tenths), 1000) for r in rows}
        best = fit_with(rows, lowest)
        if best is not None:
            return best + (tenths,)
    return None


def main():
    table = sys.argv[1] if len(sys.argv) > 1 else "programs/vetro-check/margins.tsv"
    jobs = {}
    for line in open(table):
        if line.startswith("#") or line.startswith("format\t") or not line.strip():
            continue
        fmt, video, audio, content, seconds, rule, _, _, need = line.rstrip("\n").split("\t")
        name = f"{fmt} {video} {audio}"
        if need == "none":
            print(f"{name} {content} {seconds} s: no need was found", file=sys.stderr)
            continue
        job = jobs.setdefault(name, {"name": name, "format": fmt, "video": int(video), "audio": audio_streams(audio),
                                     "rule": int(rule), "need": 0, "worst": ""})
        if int(need) > job["need"]:
            job["need"], job["worst"] = int(need), f"{content} {seconds} s"
    formats = defaultdict(list)
    for job in jobs.values():
        formats[job["format"]].append(job)
    status = 0
    for fmt, rows in sorted(formats.items()):
        best = fit(rows)
        if best is None:
            print(f"{fmt}: no costs carry every row within 1 %")
            status = 1
            continue
        _, video_ppm, audio_ppm, fixed, floor, tenths = best
        print(f"{fmt}: video {video_ppm}, MPEG audio {audio_ppm.get('mpeg_audio', 0)}, AC-3 {audio_ppm.get('ac3', 0)}, "
              f"LPCM {audio_ppm.get('pcm', 0)}, DTS {max(video_ppm, own_cost(fmt, 'dts')) if video_ppm else 0}, fixed {fixed}, floor {floor[0]} and {floor[1]} of the audio's bits (every rate {tenths / 10} % or more above its need)")
        for r in rows:
            rate = recommended(r, video_ppm, audio_ppm, fixed, floor)
            print(f"  {r['name']}: rule {r['rule']}, need {r['need']} ({r['worst']}), recommended {rate} "
                  f"({(rate / r['need'] - 1) * 100:+.2f} %)")
    return status


if __name__ == "__main__":
    sys.exit(main())
