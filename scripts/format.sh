#!/usr/bin/env bash
# Formats the C++ sources in place with clang-format and the .clang-format at
# the top: the files given, or every .h and .cpp under src/, tests/ and bench/.
# The test source_format checks the same files.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WANTED_VERSION=14

CLANG_FORMAT=$(command -v "clang-format-$WANTED_VERSION" || command -v clang-format || true)
if [ -z "$CLANG_FORMAT" ]; then
    echo "clang-format is missing: apt-get install clang-format" >&2
    exit 1
fi
if ! "$CLANG_FORMAT" --version | grep -q "version $WANTED_VERSION\."; then
    echo "the sources are formatted with clang-format $WANTED_VERSION (Debian 12); $CLANG_FORMAT is: $("$CLANG_FORMAT" --version)" >&2
    exit 1
fi

if [ $# -gt 0 ]; then
    exec "$CLANG_FORMAT" -i --style=file "$@"
fi
cd "$ROOT"
find src tests bench \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 "$CLANG_FORMAT" -i --style=file
