#!/usr/bin/env bash
# Rewrites the golden pictures of the graphics test card (tests/golden/*.png) from what
# the runtime draws now. Run only on purpose, and look at the pictures before committing.
# Usage: tools/regenerate-golden.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target testcard_e2e example_testcard
GOLDEN_REGENERATE=1 "$root/tools/with-xvfb.sh" "$build/tests/testcard_e2e"
ls -l "$root"/tests/golden/*.png
