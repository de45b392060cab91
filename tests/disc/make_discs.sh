#!/usr/bin/env bash
# Makes the discs the disc tests read, once per build tree, from a few
# seconds of media: dvdauthor (two titles in one title set, the first with
# two chapters, and a second title set; and a disc of an odd size) to
# VIDEO_TS folders, the same
# folder with lower-case names, genisoimage -dvd-video (the UDF bridge) and
# xorriso -as mkisofs (ISO 9660 alone) to images, vcdimager to VCD 2.0 and
# SVCD .bin/.cue; and the bad images the tests expect refused.
#   make_discs.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
src() { echo "-f lavfi -i testsrc=size=$1:rate=25 -f lavfi -i sine=frequency=$2:sample_rate=$3 -t $4"; }
ff $(src 720x576 440 48000 2) -target pal-dvd -aspect 4:3 -muxrate 10080000 a.mpg
ff $(src 720x576 660 48000 3) -target pal-dvd -aspect 4:3 -muxrate 10080000 b.mpg
ff $(src 720x576 880 48000 2) -target pal-dvd -aspect 4:3 -muxrate 10080000 c.mpg
ff -f lavfi -i testsrc=size=720x576:rate=25 -t 1 -target pal-dvd -aspect 4:3 -muxrate 10080000 -an menu.mpg
# A picture size DVD-Video lacks, which dvdauthor takes: only the judge
# of the disc's format refuses it.
ff $(src 720x576 440 48000 1) -target pal-dvd -aspect 4:3 -s 640x480 -muxrate 10080000 odd_size.mpg
ff $(src 352x288 440 44100 2) -target pal-vcd v.mpg
ff $(src 480x576 440 44100 2) -target pal-svcd -aspect 4:3 -muxrate 2788800 s.mpg
cat > dvd.xml <<'XML'
<dvdauthor dest="dvd">
 <vmgm/>
 <titleset>
  <titles>
   <pgc><vob file="a.mpg" chapters="0,1"/></pgc>
   <pgc><vob file="b.mpg"/></pgc>
  </titles>
 </titleset>
 <titleset>
  <titles>
   <pgc><vob file="c.mpg"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x dvd.xml > dvdauthor.log 2>&1
# A title set with a menu, and a title of two files: its SCR starts again
# at the second cell.
cat > two_files.xml <<'XML'
<dvdauthor dest="two_files">
 <vmgm/>
 <titleset>
  <menus><pgc><vob file="menu.mpg"/></pgc></menus>
  <titles><pgc><vob file="a.mpg"/><vob file="c.mpg"/></pgc></titles>
 </titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x two_files.xml >> dvdauthor.log 2>&1
# Title set 1's navigation packs edited as a cut or a careless tool leaves
# them: the second pack's DSI emptied, its own sector moved, and the first
# pack's pointer to the next VOBU shortened.
for edit in empty_dsi own_sector next_vobu; do
    cp -r dvd "nav_$edit"
    python3 - "nav_$edit/VIDEO_TS/VTS_01_1.VOB" "$edit" <<'PY'
import sys
path, edit = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
def dsi(sector):
    # The byte of the DSI's substream id in the navigation pack at `sector`.
    at = sector * 2048
    at += 14 + (data[at + 13] & 7)
    if data[at + 3] == 0xBB:  # the system header before the PCI
        at += 6 + int.from_bytes(data[at + 4:at + 6], 'big')
    at += 6 + int.from_bytes(data[at + 4:at + 6], 'big')  # past the PCI packet
    return at + 6
second = 34  # dvdauthor's first VOBU of this title is 34 sectors long
if edit == 'empty_dsi':
    data[dsi(second) + 1:dsi(second) + 403] = bytes(402)
elif edit == 'own_sector':
    data[dsi(second) + 5:dsi(second) + 9] = (second + 1).to_bytes(4, 'big')
else:
    data[dsi(0) + 315:dsi(0) + 319] = (0x80000000 | (second - 4)).to_bytes(4, 'big')
