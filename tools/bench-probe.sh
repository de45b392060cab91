#!/usr/bin/env bash
# The speed of vetro-check --probe, outside CI: a DVD stream from ffmpeg's
# test sources, its packs repeated with advancing time stamps into files of
# 100 MB and 1 GB (made once, kept in build/bench/probe), read from the page
# cache. Prints the figures and exits 1 when one misses its target:
#   at least 1 GB/s, at least 20 times ffprobe -show_packets on the same
#   file, and a peak memory for 1 GB within 10 % of that for 100 MB.
# Times are the best of three runs. --as dvd is measured against the plain
# probe on the same file: its instructions by callgrind (when valgrind is
# there) and the least of five interleaved runs each, at most 10 % more,
# and its peak memory as flat as the probe's.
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
# --as against the plain probe, run by turns so that a slow spell of the
# machine falls on both.
least_of_turns() {  # the least time of five runs each of the probe and of --as, "a b"
    local a="" b="" t start end
    for _ in 1 2 3 4 5; do
        for which in a b; do
            start=$(date +%s%N)
            if [ $which = a ]; then
                build/bench/bin/vetro-check --json --probe "$big" >/dev/null 2>&1 || true
            else
                build/bench/bin/vetro-check --json --probe "$big" --as dvd >/dev/null 2>&1 || true
            fi
            end=$(date +%s%N)
            t=$(( end - start ))
            if [ $which = a ]; then { [ -z "$a" ] || [ "$t" -lt "$a" ]; } && a=$t
            else { [ -z "$b" ] || [ "$t" -lt "$b" ]; } && b=$t; fi
        done
    done
    echo "$a $b"
}
read -r plain_ns judged_ns <<<"$(least_of_turns)"
as_time=$(echo "scale=2; ($judged_ns - $plain_ns) * 100 / $plain_ns" | bc)
# The benchmark file is refused as a DVD (its square pixels): exit 1.
as_big_peak=$(peak_kib build/bench/bin/vetro-check --json --probe "$big" --as dvd || true)
as_small_peak=$(peak_kib build/bench/bin/vetro-check --json --probe "$work/100000000.vob" --as dvd || true)
as_growth=$(echo "scale=2; ($as_big_peak - $as_small_peak) * 100 / $as_small_peak" | bc)
as_instructions=""
if command -v valgrind >/dev/null; then
    count() { { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
              sed -n 's/.*Collected : \([0-9]*\).*/\1/p'; }
    plain_ir=$(count build/bench/bin/vetro-check --json --probe "$big")
    judged_ir=$(count build/bench/bin/vetro-check --json --probe "$big" --as dvd)
    as_instructions=$(echo "scale=2; ($judged_ir - $plain_ir) * 100 / $plain_ir" | bc)
fi

echo "file: $big, $bytes bytes"
echo "vetro-check --probe: $probe s, $rate GB/s"
echo "ffprobe -show_packets: $ffprobe_time s, $ratio times the probe's time"
echo "peak memory: $small_peak KiB for 100 MB, $big_peak KiB for 1 GB ($growth %)"
echo "--as dvd: $as_time % more time (least of five turns: $plain_ns against $judged_ns ns)"
[ -z "$as_instructions" ] || echo "--as dvd: $as_instructions % more instructions ($plain_ir against $judged_ir)"
echo "--as dvd peak memory: $as_small_peak KiB for 100 MB, $as_big_peak KiB for 1 GB ($as_growth %)"
ok=1
[ "$(echo "$rate >= 1" | bc)" = 1 ] || { echo "missed: at least 1 GB/s"; ok=0; }
[ "$(echo "$ratio >= 20" | bc)" = 1 ] || { echo "missed: at least 20 times ffprobe"; ok=0; }
[ "$(echo "$growth <= 10 && $growth >= -10" | bc)" = 1 ] || { echo "missed: peak memory within 10 %"; ok=0; }
# Instructions where callgrind counts them: on a shared machine the times
# of one run differ by more than the 10 % asked.
if [ -n "$as_instructions" ]; then
    [ "$(echo "$as_instructions <= 10" | bc)" = 1 ] || { echo "missed: --as at most 10 % more instructions"; ok=0; }
else
    [ "$(echo "$as_time <= 10" | bc)" = 1 ] || { echo "missed: --as at most 10 % over the probe"; ok=0; }
fi
[ "$(echo "$as_growth <= 10 && $as_growth >= -10" | bc)" = 1 ] || { echo "missed: --as peak memory within 10 %"; ok=0; }
[ "$ok" = 1 ]
