#!/usr/bin/env bash
# The speed of vetro-check --probe, outside CI, on a DVD stream of realistic
# content: ten seconds of noisy picture at about 6.5 Mbit/s from ffmpeg, its
# first 1 MB, and its packs repeated with advancing time stamps into files
# of 100 MB and 1 GB (made once, kept in build/bench/probe). Every figure is the minimum
# of runs interleaved with those of what it is compared with
# (bench/interleave.cpp), pinned to cores; exits 1 when one misses its
# target:
#   1 GB from the page cache, one core      --probe FILE     <= 1.8x cat FILE >/dev/null
#   1 GB from the page cache, two cores     --probe FILE     <= 1.4x cat
#   1 GB, one core                          ffprobe -show_packets >= 10x --probe
#   1 MB                                    --probe FILE and --probe - <= 1.5x vetro-check --preset dvd
#   every size, named and standard input    peak memory <= 2 MiB above --preset dvd's
#   1 GB evicted from the cache before each run (posix_fadvise), two cores
#                                           --probe FILE     <= 1.1x cat
#   1 GB under Wine, server kept running    vetro-check.exe --probe <= 1.2x native (when the Windows build is there)
#   1 GB, one core                          --probe FILE --as dvd <= 1.1x --probe FILE, in
#                                           instructions (callgrind) where valgrind is there,
#                                           else in time; its peak memory as the probe's
# Environment: VETRO_BENCH_CORES (two cores, default the last two),
# VETRO_BENCH_ROUNDS (default 9), VETRO_BENCH_COLD_ROUNDS (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target vetro-check vetro_long_stream vetro_interleave vetro >/dev/null
bin=build/bench/bin
work=build/bench/probe
mkdir -p "$work"
base="$work/noisy.vob"
if [ ! -s "$base" ]; then
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=size=720x576:rate=25,noise=alls=30:allf=t+u" \
        -f lavfi -i sine=sample_rate=48000 -t 10 -target pal-dvd -b:v 6500k -maxrate 9000k -bufsize 1835k \
        -muxrate 10080000 "$base"
fi
for size in 100000000 1000000000; do
    [ -s "$work/noisy-$size.vob" ] || "$bin/vetro_long_stream" "$base" "$work/noisy-$size.vob" "$size"
done
# The first 488 packs of 2048 bytes: a whole stream of about 1 MB.
small="$work/noisy-1000000.vob"
[ -s "$small" ] || head -c $(( 488 * 2048 )) "$base" >"$small"
big="$work/noisy-1000000000.vob"

last=$(( $(nproc) - 1 ))
cores=${VETRO_BENCH_CORES:-$(( last - 1 )),$last}
one=${cores%%,*}
rounds=${VETRO_BENCH_ROUNDS:-9}
cold_rounds=${VETRO_BENCH_COLD_ROUNDS:-5}
probe=("$bin/vetro-check" --json --probe)
preset=("$bin/vetro-check" --preset dvd)

# interleave CORES ROUNDS [--evict FILE] -- COMMAND... [-- ...]: the table.
interleave() {
    local on=$1 n=$2
    shift 2
    taskset -c "$on" "$bin/vetro_interleave" "$n" "$@"
}
# Column 1 (minimum ms) or 5 (peak KiB) of row N (1 = the first command).
field() { awk -v row=$(( $2 + 1 )) -v column="$3" 'NR == row { print $column }' <<<"$1"; }

status=0
verdict() {  # what figure comparison limit
    local ok
    ok=$(echo "$2 $3 $4" | bc)
    [ "$ok" = 1 ] || status=1
    printf '%-58s %8s  %s %-6s %s\n' "$1" "$2" "$3" "$4" "$([ "$ok" = 1 ] && echo met || echo MISSED)"
}
ratio() { echo "scale=3; $1 / $2" | bc; }

cat "$work"/noisy-*.vob >/dev/null  # into the page cache
echo "file: $big, $(stat -c %s "$big") bytes; cores $cores; minimum of $rounds interleaved runs"

warm1=$(interleave "$one" "$rounds" -- cat "$big" -- "${probe[@]}" "$big" -- "<$big" "${probe[@]}" - \
    -- ffprobe -v error -show_packets "$big")
echo "== 1 GB, page cache, one core"
echo "$warm1"
warm2=$(interleave "$cores" "$rounds" -- cat "$big" -- "${probe[@]}" "$big" -- "<$big" "${probe[@]}" -)
echo "== 1 GB, page cache, two cores"
echo "$warm2"
tiny=$(interleave "$one" $(( rounds * 3 )) -- "${preset[@]}" -- "${probe[@]}" "$small" -- "<$small" "${probe[@]}" - \
    -- cat "$small")
