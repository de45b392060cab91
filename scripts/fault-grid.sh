#!/usr/bin/env bash
# The grid of faults users make: one file per disc format and limit broken,
# and a few pairs, each mended by the whole-file remedy as printed and held
# to the closed loop of tests/remedy/closed_loop.cmake (no failure under
# --as, the disc tool takes it and warns of nothing it does not warn of
# for a clean output, copied streams the same bytes, no stream encoded anew
# that each finding's own remedy copies). Prints the table.
#   fault-grid.sh [BUILD]          the whole grid (BUILD: build/native, or
#                                  build/windows under Wine)
#   fault-grid.sh --make DIR CELL...  only make the cells' files (the suite)
# The cells are the list below, kept beside the formats' table by hand:
# each a limit of libs/formats/disc_formats.h broken as users break it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# format:fault|ffmpeg options after the clean target's (a pair of faults
# joins their options); after "!", options beside the format's streams
# set one by one, since -target sets the rates and buffer over the
# user's; after "@", the function that makes it (FORMAT OUT DIR; mplex's
# where ffmpeg cannot).
cells=(
  "dvd:size|-s 640x480"
  "dvd:rate|-r 24"
  "dvd:aspect|-aspect 1:1"
  "dvd:gop|-g 60"
  "dvd:vbv|!-maxrate 9M -bufsize 3000000"
  "dvd:declared|!-maxrate 12M -bufsize 1835008"
  "dvd:audio_type|-c:a libmp3lame"
  "dvd:sample_rate|-ar 44100"
  "dvd:audio_rate|-b:a 640k"
  "dvd:channels|-c:a pcm_s16be -ac 6"
  "dvd:streams|@nine_audio"
  "dvd:layout|-f vob"
  "dvd:stamps|@audio_late"
  "dvd:sequence|@one_sequence"
  "svcd:size|-s 720x576"
  "svcd:rate|-r 30"
  "svcd:aspect|-aspect 1:1"
  "svcd:vbv|!-maxrate 2516000 -bufsize 4000000"
  "svcd:declared|!-maxrate 3M -bufsize 1835008"
  "svcd:audio_type|-c:a ac3"
  "svcd:sample_rate|-ar 48000"
  "svcd:channels|-ac 1"
  "svcd:streams|@three_audio"
  "svcd:layout|-f mpeg"
  "svcd:stamps|@audio_late"
  "vcd:size|-s 480x576"
  "vcd:rate|-r 30"
  "vcd:standard|-c:v mpeg2video"
  "vcd:vbv|!-b:v 1150k -maxrate 1150k -minrate 1150k -bufsize 1000000"
  "vcd:declared|!-b:v 1500k -maxrate 1500k -minrate 1500k -bufsize 327680"
  "vcd:audio_type|-c:a ac3"
  "vcd:sample_rate|-ar 48000"
  "vcd:audio_rate|-b:a 128k"
  "vcd:channels|-ac 1"
  "vcd:streams|@two_audio"
  "vcd:layout|-f mpeg"
  "vcd:stamps|@audio_late"
  "dvd:size+audio_rate|-s 640x480 -b:a 640k"
  "dvd:gop+sample_rate|-g 60 -ar 44100"
  "dvd:aspect+layout|-aspect 1:1 -f vob"
  "svcd:vbv+declared|!-maxrate 3M -bufsize 4000000"
  "vcd:size+sample_rate|-s 480x576 -ar 48000"
  "vcd:rate+audio_rate|-r 30 -b:a 128k"
)

ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
# The clean target output of a format, from two seconds of test pictures.
declare -A size=([dvd]=720x576 [svcd]=480x576 [vcd]=352x288)
declare -A hz=([dvd]=48000 [svcd]=44100 [vcd]=44100)
source_of() { echo "-f lavfi -i testsrc=size=${size[$1]}:rate=25 -f lavfi -i sine=sample_rate=${hz[$1]} -t 2"; }
target_of() { echo "-target pal-$1 -aspect 4:3"; }
declare -A by_hand=(
  [dvd]="-c:v mpeg2video -g 12 -b:v 6M -c:a ac3 -b:a 192k -f dvd -muxrate 10080000 -packetsize 2048"
  [svcd]="-c:v mpeg2video -g 12 -b:v 2M -c:a mp2 -b:a 224k -f svcd -muxrate 2788800 -packetsize 2324"
  [vcd]="-c:v mpeg1video -g 18 -c:a mp2 -b:a 224k -f vcd -muxrate 1411200 -packetsize 2324")

