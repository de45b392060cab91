#!/usr/bin/env bash
# The speed of vetro-check --probe on disc images, outside CI: the same
# stream read as a plain file and through an image, best of three runs from
# the page cache. A VCD stream of about 156 MB (ffmpeg's test sources, its
# packs repeated with advancing time stamps) as .mpg, as the RIFF/CDXA .dat
# of its track, and as the track of a vcdimager .bin; a 1 GB DVD title as
# a VOB and inside a genisoimage -dvd-video image. Exits 1 when an image is
# read at less than 80 % of its plain file's rate, or when a 4.7 GB image
# (the title made 4.6 GB, in five VOB files) takes more than 1 MiB of peak
# memory beyond the 1 GB image's.
#   bench-disc.sh [BUILD]   (default: the bench preset's tree)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
if [ -z "$build" ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target vetro-check vetro_long_stream vetro >/dev/null
    build=build/bench
fi
tool=$build/bin/vetro-check
work=build/bench/disc
mkdir -p "$work"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
if [ ! -s "$work/vcd.bin" ]; then
    ff -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=sample_rate=44100 -t 10 -target pal-vcd "$work/base.mpg"
    "$build/bin/vetro_long_stream" "$work/base.mpg" "$work/vcd.mpg" 156000000
    vcdimager -t vcd2 -c "$work/vcd.cue" -b "$work/vcd.bin" "$work/vcd.mpg" >/dev/null 2>&1
    # The track's raw sectors behind a RIFF/CDXA header, as a .dat is read.
    python3 - "$work/vcd.bin" "$work/vcd.dat" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
first = 450 * 2352                       # the track's INDEX 01
body = data[first:]
head = b'RIFF' + struct.pack('<I', len(body) + 36) + b'CDXA' + b'fmt ' + struct.pack('<I', 16) + b'\0' * 16
open(sys.argv[2], 'wb').write(head + b'data' + struct.pack('<I', len(body)) + body)
PY
fi
if [ ! -s "$work/dvd.iso" ]; then
    ff -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 -t 10 -target pal-dvd \
        -muxrate 10080000 "$work/base.vob"
    "$build/bin/vetro_long_stream" "$work/base.vob" "$work/title.vob" 1000000000
    rm -rf "$work/dvd"
    VIDEO_FORMAT=PAL dvdauthor -o "$work/dvd" -t "$work/title.vob" >/dev/null 2>&1
    VIDEO_FORMAT=PAL dvdauthor -o "$work/dvd" -T >/dev/null 2>&1
    genisoimage -quiet -dvd-video -o "$work/dvd.iso" "$work/dvd"
fi
if [ ! -s "$work/full.iso" ]; then
    "$build/bin/vetro_long_stream" "$work/base.vob" "$work/full.vob" 4600000000
    rm -rf "$work/full"
    VIDEO_FORMAT=PAL dvdauthor -o "$work/full" -t "$work/full.vob" >/dev/null 2>&1
    VIDEO_FORMAT=PAL dvdauthor -o "$work/full" -T >/dev/null 2>&1
    rm -f "$work/full.vob"
    genisoimage -quiet -dvd-video -o "$work/full.iso" "$work/full"
    rm -rf "$work/full"
fi
cat "$work"/vcd.* "$work"/title.vob "$work"/dvd.iso >/dev/null

source scripts/bench-timing.sh

status=0
compare() {    # NAME PLAIN IMAGE
    local plain image ratio
    plain=$(seconds "$tool" --json --probe "$2")
    image=$(seconds "$tool" --json --probe "$3")
    ratio=$(echo "scale=3; $plain / $image" | bc)
    echo "$1: plain $plain s, image $image s: the image at $(echo "scale=1; $ratio * 100 / 1" | bc) % of the plain rate; peak $(peak_kib "$tool" --json --probe "$3") KiB"
    if [ "$(echo "$ratio < 0.8" | bc)" = 1 ]; then status=1; fi
}
compare "VCD .dat" "$work/vcd.mpg" "$work/vcd.dat"
compare "VCD .bin" "$work/vcd.mpg" "$work/vcd.bin"
compare "DVD .iso" "$work/title.vob" "$work/dvd.iso"
small_peak=$(peak_kib "$tool" --json --probe "$work/dvd.iso")
full_peak=$(peak_kib "$tool" --json --probe "$work/full.iso")
echo "DVD .iso of $(stat -c %s "$work/full.iso") bytes: peak $full_peak KiB, against $small_peak KiB for the 1 GB image"
if [ "$full_peak" -gt $(( small_peak + 1024 )) ]; then status=1; fi
exit $status
