#!/usr/bin/env bash
# The speed of vetro-check --probe, outside CI: a DVD stream from ffmpeg's
# test sources, its packs repeated with advancing time stamps into files of
# 100 MB and 1 GB (made once, kept in build/bench/probe), read from the page
# cache. Prints the figures and exits 1 when one misses its target:
#   at least 1 GB/s, at least 20 times ffprobe -show_packets on the same
#   file, and a peak memory for 1 GB within 10 % of that for 100 MB.
# Times are the best of three runs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target vetro-check vetro_long_stream vetro >/dev/null
work=build/bench/probe
mkdir -p "$work"
if [ ! -s "$work/base.vob" ]; then
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 \
        -t 10 -target pal-dvd -muxrate 10080000 "$work/base.vob"
fi
for size in 100000000 1000000000; do
    [ -s "$work/$size.vob" ] || build/bench/bin/vetro_long_stream "$work/base.vob" "$work/$size.vob" "$size"
done
big="$work/1000000000.vob"
cat "$work"/*.vob >/dev/null    # into the page cache

source tools/bench-timing.sh

bytes=$(stat -c %s "$big")
probe=$(seconds build/bench/bin/vetro-check --json --probe "$big")
ffprobe_time=$(seconds ffprobe -v error -show_packets "$big")
rate=$(echo "scale=2; $bytes / $probe / 1000000000" | bc)
ratio=$(echo "scale=1; $ffprobe_time / $probe" | bc)
small_peak=$(peak_kib build/bench/bin/vetro-check --json --probe "$work/100000000.vob")
big_peak=$(peak_kib build/bench/bin/vetro-check --json --probe "$big")
growth=$(echo "scale=2; ($big_peak - $small_peak) * 100 / $small_peak" | bc)
echo "file: $big, $bytes bytes"
echo "vetro-check --probe: $probe s, $rate GB/s"
echo "ffprobe -show_packets: $ffprobe_time s, $ratio times the probe's time"
echo "peak memory: $small_peak KiB for 100 MB, $big_peak KiB for 1 GB ($growth %)"
ok=1
[ "$(echo "$rate >= 1" | bc)" = 1 ] || { echo "missed: at least 1 GB/s"; ok=0; }
[ "$(echo "$ratio >= 20" | bc)" = 1 ] || { echo "missed: at least 20 times ffprobe"; ok=0; }
[ "$(echo "$growth <= 10 && $growth >= -10" | bc)" = 1 ] || { echo "missed: peak memory within 10 %"; ok=0; }
[ "$ok" = 1 ]