nine_audio() {  # 8 AC-3 and one MP2 on a DVD (F023)
  local maps=(-map 0:v)
  for _ in $(seq 9); do maps+=(-map 1:a); done
  # shellcheck disable=SC2046
  ff $(source_of dvd) "${maps[@]}" $(target_of dvd) -c:a:8 mp2 -b:a:8 192k "$2"
}
three_audio() { # three MP2 on an SVCD
  # shellcheck disable=SC2046
  ff $(source_of svcd) -map 0:v -map 1:a -map 1:a -map 1:a $(target_of svcd) "$2"
}
two_audio() {   # two MP2 on a VCD
  # shellcheck disable=SC2046
  ff $(source_of vcd) -map 0:v -map 1:a -map 1:a $(target_of vcd) "$2"
}
audio_late() {  # the sound 1.5 s after the picture
  # shellcheck disable=SC2046
  ff -f lavfi -i testsrc=size="${size[$1]}":rate=25 -itsoffset 1.5 -f lavfi -i sine=sample_rate="${hz[$1]}" -t 3 \
     $(target_of "$1") "$2"
}

one_sequence() {  # a sequence header at the start alone: mpeg2enc -f 3, mplex -f 8, in DIR
  local at=$3/one_sequence
  mkdir -p "$at"
  ff -f lavfi -i testsrc=size=720x576:rate=25 -t 2 -pix_fmt yuv420p -f yuv4mpegpipe - |
    mpeg2enc -v 0 -f 3 -a 2 -b 6000 -V 224 -g 12 -G 12 -o "$at/v.m2v"
  ff -f lavfi -i sine=sample_rate=48000 -t 2 -c:a ac3 -b:a 192k "$at/a.ac3"
  mplex -v 0 -f 8 -o "$2" "$at/v.m2v" "$at/a.ac3"
}

make_cell() {  # DIR "format:fault|options"
  local dir=$1 cell=${2%%|*} how=${2#*|} format name
  format=${cell%%:*}
  name=${cell/:/_}
  name=${name//+/_}
  if [[ $how == @* ]]; then
    "${how#@}" "$format" "$dir/$name.mpg" "$dir"
  elif [[ $how == !* ]]; then
    # shellcheck disable=SC2046,SC2086
    ff $(source_of "$format") ${by_hand[$format]} -aspect 4:3 ${how#!} "$dir/$name.mpg"
  else
    # shellcheck disable=SC2046,SC2086
    ff $(source_of "$format") $(target_of "$format") $how "$dir/$name.mpg"
  fi
}
make_clean() {  # DIR FORMAT
  # shellcheck disable=SC2046
  ff $(source_of "$2") $(target_of "$2") "$1/clean_$2.mpg"
}

if [[ ${1:-} == --make ]]; then
  dir=$2
  shift 2
  mkdir -p "$dir"
  for f in dvd svcd vcd; do make_clean "$dir" $f; done
  for want in "$@"; do
    for c in "${cells[@]}"; do
      [[ ${c%%|*} == "$want" ]] && make_cell "$dir" "$c"
    done
  done
  exit 0
fi

build=$(cd "${1:-$here/build/native}" && pwd)
tool=$build/bin/vetro-check
emulator="" prefix=""
# The Windows build's tool under Wine, its paths as Wine reads them.
if [[ -f $tool.exe ]]; then
  tool=$tool.exe emulator=wine prefix=Z:
  export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
fi
work=$build/fault-grid
rm -rf "$work"
mkdir -p "$work/media"
for f in dvd svcd vcd; do make_clean "$work/media" $f; done

run_cell() {  # "format:fault|options": one line of the table
  local c=$1 cell=${1%%|*} format name log
  format=${cell%%:*}
  name=${cell/:/_}
  name=${name//+/_}
  log=$work/$name.log
  if ! make_cell "$work/media" "$c" >"$log" 2>&1; then
    printf '| %s | %s | | | ffmpeg cannot make it | | | | | |\n' "$format" "${cell#*:}"
    return
  fi
  cmake -DTOOL="$tool" -DEMULATOR="$emulator" -DPREFIX="$prefix" -DFILE="$work/media/$name.mpg" -DAS="$format" -DCHECK_AS="$format" \
        -DEXCEPTION=-1 -DCLEAN="$work/media/clean_$format.mpg" -DWORK="$work/$name" \
        -P "$here/tests/remedy/closed_loop.cmake" >>"$log" 2>&1 || true
  local findings work_done col row=""
  findings=$(sed -n 's/^-- findings: //p' "$log")
  work_done=$(sed -n 's/^-- remedy: \([a-z_]*\),.*/\1/p' "$log")
  [[ -z $work_done ]] && grep -q 'no remedy: the file has no finding' "$log" && work_done="none needed"
  for col in as disc warnings copies encodes; do
    if grep -q "^-- check $col: ok" "$log"; then
      row+=" ok |"
    elif grep -q "^-- check $col:" "$log"; then
      row+=" FAILS |"
    else
      row+=" - |"
    fi
  done
  printf '| %s | %s | %s | %s |%s %s |\n' "$format" "${cell#*:}" "${findings:-none}" "${work_done:-?}" "$row" \
    "$(grep -m1 -E '^-- check [a-z]+: [^o]|step [0-9]+ failed|no command' "$log" | sed 's/^-- //' | cut -c1-160 || true)"
}
echo "| format | fault | findings | remedy | --as | disc tool | warnings | copies | encodes | why |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for c in "${cells[@]}"; do run_cell "$c"; done
