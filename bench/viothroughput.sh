#!/usr/bin/env bash
# Throughput of the text-mode VT100 terminal against tmux alone: the time until
# the end of a 10 MB text file is on the screen, once through
# `kaltrix --exec cat FILE` into viovtterm in a tmux pane, once with the same cat
# straight into a tmux pane; then the idle CPU of the running terminal.
# Usage: bench/viothroughput.sh [build directory]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
bin=$build/bin
for p in kaltrix viovtterm; do
  [[ -x $bin/$p ]] || { echo "viothroughput: $bin/$p is not built" >&2; exit 1; }
done
work=$(mktemp -d /tmp/viothroughput-XXXXXX)
tmux_() { tmux -S "$work/tmux.sock" -f "$work/tmux.conf" "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
printf 'set -g remain-on-exit on\nset -g status off\nset -g history-limit 0\n' > "$work/tmux.conf"

# 10 MB of printable lines of varying length.
awk 'BEGIN { s = "the quick brown fox jumps over the lazy dog 0123456789 ";
             for (i = 0; n < 10485760; i++) { l = sprintf("%07d %s", i, substr(s s, 1 + i % 50, 10 + i % 60)); print l; n += length(l) + 1 } }' \
  > "$work/big.txt"
bytes=$(stat -c %s "$work/big.txt")

now_ms() { date +%s%3N; }
# Starts a pane running the command and returns the milliseconds until DONE shows.
run_pane() {
  local name=$1; shift
  local start end
  start=$(now_ms)
  tmux_ new-session -d -x 80 -y 25 -s "$name" -c "$work" "$@"
  local deadline=$(( $(now_ms) + 120000 ))
  until tmux_ capture-pane -p -t "$name" | grep -q '^DONE'; do
    if (( $(now_ms) > deadline )); then
      echo "viothroughput: $name did not finish within 120 s" >&2
      exit 1
    fi
    sleep 0.02
  done
  end=$(now_ms)
  echo $((end - start))
}
script='cat big.txt; printf "\r\nDONE"; exec sleep 600'
plain_ms=$(run_pane plain /bin/sh -c "$script")
vio_ms=$(run_pane vio "$bin/kaltrix" --log "$work/kaltrix.log" --term "$bin/viovtterm" --exec /bin/sh -c "$script")

pid=$(sed -n 's/.*viovtterm started, process \([0-9]*\).*/\1/p' "$work/kaltrix.log" | head -1)
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); sleep 5; t1=$(ticks)

echo "file: $bytes bytes"
echo "cat straight into a tmux pane:            $plain_ms ms"
echo "cat through kaltrix into viovtterm in tmux:  $vio_ms ms"
awk -v a="$vio_ms" -v b="$plain_ms" 'BEGIN { printf "ratio (viovtterm / plain tmux):           %.2f\n", a / b }'
awk -v d=$((t1 - t0)) -v hz="$hz" 'BEGIN { printf "idle CPU of viovtterm over 5 s:           %.2f %%\n", 100 * d / hz / 5 }'
