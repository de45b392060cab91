#!/usr/bin/env bash
# Makes the program streams the probe tests read, once per build tree, with
# real multiplexers from synthetic sources, three seconds each:
#   make_streams.sh DIR
# Every command that takes a mux rate is given one. ffprobe's reading of
# each stream (codec, sample rate, channels per stream) goes beside it as
# NAME.ffprobe, so the Windows build compares with the same reading.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
seconds=3
pal() { echo "-f lavfi -i testsrc=size=$1:rate=25 -f lavfi -i sine=frequency=440:sample_rate=$2 -t $seconds"; }

# ffmpeg's targets, at the mux rates the targets choose themselves.
ff $(pal 352x288 44100) -target pal-vcd -muxrate 1411200 ffmpeg_vcd.mpg
ff $(pal 480x576 44100) -target pal-svcd -muxrate 2887200 ffmpeg_svcd.mpg
ff $(pal 720x576 48000) -target pal-dvd -muxrate 10080000 ffmpeg_dvd.vob
ff $(pal 720x576 48000) -target pal-dvd -muxrate 10080000 -c:a pcm_s16be -ac 2 ffmpeg_dvd_lpcm.vob
# 24-bit stereo LPCM: 48 bits per sample period, which no record holds.
ff $(pal 720x576 48000) -t 1 -target pal-dvd -muxrate 10080000 -c:a pcm_dvd -sample_fmt s32 -ac 2 lpcm24.vob
# Video of other codecs in a VOB, as ffmpeg writes them: named by the order
# of their units, not read as MPEG video.
ff -f lavfi -i testsrc=size=352x288:rate=25 -t 1 -c:v libx264 -an -f vob h264.vob
ff -f lavfi -i testsrc=size=352x288:rate=25 -t 1 -c:v libx265 -x265-params log-level=none -an -f vob hevc.vob
ff -f lavfi -i testsrc=size=352x288:rate=25 -t 1 -c:v mpeg4 -an -f vob mpeg4.vob
: > empty.mpg
# The DVD layout without the target: no navigation packs, so MPEG-2.
ff $(pal 720x576 48000) -c:v mpeg2video -b:v 5M -maxrate 6M -bufsize 1835008 -c:a mp2 -b:a 192k \
   -f vob -packetsize 2048 -muxrate 8000000 ffmpeg_vob.mpg
ff $(pal 352x288 44100) -c:v mpeg1video -b:v 1M -maxrate 1M -bufsize 327680 -c:a mp2 -b:a 128k \
   -f mpeg -muxrate 2000000 ffmpeg_mpeg.mpg
ff $(pal 352x288 44100) -f lavfi -i sine=frequency=880:sample_rate=44100 -map 0 -map 1 -map 2 \
   -t $seconds -c:v mpeg1video -b:v 1M -maxrate 1M -bufsize 327680 -c:a mp2 -b:a 128k -f mpeg -muxrate 2000000 two_audio.mpg
# A DVD with a second AC-3 track and a subpicture stream that spumux adds
# from a one-colour image (no font needed).
ff $(pal 720x576 48000) -f lavfi -i sine=frequency=880:sample_rate=48000 -map 0 -map 1 -map 2 \
   -t $seconds -target pal-dvd -muxrate 10080000 -b:a:0 448k -b:a:1 192k dvd_two_audio.vob
ff -f lavfi -i color=c=white:s=320x40 -frames:v 1 -pix_fmt pal8 subtitle.png
cat > subtitle.xml <<'XML'
<subpictures format="PAL"><stream><spu start="00:00:00.50" end="00:00:02.50" image="subtitle.png" xoffset="200" yoffset="500"/></stream></subpictures>
XML
spumux -s 0 subtitle.xml < dvd_two_audio.vob > dvd_two_audio_subpicture.vob 2> spumux.log

# Elementary streams for mplex.
ff -f lavfi -i testsrc=size=352x288:rate=25 -t $seconds -c:v mpeg1video -b:v 1150k -minrate 1150k -maxrate 1150k \
   -bufsize 327680 -g 15 -f mpeg1video vcd.m1v
ff -f lavfi -i testsrc=size=480x576:rate=25 -t $seconds -c:v mpeg2video -b:v 2M -maxrate 2.2M -bufsize 1835008 \
   -g 12 -f mpeg2video svcd.m2v
ff -f lavfi -i testsrc=size=720x576:rate=25 -t $seconds -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835008 \
   -g 12 -f mpeg2video dvd.m2v
ff -f lavfi -i sine=frequency=440:sample_rate=44100 -t $seconds -ac 2 -c:a mp2 -b:a 224k -f mp2 audio.mp2
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t $seconds -ac 2 -c:a ac3 -b:a 448k -f ac3 audio.ac3
mplex -v 0 -f 1 -r 1411 -o mplex_1.mpg vcd.m1v audio.mp2
mplex -v 0 -f 4 -r 2789 -o mplex_4.mpg svcd.m2v audio.mp2
mplex -v 0 -f 8 -r 10080 -o mplex_8.mpg dvd.m2v audio.ac3

# The DVD target's LPCM as its mono source gives it.
ff $(pal 720x576 48000) -target pal-dvd -muxrate 10080000 -c:a pcm_s16be ffmpeg_dvd_lpcm_mono.vob

