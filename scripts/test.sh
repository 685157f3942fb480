#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test; checks the
# Debian package on this machine; then runs the parsers' and loaders'
# hostile-input tests again under AddressSanitizer and UBSan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DBUILD_TESTING=ON
build=${KALTRIX_BUILD_DIR:-$top/build}
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)

# The Debian package, installed into this machine and purged again (as root).
"$top/scripts/package_check.sh"

# The tests that feed random and damaged input to the escape-sequence engines,
# the key-file reader and the key decoder carry the CTest label "hostile";
# the target hostile_tests builds their programs.
asan=${build}-asan
cmake -S "$top" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALTRIX_SANITIZE=ON >/dev/null
cmake --build "$asan" --parallel "$(nproc)" --target hostile_tests
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -L '^hostile$')
