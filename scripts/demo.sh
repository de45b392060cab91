#!/usr/bin/env bash
# The main job: builds vetro.dll, vetro-check.exe and the conformance
# modules, then checks jobs under Wine: the worked DVD job, which is
# accepted; an SVCD job over the SVCD ceiling; an SVCD job in a VCD
# multiplex that fails four rules; full validation of a DVD job; and the job
# a real SVCD stream holds, made by ffmpeg and read back with --probe.
#   VETRO_SKIP_PACKAGES=1   install no packages
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what building and running the Windows programs needs (llvm makes
# the MSVC import library).
vetro_packages=(cmake make g++-mingw-w64-x86-64 llvm wine wine64 ffmpeg)
source scripts/ensure-packages.sh

export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset windows >/dev/null
cmake --build --preset windows --target vetro-check conformance_norvpic conformance_norvweft conformance_norvtone \
    conformance_norvraw conformance_norvsurr >/dev/null

# One server for all the runs below, made ready first: one that quits right
# after each program could be gone as the next one connects. Wine's own
# background processes start with the first program it serves, here, so
# that none of them holds the pipe of a run below.
wineserver -k >/dev/null 2>&1 || true
wine wineboot --init >/dev/null 2>&1 || true
wineserver -w
wineserver -p30 </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1

check() {
    echo "\$ vetro-check $*"
    set +e
    wine build/windows/bin/vetro-check.exe "$@" | tr -d '\r'
    status=${PIPESTATUS[0]}
    set -e
    echo "(exit $status)"
    echo
}
check --preset dvd
# A typical SVCD job, with aligned sequence headers, whose rates are over the
# SVCD ceiling: C004.
check --video-type svcd --video-rate 2424000 --audio mp2:224 --sample-rate 44.1k --mux-type svcd \
      --pack-size 2324 --packets-per-pack 1 --mux-rate 2.7888M --align-sequence-headers
check --preset svcd --mux-type vcd --video-rate 2.7M
check --json --preset dvd --mux-units 21497
# Full validation with the conformance modules beside vetro.dll: the standard
# DVD job, then the same job with 44.1 kHz audio, which the AC-3 module refuses.
check --preset dvd --full
check --preset dvd --full --sample-rate 44.1k
# Three seconds of SVCD from ffmpeg's test sources, read from its own headers.
bash scripts/demo-media.sh build/demo
check --probe build/demo/svcd.mpg --show
# The same file judged as an SVCD: ffmpeg wrote the square pixels of its
# source as aspect code 1, which SVCD does not have.
check --probe build/demo/svcd.mpg --as svcd
