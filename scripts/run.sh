#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts a terminal session
# on the default line (the user's shell on a pseudo-terminal).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
build=${KALTRIX_BUILD_DIR:-$top/build}
if [[ ! -x "$build/bin/comm" ]]; then
  echo "kaltrix: the suite is built in $build; the host program comm is not part of it yet, so there is no session to start." >&2
  exit 0
fi
exec "$build/bin/comm" "$@"
