#!/usr/bin/env bash
# Measures the mux rate real multiplexers need, beside what the rules count:
# encodes CBR streams of several kinds of picture and two lengths with
# ffmpeg, muxes each job with ffmpeg and with mplex at trial mux rates, and
# finds by bisection the lowest rate from which every rate tried plays
# (vetro-check --probe reports no late access unit, D001, and mplex ends
# without an under-run). Writes the table of needs that the recommended mux
# rate of --fit is fitted to. Runs outside CI: a full run takes a while.
#
#   scripts/measure-margins.sh [TABLE]          measure every job (default
#                                             programs/vetro-check/margins.tsv)
#   scripts/measure-margins.sh --streams        only make the streams
#   scripts/measure-margins.sh --check [TABLE]  compare the table with what
#                                             vetro-check --fit recommends
#   scripts/measure-margins.sh --ceiling        mux the most video a real
#                                             multiplex carries at the format's
#                                             standard rate, every content and
#                                             length, with both muxers
#   VETRO_CHECK        the vetro-check to ask (default build/native/bin/vetro-check)
#   MEASURE_CONTENTS   kinds of picture (default "flat detailed moving noisy")
#   MEASURE_LENGTHS    lengths of the streams, seconds (default "20 120")
#   MEASURE_JOBS       jobs measured at once (default 4)
#   MEASURE_WORK       where streams and trial multiplexes go (default build/margins)
#   MEASURE_ONLY       a pattern: only the jobs whose line matches it
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
vetro_check=${VETRO_CHECK:-$root/build/native/bin/vetro-check}
contents=${MEASURE_CONTENTS:-flat detailed moving noisy}
lengths=${MEASURE_LENGTHS:-20 120}
jobs=${MEASURE_JOBS:-4}
work=${MEASURE_WORK:-$root/build/margins}

# The jobs: format, video kbit/s (or bit/s), audio (vetro-check's --audio
# form; several streams joined by +, the first the job's own, the others
# its --extra-audio): each format's legal audio, the video rates from low to
# near the format's standard rate, and the multi-stream layouts. VCD and
# generic MPEG-1 carry MPEG-1 video, the others MPEG-2. A VCD carries 224
# kbit/s Layer II alone; 1151929 bit/s is the most video a VCD takes.
# DVD AC-3 above 448 kbit/s is left out: its frames outgrow the 4096-byte
# buffer bound at any mux rate.
jobs_list() {
    local v a
    for v in 600k 900k 1000k 1100k 1150k 1151929; do echo "vcd $v mp2:224"; done
    for v in 1500k 2000k 2400k; do for a in mp2:128 mp2:224 mp2:384; do echo "svcd $v $a"; done; done
    echo "svcd 2500k mp2:224"
    for v in 1500k 2000k 2300k; do for a in mp2:224+mp2:224 mp2:384+mp2:128; do echo "svcd $v $a"; done; done
    for v in 3000k 6000k 8000k 9400k; do for a in mp2:224 mp2:384 ac3:192 ac3:448; do echo "dvd $v $a"; done; done
    for v in 3000k 6000k 8000k; do echo "dvd $v lpcm"; done
    for v in 3000k 6000k 8000k; do
        for a in ac3:448+ac3:192 ac3:448+mp2:224 ac3:448+ac3:192+ac3:192; do echo "dvd $v $a"; done
    done
    for v in 1150k 4000k; do for a in mp2:128 mp2:384; do echo "mpeg1 $v $a"; done; done
    for v in 4000k 15000k; do for a in mp2:384 ac3:448; do echo "mpeg2 $v $a"; done; done
}

