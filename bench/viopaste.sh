#!/usr/bin/env bash
# Paste speed of the text-mode VT100 terminal against tmux alone: the time from
# `tmux paste-buffer` until the whole of a 4 MB paste has reached a program
# on the line (`head -c` on a raw line writing a file), once pasted bracketed
# and once as plain keys through kaltrix into viovtterm, once straight into a
# tmux pane; and the terminal's peak memory.
# Usage: bench/viopaste.sh [build directory]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
bin=$build/bin
for p in kaltrix viovtterm; do
  [[ -x $bin/$p ]] || { echo "viopaste: $bin/$p is not built" >&2; exit 1; }
done
work=$(mktemp -d /tmp/viopaste-XXXXXX)
tmux_() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

bytes=$((4 * 1024 * 1024))
# Printable lines: the same bytes arrive whether pasted as keys or bracketed.
awk -v n=$bytes 'BEGIN { s = "the quick brown fox jumps over the lazy dog 0123456789";
                         while (t < n) { printf "%s\r", s; t += length(s) + 1 } }' | head -c $bytes > "$work/paste.txt"

now_ms() { date +%s%3N; }
# Pastes into a new pane running the command (whose line gets the file
# $work/<name>.out) and prints the milliseconds until the file is complete.
paste_ms() {
  local name=$1 flags=$2; shift 2
  tmux_ new-session -d -x 80 -y 25 -s "$name" -c "$work" "$@"
  tmux_ load-buffer "$work/paste.txt"
  sleep 1.5  # the pane's program is up and its line raw
  local start deadline
  start=$(now_ms)
  deadline=$((start + 120000))
  tmux_ paste-buffer $flags -t "$name"
  until [[ $(stat -c %s "$work/$name.out" 2>/dev/null || echo 0) -ge $bytes ]]; do
    if (($(now_ms) > deadline)); then
      echo "viopaste: $name did not receive the paste within 120 s" >&2
      exit 1
    fi
    sleep 0.01
  done
  echo $(($(now_ms) - start))
  cmp -s "$work/paste.txt" "$work/$name.out" || { echo "viopaste: $name received other bytes" >&2; exit 1; }
}
line() { echo "stty raw -echo -iexten; head -c $bytes > $1.out; exec sleep 600"; }
plain_ms=$(paste_ms plain "-r" /bin/sh -c "$(line plain)")
keys_ms=$(paste_ms keys "-r" "$bin/kaltrix" --log "$work/keys.log" --term "$bin/viovtterm" --exec /bin/sh -c "$(line keys)")
bracketed_ms=$(paste_ms bracketed "-p -r" "$bin/kaltrix" --log "$work/bracketed.log" --term "$bin/viovtterm" \
  --exec /bin/sh -c "$(line bracketed)")
peak_kb() {
  local pid
  pid=$(sed -n 's/.*viovtterm started, process \([0-9]*\).*/\1/p' "$work/$1.log" | head -1)
  awk '/VmHWM/ { print $2 }' "/proc/$pid/status"
}

echo "paste: $bytes bytes"
echo "straight into a tmux pane:                 $plain_ms ms"
echo "as keys through kaltrix into viovtterm:       $keys_ms ms  (peak memory $(peak_kb keys) kB)"
echo "bracketed through kaltrix into viovtterm:     $bracketed_ms ms  (peak memory $(peak_kb bracketed) kB)"
