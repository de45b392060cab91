#!/usr/bin/env bash
# Makes the files the file judge's tests read, once per build tree, the way
# people make them, two seconds each, and runs the disc tool that judges
# each one:
#   make_cases.sh DIR
# For every NAME.mpg it writes NAME.tool: the disc tool's exit status on
# the first line, then what it said (its ERR and WARN lines), so that the
# tests, native and under Wine, hold the judge to the tool's verdict.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
t=2
# Test pictures have square pixels: every target gets -aspect unless the
# case is that fault.
src() { echo "-f lavfi -i testsrc=size=$1:rate=$2 -f lavfi -i sine=frequency=440:sample_rate=$3 -t $t"; }
pal() { src 720x576 25 48000; }
ntsc() { src 720x480 30000/1001 48000; }

# The targets, which the disc tools take.
ff $(pal) -target pal-dvd -aspect 4:3 pal_dvd.mpg
ff $(ntsc) -target ntsc-dvd -aspect 16:9 ntsc_dvd_wide.mpg
ff $(src 480x576 25 44100) -target pal-svcd -aspect 4:3 pal_svcd.mpg
ff $(src 352x240 30000/1001 44100) -target ntsc-vcd -aspect 4:3 ntsc_vcd.mpg
ff -f lavfi -i testsrc=size=720x576:rate=25 -t $t -c:v mpeg2video -b:v 5M -maxrate 7M -bufsize 1835008 -g 12 \
   -aspect 4:3 -f mpeg2video dvd.m2v
ff -f lavfi -i testsrc=size=480x576:rate=25 -t $t -c:v mpeg2video -b:v 2M -maxrate 2.2M -bufsize 1835008 -g 12 \
   -aspect 4:3 -f mpeg2video svcd.m2v
ff -f lavfi -i testsrc=size=352x288:rate=25 -t $t -c:v mpeg1video -b:v 1150k -minrate 1150k -maxrate 1150k \
   -bufsize 327680 -g 15 -aspect 4:3 -f mpeg1video vcd.m1v
ff -f lavfi -i sine=frequency=440:sample_rate=44100 -t $t -ac 2 -c:a mp2 -b:a 224k -f mp2 audio.mp2
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t $t -ac 2 -c:a ac3 -b:a 192k -f ac3 audio.ac3
mplex -v 0 -f 8 -o mplex_8.mpg dvd.m2v audio.ac3
mplex -v 0 -f 4 -o mplex_4.mpg svcd.m2v audio.mp2
mplex -v 0 -f 1 -o mplex_1.mpg vcd.m1v audio.mp2
# Film at 23.976 Hz coded as 29.97 with repeat_first_field, 18 coded
# frames a GOP, as mpeg2enc's DVD profile writes it.
y4m() { ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=$1:rate=$2 -t $t -pix_fmt yuv420p -f yuv4mpegpipe -; }
y4m 720x480 24000/1001 | mpeg2enc -v 0 -f 8 -p -a 2 -g 18 -G 18 -o film.m2v
mplex -v 0 -f 8 -o film_pulldown.mpg film.m2v audio.ac3

# One fault each.
ff $(src 352x576 25 44100) -target pal-svcd -s 352x576 -aspect 4:3 svcd_narrow.mpg
ff $(src 352x288 25 44100) -target pal-vcd -aspect 4:3 vcd_for_svcd.mpg
ff $(pal) -target pal-dvd -aspect 4:3 -s 640x480 dvd_640.mpg
# mpeg2enc's generic profile writes a sequence header at the start only.
y4m 720x576 25 | mpeg2enc -v 0 -f 3 -a 2 -b 6000 -V 224 -g 12 -G 12 -o one_sequence.m2v
mplex -v 0 -f 8 -o one_sequence.mpg one_sequence.m2v audio.ac3
ff $(pal) -c:v mpeg2video -b:v 5M -maxrate 8M -bufsize 1835008 -g 12 -aspect 4:3 -c:a ac3 -b:a 192k \
   -f vob -packetsize 2048 -muxrate 10080000 vob_no_nav.mpg
mplex -v 0 -f 9 -o mplex_9.mpg dvd.m2v audio.ac3
ff $(pal) -target pal-dvd -aspect 4:3 -g 60 long_gop.mpg
ff $(pal) -target pal-dvd square_aspect.mpg
ff $(src 352x576 25 48000) -target pal-dvd -s 352x576 -aspect 16:9 narrow_wide.mpg
ff $(src 720x480 24000/1001 48000) -target ntsc-dvd -aspect 4:3 -r 24000/1001 film_coded.mpg
ff $(pal) -target pal-dvd -aspect 4:3 -ar 44100 dvd_44k.mpg
ff $(pal) -target pal-dvd -aspect 4:3 -c:a libmp3lame -b:a 192k dvd_mp3.mpg
ff $(pal) -target pal-dvd -aspect 4:3 -c:a pcm_dvd -sample_fmt s32 -ac 2 dvd_lpcm24.mpg
ff $(ntsc) -target ntsc-dvd -aspect 4:3 -c:a mp2 -b:a 224k ntsc_dvd_mp2.mpg
ff $(pal) -target pal-dvd -aspect 4:3 -c:a dca -strict -2 -ac 2 dts_alone.mpg
ff $(src 352x240 30000/1001 48000) -target ntsc-vcd -aspect 4:3 -ar 48000 vcd_48k.mpg
ff $(src 352x240 30000/1001 44100) -target ntsc-vcd -aspect 4:3 -b:a 128k vcd_128k.mpg
ff $(src 352x288 25 44100) -c:v mpeg1video -b:v 1150k -minrate 1150k -maxrate 1150k -bufsize 327680 -aspect 4:3 \
   -c:a mp2 -b:a 224k -f mpeg generic_packs.mpg
