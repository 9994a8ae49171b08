#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then runs the whole test suite headless.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${TINTOVERA_BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/setup.sh"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "$@"