open(path, 'wb').write(data)
PY
done
# Title set 1's IFO (and its backup) claiming what its streams are not: two
# audio streams where it holds one, and 16:9 NTSC video where the stream's
# is 4:3 PAL.
for edit in two_audio wide_ntsc; do
    cp -r dvd "claims_$edit"
    for f in "claims_$edit/VIDEO_TS/VTS_01_0.IFO" "claims_$edit/VIDEO_TS/VTS_01_0.BUP"; do
        python3 - "$f" "$edit" <<'PY'
import sys
path, edit = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
if edit == 'two_audio':
    data[0x202:0x204] = (2).to_bytes(2, 'big')
    data[0x20C:0x214] = data[0x204:0x20C]
else:
    data[0x200] = (data[0x200] & 0xC3) | 0x0C  # NTSC (0), 16:9 (3)
open(path, 'wb').write(data)
PY
    done
done
# Title set 1's seek tables (IFO and backup) as a careless editor leaves
# them: the VOBU address map's second entry a sector off, and the first
# time map's first entry (1 s) at the VOBU after the one playing then.
for edit in vobu_map time_map; do
    cp -r dvd "seek_$edit"
    for f in "seek_$edit/VIDEO_TS/VTS_01_0.IFO" "seek_$edit/VIDEO_TS/VTS_01_0.BUP"; do
        python3 - "$f" "$edit" <<'PY'
import struct, sys
path, edit = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
if edit == 'vobu_map':
    at = struct.unpack('>I', data[0xE4:0xE8])[0] * 2048 + 8
    data[at:at + 4] = (struct.unpack('>I', data[at:at + 4])[0] + 1).to_bytes(4, 'big')
else:
    tmapti = struct.unpack('>I', data[0xD4:0xD8])[0] * 2048
    at = tmapti + struct.unpack('>I', data[tmapti + 8:tmapti + 12])[0] + 4
    data[at:at + 4] = (struct.unpack('>I', data[at:at + 4])[0] & 0x80000000 | 81).to_bytes(4, 'big')
open(path, 'wb').write(data)
PY
    done
done
# Copies whose information files (and backups) break one of the checks a
# player's reader makes of the tables when it opens a disc:
#   program_map  title set 1's first chain's second program at cell 3 of 2
#   programs     its second chain of one cell given 2 programs
#   chapter      its first title's second chapter at program 3 of 2
#   pointers     VTS_01_0.IFO's own last sector given as 1, its tables past it
#   cell_id      the cell address table's first cell id 0
#   audio        title set 1 declaring 9 audio streams
#   angles       VIDEO_TS.IFO's title 1 of 10 angles
#   titles       VIDEO_TS.IFO listing 100 titles, the first again from the 4th
for edit in program_map programs chapter pointers cell_id audio angles titles; do
    cp -r dvd "tables_$edit"
    stem=VTS_01_0; [ "$edit" = angles ] || [ "$edit" = titles ] && stem=VIDEO_TS
    for f in "tables_$edit/VIDEO_TS/$stem.IFO" "tables_$edit/VIDEO_TS/$stem.BUP"; do
        python3 - "$f" "$edit" <<'PY'
import struct, sys
path, edit = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
u32 = lambda at: struct.unpack('>I', data[at:at + 4])[0]
u16 = lambda at: struct.unpack('>H', data[at:at + 2])[0]
pgcit = u32(0xCC) * 2048
chain = lambda n: pgcit + u32(pgcit + 8 + (n - 1) * 8 + 4)
if edit == 'program_map':
    data[chain(1) + u16(chain(1) + 0xE6) + 1] = 3
elif edit == 'programs':
    data[chain(2) + 2] = 2
elif edit == 'chapter':
    ptt = u32(0xC8) * 2048
    at = ptt + u32(ptt + 8) + 4
    data[at + 2:at + 4] = (3).to_bytes(2, 'big')
elif edit == 'pointers':
    data[0x1C:0x20] = (1).to_bytes(4, 'big')