# The same elementary streams muxed by ffmpeg at a third of what they need
# and at 5 % above it, the need being their bytes over their duration.
need() { echo $(( ($(stat -c %s "$1") + $(stat -c %s "$2")) * 8 / seconds )); }
remux() { ff -fflags +genpts -i "$1" -i "$2" -c copy "${@:3}"; }
dvd_need=$(need dvd.m2v audio.ac3)
vcd_need=$(need vcd.m1v audio.mp2)
remux dvd.m2v audio.ac3 -f vob -packetsize 2048 -muxrate $((dvd_need / 3)) ffmpeg_dvd_third.mpg
remux dvd.m2v audio.ac3 -f vob -packetsize 2048 -muxrate $((dvd_need * 105 / 100)) ffmpeg_dvd_ample.mpg
remux vcd.m1v audio.mp2 -f mpeg -packetsize 2324 -muxrate $((vcd_need / 3)) ffmpeg_vcd_third.mpg
remux vcd.m1v audio.mp2 -f mpeg -packetsize 2324 -muxrate $((vcd_need * 105 / 100)) ffmpeg_vcd_ample.mpg
# Plain MPEG-1 muxed slow in packs of many packets.
ff -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=44100 -t 3 -c:v mpeg1video -b:v 800k \
   -minrate 800k -maxrate 800k -bufsize 327680 -c:a mp2 -b:a 128k -f mpeg -packetsize 4096 -muxrate 500000 \
   ffmpeg_mpeg1_slow.mpg

# Time stamps past 2^32 ticks, and decode times apart from presentation
# times (B pictures), in both pack forms: a second each.
clock() { echo "-f lavfi -i testsrc=size=$1:rate=25 -f lavfi -i sine=frequency=440:sample_rate=$2 -t 1 -bf 2"; }
ff $(clock 720x576 48000) -target pal-dvd -muxrate 10080000 -output_ts_offset 50000 clock_dvd.vob
ff $(clock 352x288 44100) -c:v mpeg1video -b:v 1M -c:a mp2 -b:a 128k -f mpeg -muxrate 2000000 \
   -output_ts_offset 50000 clock_mpeg.mpg


# Files as people have them. Joined files: two of each kind, each part
# clean on its own.
cat ffmpeg_vcd.mpg ffmpeg_vcd.mpg > joined_vcd.mpg
cat mplex_4.mpg mplex_4.mpg > joined_svcd.mpg
cat ffmpeg_dvd.vob ffmpeg_dvd.vob > joined_dvd.vob
cat mplex_8.mpg mplex_8.mpg > joined_mplex.mpg
# 3:2 pulldown: 23.976 frames a second shown at 29.97 by repeat_first_field,
# as mpeg2enc makes it, muxed by mplex at DVD's rate and at one that starves
# it (mplex says so, and fails). Noise keeps the encoder near its rate.
ff -f lavfi -i "testsrc=size=720x480:rate=24000/1001,noise=alls=30:allf=t" -t $seconds -pix_fmt yuv420p \
   -f yuv4mpegpipe - | mpeg2enc -v 0 -f 8 -p -a 2 -b 8000 -n n -o pulldown.m2v
mplex -v 0 -f 8 -o mplex_pulldown.mpg pulldown.m2v audio.ac3
mplex -v 0 -f 8 -r 5000 -o mplex_pulldown_starved.mpg pulldown.m2v audio.ac3 2>/dev/null || test -s mplex_pulldown_starved.mpg
# The same pulldown remuxed by ffmpeg, which stamps it by its own reading.
remux pulldown.m2v audio.ac3 -f vob -packetsize 2048 -muxrate 10080000 ffmpeg_pulldown.mpg
# Remuxed without generated stamps: ffmpeg then writes none for the video.
ff -i pulldown.m2v -i audio.ac3 -c copy -f vob -packetsize 2048 -muxrate 10080000 unstamped_video.vob
# DTS on DVD: 9 Mbit/s of video and 1536 kbit/s of DTS.
ff $(pal 720x576 48000) -target pal-dvd -muxrate 10080000 -c:a dca -strict -2 -b:a 1536k -ac 2 ffmpeg_dvd_dts.vob
# The second VOB of a split title, made by hand: it starts three packs
# after a navigation pack, so its first system header comes later.
tail -c +$((2048 * 3 + 1)) ffmpeg_dvd.vob > second_vob.vob
# LPCM muxed by mplex, whose first-unit pointers are right.
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t $seconds -ac 2 -f s16be audio.lpcm
mplex -v 0 -f 8 -L 48000:2:16 -o mplex_lpcm.mpg dvd.m2v audio.lpcm
# A lost start, and a transport stream of 192-byte packets.
tail -c +1001 ffmpeg_dvd.vob > cut_start.vob
ff -i ffmpeg_dvd.vob -t 1 -c copy -f mpegts -mpegts_m2ts_mode 1 transport.m2ts

for f in ffmpeg_*.mpg ffmpeg_*.vob mplex_*.mpg joined_*.mpg joined_*.vob second_vob.vob; do
    ffprobe -v error -show_entries stream=codec_type,codec_name,sample_rate,channels -of json "$f" > "$f.ffprobe"
done
# Each PES packet's own stamps and where it starts, as ffprobe reads them
# without parsing the streams: the readers' clocks are held against these.
# Each access unit as ffprobe's parser cuts them, and each stream's id:
# the plot's bytes per second are held against these.
for f in ffmpeg_svcd.mpg mplex_4.mpg ffmpeg_dvd.vob two_audio.mpg mplex_8.mpg; do
    ffprobe -v error -show_entries stream=index,id:packet=stream_index,pts,dts,size -of compact=p=0 "$f" > "$f.units"
done
for f in clock_dvd.vob clock_mpeg.mpg ffmpeg_vcd.mpg ffmpeg_svcd.mpg ffmpeg_dvd_lpcm.vob mplex_4.mpg mplex_8.mpg; do
    ffprobe -v error -fflags +noparse+nofillin -show_entries packet=stream_index,pts,dts,pos -of compact=p=0 "$f" \
        > "$f.packets"
done