# The kinds of picture: flat (one colour: the encoder pads), detailed (a
# fractal zoom, softened: sharp, it outgrows the lowest rates), moving (a
# scrolling test card), noisy (a moving test card under fresh noise each
# frame). Stronger noise makes the encoder miss its rate, which is a fault
# of the stream, not of the multiplex.
picture_source() { # content size
    case $1 in
        flat) echo "color=c=0x3060a0:size=$2:rate=25" ;;
        detailed) echo "mandelbrot=size=$2:rate=25,gblur=sigma=2" ;;
        moving) echo "testsrc=size=$2:rate=25" ;;
        noisy) echo "testsrc2=size=$2:rate=25,noise=alls=20:allf=t+u" ;;
        *) echo "unknown content $1" >&2; return 1 ;;
    esac
}

bit_s() { # 1150k -> 1150000
    case $1 in *k) echo $((${1%k} * 1000)) ;; *) echo "$1" ;; esac
}

# What each format's streams are: picture size, video codec, VBV buffer
# (bits), audio sample rate. Then how each muxer writes the format.
format_streams() {
    case $1 in
        vcd) echo "352x288 mpeg1video 327680 44100" ;;
        svcd) echo "480x576 mpeg2video 1835008 44100" ;;
        dvd) echo "720x576 mpeg2video 1835008 48000" ;;
        mpeg1) echo "352x288 mpeg1video 327680 44100" ;;
        mpeg2) echo "720x576 mpeg2video 1835008 48000" ;;
    esac
}
ffmpeg_mux_options() {
    case $1 in
        vcd) echo "-f vcd -packetsize 2324 -muxpreload 0.44" ;;
        svcd) echo "-f svcd -packetsize 2324" ;;
        dvd) echo "-f dvd -packetsize 2048" ;;
        mpeg1) echo "-f mpeg -packetsize 2048" ;;
        mpeg2) echo "-f vob -packetsize 2048" ;;
    esac
}
# mplex's VCD and SVCD formats 1 and 4 keep the disc's rate whatever -r
# says; 2 and 5 are the same layouts at a rate of one's own. A knob of
# "standard" asks for the format's own rate.
mplex_mux_options() { # format knob (kbit/s)
    case $1-$2 in
        vcd-standard) echo "-f 1" ;;
        svcd-standard) echo "-f 4" ;;
        dvd-standard) echo "-f 8 -r 10080" ;;
        vcd-*) echo "-f 2 -r $2" ;;
        svcd-*) echo "-f 5 -r $2" ;;
        dvd-*) echo "-f 8 -r $2" ;;
        mpeg1-*) echo "-f 0 -s 2048 -p 1 -r $2" ;;
        mpeg2-*) echo "-f 3 -s 2048 -p 1 -r $2" ;;
    esac
}

# The job as vetro-check options: the first audio stream the job's own,
# each further one an --extra-audio.
job_options() { # format video audio
    local audio=${3%%+*} extra
    # 16-bit stereo: 32 bits a sample period.
    [ "$audio" = lpcm ] && audio=pcm32
    echo -n "--preset $1 --video-rate $(bit_s "$2") --audio $audio"
    [[ $3 == *+* ]] && for extra in $(tr + ' ' <<<"${3#*+}"); do echo -n " --extra-audio $extra"; done
    echo
}

video_stream() { # format video content seconds -> path (made once)
    local size codec vbv rate path source
    read -r size codec vbv _ <<<"$(format_streams "$1")"
    rate=$(bit_s "$2")
    path=$work/streams/$1-$rate-$3-$4.$([ "$codec" = mpeg1video ] && echo m1v || echo m2v)
    if [ ! -s "$path" ]; then
        source=$(picture_source "$3" "$size")
        ffmpeg -nostdin -hide_banner -loglevel warning -y -f lavfi -i "$source" -t "$4" -threads 1 \
            -c:v "$codec" -b:v "$rate" -minrate "$rate" -maxrate "$rate" -bufsize "$vbv" -g 15 \
            -f "$codec" "$path.$$.part" 2>"$path.$$.log"
        if grep -q underflow "$path.$$.log"; then
            echo "$path: the encoder missed its rate (VBV underflow)" >&2
            rm -f "$path.$$.part" "$path.$$.log"
            return 1
        fi
        rm -f "$path.$$.log"
        mv "$path.$$.part" "$path"
    fi
    echo "$path"
}

