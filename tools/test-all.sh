#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests every target:
# native (libvetro.so), sanitize (ASan + UBSan) and windows (vetro.dll under
# Wine). Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-packages.sh

# Wine makes its prefix on first start; give it one under the build tree.
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

for preset in ${VETRO_PRESETS:-native sanitize windows}; do
    echo "== $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
