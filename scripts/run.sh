#!/usr/bin/env bash
# Installs what is missing, builds what a session needs (no tests) and starts
# a terminal session on the default line (the user's shell on a
# pseudo-terminal).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DBUILD_TESTING=OFF
build=${KALTRIX_BUILD_DIR:-$top/build}
exec "$build/bin/kaltrix" "$@"
