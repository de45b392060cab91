#!/usr/bin/env bash
# Makes the faults the judge's cases leave out, whose remedies the
# closed loop runs too, two seconds each:
#   make_faults.sh DIR
set -euo pipefail
mkdir -p "$1"
cd "$1"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
src="-f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2"
dvd="-c:a ac3 -b:a 192k -f dvd -muxrate 10080000 -packetsize 2048"
# MPEG-1 at 720x576 (F010).
ff $src -target pal-dvd -aspect 4:3 -c:v mpeg1video mpeg1_dvd.mpg
# 30 frames a second, which is not 29.97 (F012, not film).
ff -f lavfi -i testsrc=size=720x480:rate=30 -f lavfi -i sine=sample_rate=48000 -t 2 -target ntsc-dvd -aspect 4:3 \
   -r 30 rate_30.mpg
# A declared rate above 9.8 Mbit/s (F017), a VBV buffer above 224 KiB (F016).
ff $src -c:v mpeg2video -g 12 -aspect 4:3 -b:v 6M -maxrate 12M -bufsize 1835008 $dvd rate_high.mpg
ff $src -c:v mpeg2video -g 12 -aspect 4:3 -b:v 6M -maxrate 9M -bufsize 3000000 $dvd vbv_large.mpg
# Film on an SVCD, coded at 23.976 (F012): mpeg2enc's pulldown, at the
# rate mplex's aligned sequence headers leave.
ff -f lavfi -i testsrc=size=480x480:rate=24000/1001 -f lavfi -i sine=sample_rate=44100 -t 2 -target ntsc-svcd \
   -r 24000/1001 -aspect 4:3 svcd_film.mpg
# 480 and 240 lines at 25 Hz (F012): mended at 25 Hz, on 576 and 288 lines.
ff $src -target pal-dvd -s 720x480 -aspect 4:3 lines_480_25.mpg
ff $src -target pal-dvd -s 352x240 -aspect 4:3 lines_240_25.mpg
# 50 frames a second (F012), made 25.
ff -f lavfi -i testsrc=size=720x576:rate=50 -f lavfi -i sine=sample_rate=48000 -t 2 -target pal-dvd -aspect 4:3 \
   -r 50 rate_50.mpg
# Sound 3 s after the picture, the GOP already DVD's (F005, F033).
ff -f lavfi -i testsrc=size=720x576:rate=25 -itsoffset 3 -f lavfi -i sine=sample_rate=48000 -t 5 -target pal-dvd \
   -aspect 4:3 audio_3s_late.mpg
# AC-3 at 640 kbit/s, whose frames its buffer cannot hold beside a packet
# (D001, F022).
ff $src -target pal-dvd -aspect 4:3 -b:a 640k ac3_640.mpg
# Video declared at 9.8 Mbit/s beside 448 kbit/s AC-3: more than the mux
# rate (C001).
ff $src -c:v mpeg2video -g 12 -aspect 4:3 -b:v 6M -maxrate 9800000 -bufsize 1835008 -c:a ac3 -b:a 448k -f dvd \
   -muxrate 10080000 -packetsize 2048 declared_over.mpg
# LPCM beside a declared 9 Mbit/s (C001, D001): its samples written anew,
# since ffmpeg's copy of them makes stamps that dvdauthor finds moving back.
ff $src -target pal-dvd -aspect 4:3 -c:a pcm_s16be -ac 2 lpcm_9m.mpg
# Six channels of LPCM beside 9 Mbit/s (D001): no frames ffmpeg writes of
# it play, so it becomes AC-3.
ff $src -target pal-dvd -aspect 4:3 -c:a pcm_s16be -ac 6 lpcm_6ch.mpg
