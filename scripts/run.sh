#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then starts Tintovera.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${TINTOVERA_BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/setup.sh"
if [ -x "$BUILD_DIR/bin/Tintovera" ]; then
    exec "$BUILD_DIR/bin/Tintovera" "$@"
fi
cat <<MSG
Tintovera's main window is not built yet, so there is nothing to start.
What exists so far: the tv_core and tv_ui libraries (document container,
archives, file and folder utilities, progress window), their tests and the
benchmarks. Run scripts/test.sh to exercise them, or the benchmarks in
$BUILD_DIR/bin/.
MSG
