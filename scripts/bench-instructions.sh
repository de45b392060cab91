#!/usr/bin/env bash
# Instructions per call of each benchmark case, counted by callgrind, so the
# figures do not depend on what else the machine is doing: each case runs
# twice with different iteration counts, and the difference, divided by the
# difference in iterations, less that of the case's empty loop, is one call.
# Prints the table and the library's ratios; exits 1 when one is missed.
#   VETRO_SKIP_PACKAGES=1   install no packages (valgrind is needed)
set -euo pipefail
cd "$(dirname "$0")/.."
vetro_packages=(cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind bc)
source scripts/ensure-packages.sh

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

few=${VETRO_FEW:-2000}
many=${VETRO_MANY:-10000}
instructions() {  # case iterations
    valgrind --tool=callgrind --callgrind-out-file=/dev/null build/bench/bin/vetro_bench \
        --benchmark_filter="^$1(/|$)" --vetro-iterations="$2" --benchmark_repetitions=1 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
per_call() {  # case -> instructions per iteration, loop included
    local a b
    a=$(instructions "$1" "$few")
    b=$(instructions "$1" "$many")
    echo "scale=2; ($b - $a) / ($many - $few)" | bc
}

jobs=(DVD VCD SVCD MPEG1 MPEG2 DVDLPCM Mixed)
cases=(AllCrossCheckFailing SnprintfC001 FirstOfWalk FirstNextWalkFourFailures CrossCheckParts
       SettingsFiveModules AllSettingsFiveModules ModuleRefusalLongText RefusalFloor)
declare -A ir
ir[EmptyLoop]=$(per_call EmptyLoop)
ir[MixedLoop]=$(per_call MixedLoop)
printf '%-28s %14s\n' case "instructions"
measure() {  # case loop
    ir[$1]=$(echo "scale=2; $(per_call "$1") - ${ir[$2]}" | bc)
    printf '%-28s %14s\n' "$1" "${ir[$1]}"
}
for j in "${jobs[@]}"; do
    loop=EmptyLoop
    [ "$j" = Mixed ] && loop=MixedLoop
    measure "Passing$j" "$loop"
    measure "Reference$j" "$loop"
    measure "Inline$j" "$loop"
done
for c in "${cases[@]}"; do measure "$c" EmptyLoop; done

status=0
verdict() {  # what value limit
    local ok
    ok=$(echo "$2 <= $3" | bc)
    [ "$ok" = 1 ] || status=1
    printf '%-52s %8s %7s %s\n' "$1" "$2" "$3" "$([ "$ok" = 1 ] && echo met || echo MISSED)"
}
ratio() {  # what measured against limit
    verdict "$1" "$(echo "scale=3; ${ir[$2]} / ${ir[$3]}" | bc)" "$4"
}
echo
printf '%-52s %8s %7s\n' "" figure limit
for j in "${jobs[@]}"; do
    verdict "passing $j, instructions per call" "${ir[Passing$j]}" 78
    ratio "passing $j / frozen rules inline" "Passing$j" "Reference$j" 1.0
    ratio "passing $j / current rules inline" "Passing$j" "Inline$j" 1.2
done
ratio "failing vetroAllCrossCheck / snprintf" AllCrossCheckFailing SnprintfC001 0.25
ratio "four-failure walk / its first call" FirstNextWalkFourFailures FirstOfWalk 5.5
ratio "vetroCrossCheck / passing vetroAllCrossCheck" CrossCheckParts PassingDVD 1.5
ratio "vetroSettings / vetroAllSettings" SettingsFiveModules AllSettingsFiveModules 2.0
ratio "1023-char refusal / its floor" ModuleRefusalLongText RefusalFloor 1.3
exit "$status"
