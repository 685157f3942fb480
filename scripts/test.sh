#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test; then runs
# the parsers' and loaders' hostile-input tests again under AddressSanitizer
# and UBSan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
build=${KALTRIX_BUILD_DIR:-$top/build}
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)

# The programs whose tests feed random and damaged input to the escape-sequence
# engines, the key-file reader and the key decoder.
hostile_targets=(emuansi_test_ansubterm emuvt100_test_vt100 emuansibbs_test_ansibbs keys_test_binfile vio_test_inputdecoder)
hostile_tests='^(Ansub|EmuVt100|EmuAnsiBbs|EmuBbs|KeysBinaryFile|InputDecoder)'
asan=${build}-asan
cmake -S "$top" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALTRIX_SANITIZE=ON >/dev/null
cmake --build "$asan" --parallel "$(nproc)" --target "${hostile_targets[@]}"
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -R "$hostile_tests")
