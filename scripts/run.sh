#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then starts Tintovera.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${TINTOVERA_BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/setup.sh"
exec "$BUILD_DIR/bin/Tintovera" "$@"
