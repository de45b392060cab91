#!/usr/bin/env bash
# Measures what one DVD subpicture stream costs on the disc, the default
# rate of vetro-check --subpictures: spumux adds a stream of two-line text
# subtitles, one every 3 s for 2.5 s, to a 60-second DVD multiplex, and the
# packs it adds (its subpicture packets and the padding it writes beside
# them), 2048 bytes each, over the duration are the rate. Runs outside CI
# (it needs a TrueType font).
#
#   scripts/measure-subpictures.sh
#   MEASURE_FONT   the font spumux renders with (default: fc-match's sans)
#   MEASURE_WORK   where the streams go (default build/subpictures)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${MEASURE_WORK:-$PWD/build/subpictures}
font=${MEASURE_FONT:-$(fc-match -f '%{file}' sans)}
seconds=60
mkdir -p "$work"
cd "$work"
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=720x576:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" -c:v mpeg2video -b:v 4M -maxrate 8M \
    -bufsize 1835008 -g 15 -c:a ac3 -b:a 192k -target pal-dvd -f dvd base.mpg
lines=("Where were you last night?" "Down by the river, waiting." "Nobody told me it had left."
       "Then we walk. It is not far.")
stamp() { printf '%02d:%02d:%02d,%03d' $(($1 / 3600000)) $(($1 / 60000 % 60)) $(($1 / 1000 % 60)) $(($1 % 1000)); }
: >subtitles.srt
events=0
for ((start = 500; start + 2500 < seconds * 1000; start += 3000)); do
    events=$((events + 1))
    printf '%d\n%s --> %s\n%s\n%s\n\n' "$events" "$(stamp $start)" "$(stamp $((start + 2500)))" \
        "${lines[events % 4]}" "${lines[(events + 1) % 4]}" >>subtitles.srt
done
cat >subtitles.xml <<XML
<subpictures format="PAL"><stream>
  <textsub filename="subtitles.srt" characterset="UTF-8" fontsize="28.0" font="$font"
    horizontal-alignment="center" vertical-alignment="bottom" left-margin="60" right-margin="60"
    top-margin="20" bottom-margin="30" subtitle-fps="25" movie-fps="25" movie-width="720" movie-height="576"/>
</stream></subpictures>
XML
spumux -s 0 subtitles.xml <base.mpg >with-subtitles.mpg 2>spumux.log
packs=$((($(stat -c %s with-subtitles.mpg) - $(stat -c %s base.mpg)) / 2048))
echo "spumux: $(spumux 2>&1 | head -n 1)"
echo "$events two-line subtitles in $seconds s: $packs packs of 2048 bytes added," \
    "$(((packs * 2048 * 8 + seconds - 1) / seconds)) bit/s (rounded up)"