# Nine audio streams: eight AC-3 and one MP2; ffmpeg numbers the ninth
# AC-3 stream 0x88.
nine=()
for i in 0 1 2 3 4 5 6 7 8; do nine+=(-map 1); done
ff $(pal) -map 0 "${nine[@]}" -target pal-dvd -aspect 4:3 -b:a 64k -c:a:8 mp2 nine_audio.mpg
ff $(pal) -map 0 "${nine[@]}" -target pal-dvd -aspect 4:3 -b:a 64k nine_ac3.mpg
# Two titles joined: the second's clock starts again from 0 in its first
# pack; cut into the middle of a VOBU (after its first 40 packs), its
# clock goes back in a pack that starts nothing.
ff $(pal) -target pal-dvd -aspect 4:3 title.mpg
cat title.mpg title.mpg > scr_reset.mpg
{ cat title.mpg; tail -c +$((2048 * 40 + 1)) title.mpg; } > scr_back.mpg
# Rips and cuts of an authored title and of a VCD: sectors zeroed where a
# scratched disc could not be read, and head -c at a pack header, inside
# a payload and at a sector's end.
VIDEO_FORMAT=PAL dvdauthor -o authored -t title.mpg > authored.log 2>&1
cp authored/VIDEO_TS/VTS_01_1.VOB authored.vob
rm -rf authored
zeroed() {  # FROM TO SECTOR_BYTES FIRST COUNT
    cp "$1" "$2"
    dd if=/dev/zero of="$2" bs="$3" seek="$4" count="$5" conv=notrunc status=none
}
zeroed authored.vob blank_run.mpg 2048 50 4
zeroed authored.vob blank_end.mpg 2048 $(( $(stat -c %s authored.vob) / 2048 - 1 )) 1
head -c $((2048 * 100 + 5)) authored.vob > cut_header.mpg
head -c $((2048 * 100 + 1000)) authored.vob > cut_payload.mpg
head -c $((2048 * 100)) authored.vob > cut_sector.mpg
zeroed ntsc_vcd.mpg vcd_blank.mpg 2324 50 4
zeroed pal_svcd.mpg svcd_blank.mpg 2324 50 4
head -c $((2324 * 100 + 5)) ntsc_vcd.mpg > vcd_cut_header.mpg
head -c $((2324 * 100 + 1000)) ntsc_vcd.mpg > vcd_cut_payload.mpg
ff -f lavfi -i testsrc=size=720x576:rate=25 -itsoffset 1.5 -f lavfi -i sine=frequency=440:sample_rate=48000 \
   -t $t -target pal-dvd -aspect 4:3 audio_late.mpg

# The disc tools' verdicts.
judge() {  # NAME TOOL...
    local name=$1 rc=0
    shift
    "$@" > "$name.log" 2>&1 || rc=$?
    # Each line once: the tools repeat theirs per sector.
    { echo "$rc"; grep -E 'ERR|WARN' "$name.log" | sort -u || true; } > "$name.tool"
}
dvd() {
    rm -rf "dvd_$1"
    judge "$1" dvdauthor -o "dvd_$1" -t "$1.mpg"
    rm -rf "dvd_$1"
}
cd_image() {  # NAME TYPE
    judge "$1" vcdimager -t "$2" -c "$1.cue" -b "$1.bin" "$1.mpg"
    rm -f "$1.bin" "$1.cue"
}
export VIDEO_FORMAT=PAL
for n in pal_dvd mplex_8 one_sequence dvd_640 vob_no_nav mplex_9 long_gop square_aspect narrow_wide dvd_44k dvd_mp3 dts_alone nine_audio nine_ac3 \
         scr_reset scr_back audio_late blank_run blank_end cut_header cut_payload cut_sector dvd_lpcm24; do dvd $n; done
export VIDEO_FORMAT=NTSC
for n in ntsc_dvd_wide film_pulldown film_coded ntsc_dvd_mp2; do dvd $n; done
for n in pal_svcd mplex_4 svcd_narrow vcd_for_svcd svcd_blank; do cd_image $n svcd; done
for n in ntsc_vcd mplex_1 vcd_48k vcd_128k generic_packs vcd_blank vcd_cut_header vcd_cut_payload; do cd_image $n vcd2; done