echo "== 1 MB, one core"
echo "$tiny"
mid=$(interleave "$one" 3 -- "${preset[@]}" -- "${probe[@]}" "$work/noisy-100000000.vob" -- "<$work/noisy-100000000.vob" "${probe[@]}" -)
echo "== 100 MB, one core (peak memory)"
echo "$mid"
cold=$(interleave "$cores" "$cold_rounds" --evict "$big" -- cat "$big" -- "${probe[@]}" "$big")
echo "== 1 GB, evicted before each run, two cores"
echo "$cold"

echo
printf '%-58s %8s  %s\n' "" figure limit
verdict "one core: --probe FILE / cat" "$(ratio "$(field "$warm1" 2 1)" "$(field "$warm1" 1 1)")" "<=" 1.8
verdict "one core: --probe - / cat" "$(ratio "$(field "$warm1" 3 1)" "$(field "$warm1" 1 1)")" "<=" 1.8
verdict "two cores: --probe FILE / cat" "$(ratio "$(field "$warm2" 2 1)" "$(field "$warm2" 1 1)")" "<=" 1.4
verdict "two cores: --probe - / cat" "$(ratio "$(field "$warm2" 3 1)" "$(field "$warm2" 1 1)")" "<=" 1.4
verdict "ffprobe -show_packets / --probe FILE" "$(ratio "$(field "$warm1" 4 1)" "$(field "$warm1" 2 1)")" ">=" 10
verdict "1 MB: --probe FILE / --preset dvd" "$(ratio "$(field "$tiny" 2 1)" "$(field "$tiny" 1 1)")" "<=" 1.5
verdict "1 MB: --probe - / --preset dvd" "$(ratio "$(field "$tiny" 3 1)" "$(field "$tiny" 1 1)")" "<=" 1.5
floor_kib=$(field "$tiny" 1 5)
for table in tiny mid warm1 warm2; do
    for row in 2 3; do
        label=$([ "$row" = 2 ] && echo FILE || echo -)
        size=$(case $table in tiny) echo "1 MB" ;; mid) echo "100 MB" ;; warm1) echo "1 GB, one core" ;; *) echo "1 GB, two cores" ;; esac)
        verdict "peak KiB above --preset dvd, $size, --probe $label" \
            "$(( $(field "${!table}" "$row" 5) - floor_kib ))" "<=" 2048
    done
done
verdict "cold, two cores: --probe FILE / cat" "$(ratio "$(field "$cold" 2 1)" "$(field "$cold" 1 1)")" "<=" 1.1

# --as dvd against the plain probe. The file is refused as a DVD (ffmpeg
# wrote its square pixels as aspect code 1), exit 1: both sides run through
# the same shell, which takes that as a run.
judged() { echo "$bin/vetro-check --json --probe $big $1 >/dev/null; [ \$? -le 1 ]"; }
as=$(interleave "$one" "$rounds" -- sh -c "$(judged "")" -- sh -c "$(judged "--as dvd")")
echo "== 1 GB, one core: --probe FILE, then with --as dvd"
echo "$as"
as_time=$(ratio "$(field "$as" 2 1)" "$(field "$as" 1 1)")
verdict "peak KiB above --preset dvd, 1 GB, --as dvd" "$(( $(field "$as" 2 5) - floor_kib ))" "<=" 2048
if command -v valgrind >/dev/null; then
    count() { { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
              sed -n 's/.*Collected : \([0-9]*\).*/\1/p'; }
    plain_ir=$(count "${probe[@]}" "$big")
    judged_ir=$(count "${probe[@]}" "$big" --as dvd)
    echo "instructions: --probe FILE $plain_ir, --as dvd $judged_ir; time $as_time of the probe's (information)"
    verdict "--as dvd / --probe FILE, instructions" "$(ratio "$judged_ir" "$plain_ir")" "<=" 1.1
else
    verdict "--as dvd / --probe FILE, time" "$as_time" "<=" 1.1
fi

exe=build/windows/bin/vetro-check.exe
if [ -x "$exe" ] && command -v wine >/dev/null; then
    export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver -p 60 || true  # kept running between the runs (already running is fine)
    wine "$exe" --preset dvd >/dev/null 2>&1 || true
    empty=build/windows/bin/vetro_empty_program.exe
    windows=$(interleave "$one" "$rounds" -- "${probe[@]}" "$big" -- wine "$exe" --json --probe "Z:$PWD/$big" \
        $([ -x "$empty" ] && echo "-- wine $empty"))
    echo "== 1 GB under Wine, one core (the last row, if any: a program that does nothing)"
    echo "$windows"
    verdict "Wine: vetro-check.exe --probe / native" "$(ratio "$(field "$windows" 2 1)" "$(field "$windows" 1 1)")" "<=" 1.2
    if [ -x "$empty" ]; then
        echo "Wine starts and ends a program that does nothing in $(field "$windows" 3 1) ms;" \
             "the bound leaves $(echo "scale=1; $(field "$windows" 1 1) / 5" | bc) ms for all that Wine adds (information)"
    fi
fi
exit "$status"