elif edit == 'cell_id':
    data[u32(0xE0) * 2048 + 8 + 2] = 0
elif edit == 'audio':
    data[0x202:0x204] = (9).to_bytes(2, 'big')
elif edit == 'angles':
    data[u32(0xC4) * 2048 + 8 + 1] = 10
else:
    at = u32(0xC4) * 2048
    data[at:at + 2] = (100).to_bytes(2, 'big')
    data[at + 4:at + 8] = (8 + 100 * 12 - 1).to_bytes(4, 'big')
    data[at + 8 + 36:at + 8 + 1200] = data[at + 8:at + 20] * 97
open(path, 'wb').write(data)
PY
    done
done
# Two chapters of a stream with B pictures and open GOPs: the second cell
# starts an open GOP whose B pictures refer to the first (dvdauthor says
# nothing of it).
ff $(src 720x576 440 48000 2) -target pal-dvd -aspect 4:3 -bf 2 -muxrate 10080000 open_gop.mpg
cat > open_gop.xml <<'XML'
<dvdauthor dest="open_gop">
 <vmgm/>
 <titleset><titles><pgc><vob file="open_gop.mpg" chapters="0,1"/></pgc></titles></titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x open_gop.xml >> dvdauthor.log 2>&1
# A menu of two audio streams, which dvdauthor takes without a word.
ff -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 -map 0:v -map 1:a -map 1:a \
    -target pal-dvd -aspect 4:3 -muxrate 10080000 menu_two_audio.mpg
