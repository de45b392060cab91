#!/usr/bin/env bash
# Instructions per call of each benchmark case, counted by callgrind, so the
# figures do not depend on what else the machine is doing: each case runs
# twice with different iteration counts, and the difference, divided by the
# difference in iterations, less that of an empty loop, is one call. Prints
# the table and the library's ratios; exits 1 when a ratio is missed.
#   VETRO_SKIP_PACKAGES=1   install no packages (valgrind is needed)
set -euo pipefail
cd "$(dirname "$0")/.."
vetro_packages=(cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind bc)
source tools/ensure-packages.sh

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

few=${VETRO_FEW:-2000}
many=${VETRO_MANY:-12000}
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

cases=(AllCrossCheckPassing AllCrossCheckFailing AllCrossCheckFirstFailing FirstNextWalkFourFailures
       CrossCheckParts SettingsFiveModules AllSettingsFiveModules ModuleRefusalLongText MemcpyModuleCalls
       InlineBaseline SnprintfC001)
loop=$(per_call EmptyLoop)
declare -A ir
printf '%-28s %14s\n' case "instructions"
for c in "${cases[@]}"; do
    ir[$c]=$(echo "scale=2; $(per_call "$c") - $loop" | bc)
    printf '%-28s %14s\n' "$c" "${ir[$c]}"
done

status=0
ratio() {  # what measured against limit
    local r ok
    r=$(echo "scale=3; ${ir[$2]} / ${ir[$3]}" | bc)
    ok=$(echo "$r <= $4" | bc)
    [ "$ok" = 1 ] || status=1
    printf '%-48s %8s %6sx %s\n' "$1" "$r" "$4" "$([ "$ok" = 1 ] && echo met || echo MISSED)"
}
echo
printf '%-48s %8s %7s\n' "" ratio limit
ratio "passing vetroAllCrossCheck / inline rules" AllCrossCheckPassing InlineBaseline 1.5
ratio "failing vetroAllCrossCheck / snprintf" AllCrossCheckFailing SnprintfC001 0.5
ratio "four-failure walk / one failing First" FirstNextWalkFourFailures AllCrossCheckFirstFailing 4.5
ratio "vetroCrossCheck / passing vetroAllCrossCheck" CrossCheckParts AllCrossCheckPassing 1.5
ratio "vetroSettings / vetroAllSettings" SettingsFiveModules AllSettingsFiveModules 2.0
ratio "1023-char refusal / memcpy + module calls" ModuleRefusalLongText MemcpyModuleCalls 3.0
exit "$status"
