#!/usr/bin/env bash
# The files the demo reads, which the documents' examples read too: made
# from ffmpeg's synthetic sources, a few seconds each.
#   demo-media.sh DIR     writes DIR/svcd.mpg (three seconds of SVCD)
set -euo pipefail
mkdir -p "$1"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=480x576:rate=25 -f lavfi -i sine=sample_rate=44100 \
    -t 3 -target pal-svcd -muxrate 2887200 "$1/svcd.mpg"
