#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests every target:
# native (libvetro.so), sanitize (ASan + UBSan) and windows (vetro.dll under
# Wine); then fuzzes the cross-check for a bounded time and runs the
# benchmarks once, briefly, to show they work. Exits non-zero on a failure.
#   VETRO_PRESETS     the test presets to run (default: native sanitize windows)
#   VETRO_FUZZ_SECONDS  how long to fuzz, over all targets (default 60; 0 skips it)
#   VETRO_BENCH=0     skips the benchmark run and the instruction counts
#   VETRO_DEB=0       skips the Debian packages and their proof (lintian,
#                     then installing them in a throwaway Debian root, which
#                     takes root or sudo and, on the first run, a mirror)
#   VETRO_SKIP_PACKAGES=1   install no packages
set -euo pipefail
cd "$(dirname "$0")/.."
vetro_packages=(cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev pkgconf
                g++-mingw-w64-x86-64 wine wine64 clang libclang-rt-14-dev valgrind bc
                llvm lld dpkg-dev file lintian debootstrap debian-archive-keyring ffmpeg
                mjpegtools dvdauthor genisoimage xorriso vcdimager lsdvd libdvdread-dev python3 libxml2-utils
                librsvg2-bin chromium)
source scripts/ensure-packages.sh

# Wine makes its prefix on first start; give it one under the build tree.
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

passed=0
for preset in ${VETRO_PRESETS:-native sanitize windows}; do
    echo "== $preset (at ${SECONDS} s)"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset" | tee "build/$preset/ctest.log"
    passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "build/$preset/ctest.log")))
done

# Both builds write the same pictures and tables of the same streams.
if [ -d build/native/tests/plot-work ] && [ -d build/windows/tests/plot-work ]; then
    for made in build/native/tests/plot-work/*/*.svg build/native/tests/plot-work/*/*.html \
                build/native/tests/plot-work/*/*.csv; do
        cmp "$made" "build/windows/${made#build/native/}"
    done
    echo "== the plot files of both builds are the same"
fi

if [ "${VETRO_DEB:-1}" != 0 ]; then
    echo "== Debian packages (at ${SECONDS} s)"
    rm -f build/deb/*.deb    # none of an earlier version
    cmake --workflow --preset deb
    bash tests/packages/check_debian_packages.sh build/deb
fi

fuzz_seconds=${VETRO_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
    echo "== fuzz (${fuzz_seconds}s over the eight targets) (at ${SECONDS} s)"
    cmake --preset fuzz
    cmake --build --preset fuzz
    # An eighth of the time each. New inputs go to the build tree, and so
    # does the input that breaks a target. The disc readers start from the
    # seeds the native disc tests cut from the discs they made.
    targets=(cross_check:corpus validation:corpus_validation program_stream:corpus_program_stream
             iso9660:corpus_iso9660 udf:corpus_udf ifo:corpus_ifo cue:corpus_cue disc_image:corpus_disc_image)
    for target in "${targets[@]}"; do
        name=${target%%:*} seeds=${target#*:}
        mkdir -p "build/fuzz/$seeds" build/fuzz/artifacts
        if [ ! -d "fuzz/$seeds" ]; then
            cp -r "build/native/tests/disc-media/seeds/$name/." "build/fuzz/$seeds/" 2>/dev/null || true
        fi
        status=0
        build/fuzz/bin/vetro_${name}_fuzzer -max_total_time=$((fuzz_seconds / ${#targets[@]})) -print_final_stats=1 \
            -artifact_prefix=build/fuzz/artifacts/ "build/fuzz/$seeds" $([ -d "fuzz/$seeds" ] && echo "fuzz/$seeds") \
            > "build/fuzz/$name.log" 2>&1 || status=$?
        if [ "$status" -ne 0 ]; then
            tail -n 40 "build/fuzz/$name.log"
            echo "fuzzing $name failed ($status); the input that broke it is in build/fuzz/artifacts/"
            exit "$status"
        fi
        echo "$name: $(grep -E '^(Done|stat::number_of_executed_units)' "build/fuzz/$name.log" | tr '\n' ' ')"
    done
fi

if [ "${VETRO_BENCH:-1}" != 0 ]; then
    echo "== bench (a short run, pinned to one core; timings on a shared machine are indicative) (at ${SECONDS} s)"
    cmake --preset bench
    cmake --build --preset bench
    taskset -c "$(( $(nproc) - 1 ))" build/bench/bin/vetro_bench --benchmark_min_time=0.02 --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true --benchmark_color=false
    # Times on a shared machine vary; instruction counts do not, so they are
    # the gate.
    echo "== instructions per call (callgrind) (at ${SECONDS} s)"
    VETRO_SKIP_PACKAGES=1 bash scripts/bench-instructions.sh
    # The DLL under Wine, timed: shown, not a gate, for the same reason.
    if [ -x build/windows/bin/vetro_wine_harness.exe ]; then
        echo "== vetro.dll under Wine (minimum of 15) (at ${SECONDS} s)"
        wine build/windows/bin/vetro_wine_harness.exe
    fi
fi

echo "== done (at ${SECONDS} s)"
echo "all builds: $passed passed, 0 failed"