sed 's/two_files/menu_audio/; s/menu.mpg/menu_two_audio.mpg/; s|<vob file="c.mpg"/>||' two_files.xml > menu_audio.xml
VIDEO_FORMAT=PAL dvdauthor -x menu_audio.xml >> dvdauthor.log 2>&1
VIDEO_FORMAT=PAL dvdauthor -o odd_size -t odd_size.mpg >> dvdauthor.log 2>&1
VIDEO_FORMAT=PAL dvdauthor -o odd_size -T >> dvdauthor.log 2>&1
genisoimage -quiet -dvd-video -o udf.iso dvd
xorriso -as mkisofs -quiet -o iso9660.iso dvd 2> xorriso.log
lsdvd -Ox udf.iso > lsdvd.xml 2> lsdvd.log
mkdir -p lower/video_ts
for f in dvd/VIDEO_TS/*; do cp "$f" "lower/video_ts/$(basename "$f" | tr A-Z a-z)"; done
# Its image in UDF keeps the names as they are, and has no AUDIO_TS.
genisoimage -quiet -udf -o lower.iso lower
vcdimager -t vcd2 -c vcd.cue -b vcd.bin v.mpg v.mpg > vcdimager.log 2>&1
vcdimager -t svcd -c svcd.cue -b svcd.bin s.mpg >> vcdimager.log 2>&1
mkdir -p bin_alone && cp vcd.bin bin_alone/videocd.bin
# Its first entry point moved from the track's start to sector 500, inside
# a group of pictures, as an editor that writes entries by time leaves it.
mkdir -p bad_entry && cp vcd.bin bad_entry/videocd.bin
python3 - bad_entry/videocd.bin <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
at = data.find(b'ENTRYVCD') + 12
data[at + 1:at + 4] = bytes([0x00, 0x08, 0x50])  # 00:08:50, sector 650 - 150
open(path, 'wb').write(data)
PY
# An entries table that claims 501 entries, one more than a Video CD has.
mkdir -p many_entries && cp vcd.bin many_entries/videocd.bin
python3 - many_entries/videocd.bin <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
at = data.find(b'ENTRYVCD') + 10
data[at:at + 2] = (501).to_bytes(2, 'big')
open(path, 'wb').write(data)
PY

# Bad ones.
head -c 1000000 udf.iso > truncated.iso
sed 's/vcd.bin/gone.bin/' vcd.cue > missing_bin.cue
mkdir -p notes && echo "no video here" > notes/README.TXT
# UDF names in 16 bits (a character past Latin-1) beside 8-bit ones.
mkdir -p wide_names/NOTES && echo "names" > wide_names/NOTES/README.TXT && echo "names" > "wide_names/NOTES/ЖNOTE.TXT"
genisoimage -quiet -input-charset utf-8 -udf -o wide_names.iso wide_names
genisoimage -quiet -o no_video_ts.iso notes
# A data CD: the same ISO 9660 in raw Mode 1 sectors.
python3 - no_video_ts.iso data_cd.bin <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
with open(sys.argv[2], 'wb') as out:
    for n in range(len(data) // 2048):
        lba = n + 150
        msf = bytes(int(str(v), 16) for v in (lba // 4500, lba // 75 % 60, lba % 75))
        out.write(b'\0' + b'\xff' * 10 + b'\0' + msf + b'\x01' + data[n * 2048:(n + 1) * 2048] + b'\0' * 288)
PY
cp -r dvd past_vob && truncate -s 200000 past_vob/VIDEO_TS/VTS_01_1.VOB
cp -r dvd no_title_vobs && rm no_title_vobs/VIDEO_TS/VTS_02_1.VOB
# A file beside the disc's of less than a sector: a whole sector on the disc.
cp -r dvd stray_file && head -c 1000 /dev/zero > stray_file/VIDEO_TS/NOTES.TXT
# Copies of the folder whose title 1 (the first program chain of
# VTS_01_0.IFO) is changed: its playback time made 5 seconds, and its two
# cells made an angle block, whose first angle is cell 1.
change_title_1() {    # FOLDER time|angles
    cp -r dvd "$1"
    python3 - "$1/VIDEO_TS/VTS_01_0.IFO" "$2" <<'PY'
import struct, sys
path, change = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
pgcit = struct.unpack('>I', data[0xCC:0xD0])[0] * 2048
pgc = pgcit + struct.unpack('>I', data[pgcit + 12:pgcit + 16])[0]
if change == 'time':
    data[pgc + 4:pgc + 8] = bytes([0x00, 0x00, 0x05, 0x40])
else:
    cells = pgc + struct.unpack('>H', data[pgc + 0xE8:pgc + 0xEA])[0]
    data[cells] = (data[cells] & 0x0F) | 0x50          # first cell of an angle block
    data[cells + 24] = (data[cells + 24] & 0x0F) | 0xD0  # its last
open(path, 'wb').write(data)
PY
}
change_title_1 wrong_time time
change_title_1 angles angles
# A VOB over 1 GiB, sparse: its title still reads as before.
# A folder whose tables claim hours from a megabyte: a thousand titles, all
# title set 1's first, whose chain plays its VOB 255 times over.
python3 "$here/make_hostile_disc.py" dvd/VIDEO_TS hostile/VIDEO_TS 1000 255
cp -r dvd big_vob && truncate -s 1100000000 big_vob/VIDEO_TS/VTS_02_1.VOB
# Title set 2's first video packet marked scrambled.
cp -r dvd scrambled
python3 - scrambled/VIDEO_TS/VTS_02_1.VOB <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
at = data.find(b'\x00\x00\x01\xe0')
data[at + 6] |= 0x10
open(path, 'wb').write(data)
PY

# Titles whose IFO times hold frames, in half-D1 pictures at a low rate:
# 3.48 s of PAL (3 s and 12 frames); NTSC of 2 s and of 40 s, where a
# second counted as 29.97 frames drifts past a frame; and 6 s of film coded
# by mpeg2enc with soft pulldown (repeat_first_field on every other picture).
ff $(src 352x288 440 48000 3.48) -target pal-dvd -s 352x288 -b:v 800k -aspect 4:3 pal_frames.mpg
ntsc() { ff -f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=frequency=440:sample_rate=48000 -t "$1" \
            -target ntsc-dvd -s 352x240 -b:v 400k -aspect 4:3 "$2"; }
ntsc 2 ntsc_short.mpg
ntsc 40 ntsc_long.mpg
ff -f lavfi -i testsrc=size=352x480:rate=24000/1001 -t 6 -pix_fmt yuv420p -f yuv4mpegpipe - |
  mpeg2enc -v 0 -f 8 -p -a 2 -b 1000 -r 8 -4 4 -2 4 -o film.m2v 2> mpeg2enc.log
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t 6 -c:a ac3 -b:a 192k film.ac3
mplex -v 0 -f 8 -o film.mpg film.m2v film.ac3 2> mplex.log
VIDEO_FORMAT=PAL dvdauthor -o pal_frames -t pal_frames.mpg >> dvdauthor.log 2>&1
VIDEO_FORMAT=PAL dvdauthor -o pal_frames -T >> dvdauthor.log 2>&1
cat > ntsc.xml <<'XML'
<dvdauthor dest="ntsc">
 <vmgm/>
 <titleset><titles>
  <pgc><vob file="ntsc_short.mpg"/></pgc>
  <pgc><vob file="ntsc_long.mpg" chapters="0,10,20"/></pgc>
 </titles></titleset>
 <titleset><titles><pgc><vob file="film.mpg"/></pgc></titles></titleset>
</dvdauthor>
XML
VIDEO_FORMAT=NTSC dvdauthor -x ntsc.xml >> dvdauthor.log 2>&1

# Damaged information files: the first 64 bytes of VTS_02_0.IFO or of
# VIDEO_TS.IFO zeroed (their backups intact), of both VTS_02_0 files, and
# of VTS_02_0.IFO inside an image (the first of its two copies there);
# a folder and an image without backups.
zero_head() { dd if=/dev/zero of="$1" bs=64 count=1 conv=notrunc status=none; }
cp -r dvd zeroed_vts && zero_head zeroed_vts/VIDEO_TS/VTS_02_0.IFO
cp -r dvd zeroed_vmg && zero_head zeroed_vmg/VIDEO_TS/VIDEO_TS.IFO
cp -r zeroed_vts zeroed_both && zero_head zeroed_both/VIDEO_TS/VTS_02_0.BUP
python3 - udf.iso dvd/VIDEO_TS/VTS_02_0.IFO zeroed_vts.iso <<'PY'
import sys
image = bytearray(open(sys.argv[1], 'rb').read())
at = image.find(open(sys.argv[2], 'rb').read())
assert at > 0
image[at:at + 64] = bytes(64)
open(sys.argv[3], 'wb').write(image)
PY
cp -r dvd no_bup && rm no_bup/VIDEO_TS/*.BUP
genisoimage -quiet -dvd-video -o no_bup.iso no_bup 2> genisoimage.log

# libdvdread's reading of the discs, for the tests to hold ours to.
cc -o ifo_oracle "$here/ifo_oracle.c" -ldvdread
mkdir -p oracle
for disc in dvd udf.iso no_bup.iso pal_frames ntsc zeroed_vts zeroed_vmg zeroed_vts.iso seek_vobu_map seek_time_map \
            tables_program_map tables_programs tables_chapter tables_pointers tables_cell_id tables_audio \
            tables_angles tables_titles menu_audio; do
  ./ifo_oracle "$disc" "oracle/$disc.txt" > /dev/null 2>&1
done

# Seeds for the readers' fuzz targets, cut from the discs above.
mkdir -p seeds/iso9660 seeds/udf seeds/ifo seeds/cue seeds/disc_image
cp iso9660.iso no_video_ts.iso seeds/iso9660/
cp udf.iso truncated.iso seeds/udf/
cp dvd/VIDEO_TS/*.IFO seeds/ifo/
cp vcd.cue svcd.cue missing_bin.cue seeds/cue/
cp udf.iso iso9660.iso svcd.bin data_cd.bin seeds/disc_image/

# A sparse file of 5 GiB with a mark past 4 GiB, for reads at 64-bit offsets.
truncate -s 5G sparse_5g.bin
printf PAST4GIB | dd of=sparse_5g.bin bs=1 seek=$(( (4 << 30) + 12345 )) conv=notrunc status=none