audio_stream() { # format audio seconds -> path (made once)
    local sample codec kbit extension path
    read -r _ _ _ sample <<<"$(format_streams "$1")"
    codec=${2%%:*} kbit=${2#*:}
    case $codec in
        mp2) extension=mp2 ;;
        ac3) extension=ac3 ;;
        lpcm) extension=lpcm kbit=1536 ;;
    esac
    path=$work/streams/$codec-$kbit-$sample-$3.$extension
    if [ ! -s "$path" ]; then
        local encode=(-c:a "$codec" -b:a "${kbit}k" -f "$codec")
        [ "$codec" = lpcm ] && encode=(-f s16be)
        ffmpeg -nostdin -hide_banner -loglevel error -y \
            -f lavfi -i "sine=frequency=440:sample_rate=$sample:duration=$3" -ac 2 "${encode[@]}" "$path.$$.part"
        mv "$path.$$.part" "$path"
    fi
    echo "$path"
}

# The mux rate a pack header declares, in units of 50 bytes/s.
declared_units() {
    local b
    read -r -a b <<<"$(od -An -tu1 -N13 "$1")"
    if (((b[4] & 0xC0) == 0x40)); then # MPEG-2 pack header
        echo $(((b[10] << 14) | (b[11] << 6) | (b[12] >> 2)))
    else
        echo $((((b[9] & 0x7F) << 15) | (b[10] << 7) | (b[11] >> 1)))
    fi
}

# One trial: muxes with `muxer` at `knob` (units for ffmpeg, kbit/s for
# mplex) and prints "UNITS PLAYS" (PLAYS 1 or 0). `audio_paths` holds the
# audio streams' paths joined by +.
trial() { # muxer format video_path audio_paths knob out
    local muxer=$1 format=$2 video=$3 audio=$4 knob=$5 out=$6 path
    local -a audio_paths audio_input=() maps=(-map 0:v)
    IFS=+ read -r -a audio_paths <<<"$audio"
    for path in "${audio_paths[@]}"; do
        if [[ $path == *.lpcm ]]; then audio_input+=(-f s16be -ar 48000 -ac 2 -i "$path")
        else audio_input+=(-i "$path"); fi
        maps+=(-map "$((${#maps[@]} / 2)):a")
    done
    case $muxer in
        ffmpeg)
            # ffmpeg reads no time stamps from a raw MPEG-2 video stream and
            # would write its packets without any: genpts makes them (an
            # MPEG-1 stream has them, and genpts would move them).
            local video_input=(-i "$video")
            [[ $video == *.m2v ]] && video_input=(-fflags +genpts -i "$video")
            # shellcheck disable=SC2046
            ffmpeg -nostdin -hide_banner -loglevel error -y "${video_input[@]}" "${audio_input[@]}" "${maps[@]}" \
                -c:v copy -c:a "$([[ $audio == *.lpcm ]] && echo pcm_s16be || echo copy)" \
                $(ffmpeg_mux_options "$format") -muxrate $((knob * 400)) "$out" 2>/dev/null
            ;;
        mplex)
            # Far below its need, mplex gives up ("Too many frame drops")
            # and leaves a part of the stream: that rate does not play.
            # shellcheck disable=SC2046
            if ! mplex -v 0 $(mplex_mux_options "$format" "$knob") -o "$out" "$video" "${audio_paths[@]}" >/dev/null 2>&1; then
                echo "$(declared_units "$out") 0"
                rm -f "$out"
                return
            fi
            ;;
    esac
    local report status=0
    report=$("$vetro_check" --probe "$out" --json 2>&1) || status=$?
    if [ "$status" -gt 1 ]; then
        echo "vetro-check could not read $out ($status): $report" >&2
        return 1
    fi
    echo "$(declared_units "$out") $([[ $report == *'"message": "D001:'* ]] && echo 0 || echo 1)"
    rm -f "$out"
}

