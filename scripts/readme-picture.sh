#!/usr/bin/env bash
# Makes the README's picture, docs/pictures/svcd.svg: vetro-check --plot on
# the demo's SVCD (made first when it is missing), judged as SVCD. Its
# bytes follow ffmpeg's version; the test vetro_doc_readme_picture holds
# its structure and numbers to a fresh one.
#   readme-picture.sh [BUILD]   the build tree whose vetro-check draws it (default build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/native}/bin/vetro-check
[ -s build/demo/svcd.mpg ] || bash scripts/demo-media.sh build/demo
mkdir -p docs/pictures
status=0
"$tool" --quiet --probe build/demo/svcd.mpg --as svcd --plot docs/pictures/svcd.svg >/dev/null || status=$?
# Refused (1) is its verdict; anything else is a fault.
[ "$status" -le 1 ]
echo "docs/pictures/svcd.svg: $(stat -c %s docs/pictures/svcd.svg) bytes"
