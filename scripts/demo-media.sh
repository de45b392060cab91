#!/usr/bin/env bash
# The files the demo reads, which the documents' examples read too: made
# from ffmpeg's synthetic sources, a few seconds each.
#   demo-media.sh DIR     writes DIR/svcd.mpg (three seconds of SVCD), and
#                         DIR/vcd.mpg (two seconds of VCD) with the disc
#                         vcdimager makes of it, DIR/vcd.cue and DIR/vcd.bin
set -euo pipefail
mkdir -p "$1"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=480x576:rate=25 -f lavfi -i sine=sample_rate=44100 \
    -t 3 -target pal-svcd -muxrate 2887200 "$1/svcd.mpg"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=sample_rate=44100 \
    -t 2 -target pal-vcd "$1/vcd.mpg"
(cd "$1" && vcdimager -t vcd2 -c vcd.cue -b vcd.bin vcd.mpg >/dev/null 2>&1)