# The need of one muxer for one job: bisection over the knob, then the
# lowest declared rate from which every rate tried plays.
need_of() { # muxer format video_path audio_path rule_units out
    local muxer=$1 rule=$5 low high middle units plays tried=""
    try() { # knob, then need_of's arguments: sets units and plays
        local result
        result=$(trial "$muxer" "${@:3:3}" "$1" "$7") || return 1
        read -r units plays <<<"$result"
        tried+="$units:$plays "
    }
    knob_of() { if [ "$muxer" = ffmpeg ]; then echo "$1"; else echo $((($1 * 400 + 999) / 1000)); fi; }
    # From 5 % either side of the rule's need, widened until it brackets.
    low=$(knob_of $((rule * 95 / 100))) high=$(knob_of $((rule * 105 / 100)))
    for _ in {1..10}; do
        try "$high" "$@" || return 1
        ((plays)) && break
        low=$high high=$((high * 11 / 10))
    done
    ((plays)) || { echo none; return; }
    for _ in {1..10}; do
        try "$low" "$@" || return 1
        ((plays)) || break
        high=$low low=$((low * 9 / 10))
    done
    while ((high - low > 1)); do
        middle=$(((low + high) / 2))
        try "$middle" "$@" || return 1
        if ((plays)); then high=$middle; else low=$middle; fi
    done
    # A verdict need not grow steadily with the rate: try the 1 % above the
    # answer too, in eight steps.
    local step=$((high / 800 > 1 ? high / 800 : 1))
    for i in {1..8}; do
        try $((high + i * step)) "$@" || return 1
    done
    # The lowest rate above every failure that was tried.
    echo "$tried" | tr ' ' '\n' | sort -t: -k1,1n | awk -F: '
        NF == 2 { rate[n] = $1; plays[n] = $2; n++ }
        END { need = "none"; for (i = n - 1; i >= 0 && plays[i]; i--) need = rate[i]; print need }'
}

rule_units() { # vetro-check options...
    local json
    json=$("$vetro_check" --json --fit "$@" || true)
    [[ $json =~ \"needed_mux_rate\":\ ([0-9]+) ]] && echo "${BASH_REMATCH[1]}"
}

measure_one() { # format video audio content seconds
    local video audio="" one rule ffmpeg_need mplex_need name=$1-$2-$3-$4-$5
    video=$(video_stream "$1" "$2" "$4" "$5")
    for one in $(tr + ' ' <<<"$3"); do audio+=${audio:++}$(audio_stream "$1" "$one" "$5"); done
    # The rules count the first audio stream alone.
    # shellcheck disable=SC2046
    rule=$(rule_units $(job_options "$1" "$2" "${3%%+*}"))
    ffmpeg_need=$(need_of ffmpeg "$1" "$video" "$audio" "$rule" "$work/trials/$name-ffmpeg.mpg")
    mplex_need=$(need_of mplex "$1" "$video" "$audio" "$rule" "$work/trials/$name-mplex.mpg")
    # The need a recommended rate must carry: the larger of the two. ffmpeg's
    # LPCM packets trail their time stamps (by up to 167 ms at 25200 units)
    # at every rate near the need, so no margin makes its LPCM play: mplex's
    # alone counts there. mplex starts every stream after a fixed run-in
    # (0.4 s for MPEG-2), and the first picture of noise (108 KB from
    # ffmpeg's CBR encoder at any MPEG-2 rate) under-runs at start-up at
    # any rate near the need, the same need at every length: ffmpeg's alone
    # counts for noisy pictures but on a VCD, whose run-in holds them.
    local need=$mplex_need
    [[ $4 == noisy && $1 != vcd ]] && need=none
    if [ "$3" != lpcm ] && [[ $ffmpeg_need != none && ($need == none || $ffmpeg_need -gt $need) ]]; then
        need=$ffmpeg_need
    fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$(bit_s "$2")" "$3" "$4" "$5" "$rule" "$ffmpeg_need" \
        "$mplex_need" "$need"
}

# Every job against vetro-check's recommended rate: at or above its
# largest need over every content and length, at most 1 % above it or at
# the rules' need where that is higher, and within the format's standard
# rate (VCD 3528, SVCD 6972, DVD 25200 units) wherever the need is.
check_table() { # table
    local format video audio rule need recommended json top standard bad=0 rows=0
    while read -r format video audio rule need; do
        # shellcheck disable=SC2046
        json=$("$vetro_check" --json --fit $(job_options "$format" "$video" "$audio") || true)
        [[ $json =~ \"recommended_mux_rate\":\ ([0-9]+) ]] && recommended=${BASH_REMATCH[1]} || recommended=0
        top=$((need * 1010 / 1000))
        ((rule > top)) && top=$rule
        case $format in vcd) standard=3528 ;; svcd) standard=6972 ;; dvd) standard=25200 ;; *) standard=$top ;; esac
        ((need <= standard && standard < top)) && top=$standard
        rows=$((rows + 1))
        local verdict=ok
        if ((need == 0 || recommended < need || recommended > top)); then verdict=OUT bad=$((bad + 1)); fi
        printf '%s\t%s\t%s\tneed %s\trecommended %s\t%s\n' "$format" "$video" "$audio" "$need" "$recommended" "$verdict"
    done < <(awk -F'\t' '!/^#/ && $1 != "format" {
                 job = $1 " " $2 " " $3; rule[job] = $6
                 if (!(job in need)) need[job] = 0
                 if ($9 != "none" && $9 + 0 > need[job]) need[job] = $9 + 0 }
             END { for (job in need) print job, rule[job], need[job] }' "$1" | sort -k1,1 -k2,2n -k3,3)
    echo "$rows jobs, $bad outside [need, need + 1 % or the rules' need] or above the format's standard rate"
    ((bad == 0))
}

# The most video a real multiplex carries, muxed at the rate --fit gives
# with it, for every content and length: both muxers must play it (but
# where the table counts one alone). mplex writes VCD and SVCD at their own
# rate (formats 1 and 4).
ceiling_layouts() {
    for a in mp2:224 mp2:384 ac3:192 ac3:448 lpcm ac3:448+ac3:192 ac3:448+mp2:224 ac3:448+ac3:192+ac3:192; do
        echo "dvd $a"
    done
    echo "vcd mp2:224"
    for a in mp2:128 mp2:224 mp2:384 mp2:224+mp2:224; do echo "svcd $a"; done
}

ceiling_one() { # format audio content seconds
    local json video units audio="" one result knob out=$work/trials/ceiling-$1-$2-$3-$4 verdicts=""
    # shellcheck disable=SC2046
    json=$("$vetro_check" --json --fit $(job_options "$1" 0 "$2" | sed 's/--video-rate 0 //') || true)
    [[ $json =~ \"real_max_video_rate\":\ ([0-9]+) ]] || { echo "$1 $2: no most video answered" >&2; return 1; }
    video=${BASH_REMATCH[1]}
    [[ $json =~ \"real_max_video_mux_rate\":\ ([0-9]+) ]] && units=${BASH_REMATCH[1]}
    local v_path
    v_path=$(video_stream "$1" "$video" "$3" "$4") || return 1
    for one in $(tr + ' ' <<<"$2"); do audio+=${audio:++}$(audio_stream "$1" "$one" "$4"); done
    for muxer in ffmpeg mplex; do
        [ "$muxer" = ffmpeg ] && knob=$units || knob=standard
        # As in the table: ffmpeg's LPCM, and mplex's start-up on noisy MPEG-2.
        [[ $2 == lpcm && $muxer == ffmpeg ]] && continue
        [[ $3 == noisy && $1 != vcd && $muxer == mplex ]] && continue
        result=$(trial "$muxer" "$1" "$v_path" "$audio" "$knob" "$out-$muxer.mpg") || return 1
        verdicts+=$'\t'"$muxer ${result% *} $([ "${result#* }" = 1 ] && echo plays || echo LATE)"
    done
    printf '%s\t%s\t%s\t%s\t%s\t%s%s\n' "$1" "$2" "$3" "$4" "$video" "$units" "$verdicts"
}

case ${1:-} in
    --check) check_table "${2:-programs/vetro-check/margins.tsv}"; exit ;;
    --stream) "$2_stream" "${@:3}" >/dev/null; exit ;;
    --one) shift; measure_one "$@"; exit ;;
    --ceiling-one) shift; ceiling_one "$@"; exit ;;
esac

variants() { # lines -> each line with every content and length
    local line c l
    while read -r line; do for c in $contents; do for l in $lengths; do echo "$line $c $l"; done; done; done
}
selected() { jobs_list | grep -E -- "${MEASURE_ONLY:-.}" | variants; }
mkdir -p "$work/streams" "$work/trials"
[ -x "$vetro_check" ] || { echo "no vetro-check at $vetro_check (VETRO_CHECK names it)" >&2; exit 2; }
"$vetro_check" --help | grep -q -- --probe || { echo "$vetro_check has no --probe" >&2; exit 2; }
if [ "${1:-}" = --ceiling ]; then
    ceiling_layouts | grep -E -- "${MEASURE_ONLY:-.}" | variants | xargs -P "$jobs" -L 1 bash "$root/scripts/measure-margins.sh" --ceiling-one |
        sort | tee "$work/ceiling.tsv"
    grep -q LATE "$work/ceiling.tsv" && exit 1
    exit 0
fi
# The streams first, each once, several at a time.
selected | awk '{ print "video", $1, $2, $4, $5; n = split($3, audio, "+"); for (i = 1; i <= n; i++) print "audio", $1, audio[i], $5 }' |
    sort -u | xargs -P "$jobs" -L 1 bash "$root/scripts/measure-margins.sh" --stream
[ "${1:-}" = --streams ] && exit

table=${1:-programs/vetro-check/margins.tsv}
rows=$work/rows.tsv
selected | xargs -P "$jobs" -L 1 bash "$root/scripts/measure-margins.sh" --one >"$rows"
{
    echo "# Mux rates real multiplexers need, in units of 400 bit/s: the lowest rate from"
    echo "# which every rate tried plays (no late access unit, D001, in vetro-check --probe;"
    echo "# and mplex ends without an under-run, start-up lateness counted), beside the rules'"
    echo "# need (C001). CBR streams of each content (flat: one colour; detailed: a fractal"
    echo "# zoom; moving: a scrolling test card; noisy: a test card under fresh noise) and"
    echo "# length (seconds) from ffmpeg's synthetic sources, a sine for the audio, 25"
    echo "# frames/s, groups of 15 pictures; muxed by ffmpeg and by mplex; \"none\" where no"
    echo "# rate up to 2.4 times the rules' need played. need: the larger of the two, but"
    echo "# mplex's alone for LPCM (ffmpeg's LPCM packets trail their time stamps at every rate"
    echo "# near the need, which no margin mends), and ffmpeg's alone for noisy pictures but on"
    echo "# a VCD (their first picture outgrows mplex's fixed run-in at any rate near the need)."
    echo "# audio: several streams joined by +, the first the job's own; the rules' need counts"
    echo "# the first alone."
    echo "# Measured $(date -u +%Y-%m-%d) with scripts/measure-margins.sh:"
    echo "#   $(ffmpeg -version | head -n 1)"
    echo "#   $(mplex 2>&1 | head -n 1)"
    echo "#   $("$vetro_check" --version | head -n 1), its delivery replay judging"
    printf 'format\tvideo_bit_s\taudio\tcontent\tseconds\trule_need\tffmpeg_need\tmplex_need\tneed\n'
    sort -t$'\t' -k1,1 -k2,2n -k3,3 -k4,4 -k5,5n "$rows"
} >"$table"
echo "wrote $table"
