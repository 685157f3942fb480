#!/usr/bin/env bash
# Throughput of the windowed VT100 terminal against the text-mode one and
# against xterm: the time until 10 MB of text has gone through the terminal,
# once through `kaltrix --exec` into pmvtterm on a virtual X display (Xvfb),
# once into viovtterm in a tmux pane, once straight into xterm on the same
# display, as ratios; the CPU time pmvtterm took for it; then the idle CPU
# of the pmvtterm window receiving nothing. The program on the line cats the file and then
# asks for the cursor position: the answer comes once the terminal has
# processed every byte before it.
# Usage: bench/pmthroughput.sh [build directory]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
bin=$build/bin
for p in kaltrix viovtterm pmvtterm; do
  [[ -x $bin/$p ]] || { echo "pmthroughput: $bin/$p is not built" >&2; exit 1; }
done
for t in Xvfb tmux xterm; do
  command -v $t > /dev/null || { echo "pmthroughput: $t is not installed" >&2; exit 1; }
done
work=$(mktemp -d /tmp/pmthroughput-XXXXXX)
xvfb=
tmux_() { tmux -S "$work/tmux.sock" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  [[ -n ${xterm:-} ]] && kill "$xterm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  [[ -n ${kaltrix:-} ]] && kill "$kaltrix" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\nset -g history-limit 0\n' > "$work/tmux.conf"

awk 'BEGIN { s = "the quick brown fox jumps over the lazy dog 0123456789 ";
             for (i = 0; n < 10485760; i++) { l = sprintf("%07d %s", i, substr(s s, 1 + i % 50, 10 + i % 60)); print l; n += length(l) + 1 } }' \
  > "$work/big.txt"
bytes=$(stat -c %s "$work/big.txt")
script='cat big.txt; stty -echo -icanon; printf "\033[6n"; IFS= read -r -d R answer; touch done; exec sleep 600'

now_ms() { date +%s%3N; }
wait_done() {
  local deadline=$(( $(now_ms) + 180000 ))
  until [[ -e $work/done ]]; do
    (( $(now_ms) < deadline )) || { echo "pmthroughput: $1 did not finish within 180 s" >&2; exit 1; }
    sleep 0.02
  done
  rm -f "$work/done"
}

# pmvtterm on its own virtual display.
exec 3< <(Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>&1 > /dev/null 2>&1 & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
export DISPLAY=:$display
start=$(now_ms)
(cd "$work" && exec "$bin/kaltrix" --log "$work/kaltrix.log" --term "$bin/pmvtterm" --exec /bin/bash -c "$script" < /dev/null > /dev/null 2>&1) &
kaltrix=$!
wait_done pmvtterm
pm_ms=$(( $(now_ms) - start ))

pid=$(sed -n 's/.*pmvtterm started, process \([0-9]*\).*/\1/p' "$work/kaltrix.log" | head -1)
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
busy=$(ticks)
sleep 1
t0=$(ticks); sleep 5; t1=$(ticks)
kill "$kaltrix"; wait "$kaltrix" 2>/dev/null || true; kaltrix=

# xterm on the same display, its program on its own pseudo-terminal.
start=$(now_ms)
(cd "$work" && exec xterm -geometry 80x24 -e /bin/bash -c "$script" < /dev/null > /dev/null 2>&1) &
xterm=$!
wait_done xterm
xterm_ms=$(( $(now_ms) - start ))
kill "$xterm"; wait "$xterm" 2>/dev/null || true; xterm=

# viovtterm in a tmux pane.
start=$(now_ms)
tmux_ new-session -d -x 80 -y 25 -s vio -c "$work" "$bin/kaltrix" --log "$work/vio.log" --term "$bin/viovtterm" --exec /bin/bash -c "$script"
wait_done viovtterm
vio_ms=$(( $(now_ms) - start ))

echo "file: $bytes bytes"
echo "cat through kaltrix into pmvtterm on Xvfb:   $pm_ms ms"
echo "cat through kaltrix into viovtterm in tmux:  $vio_ms ms"
echo "cat into xterm on Xvfb:                      $xterm_ms ms"
awk -v a="$pm_ms" -v b="$vio_ms" 'BEGIN { printf "ratio (pmvtterm / viovtterm):             %.2f\n", a / b }'
awk -v a="$pm_ms" -v b="$xterm_ms" 'BEGIN { printf "ratio (pmvtterm / xterm):                 %.2f\n", a / b }'
awk -v d="$busy" -v hz="$hz" 'BEGIN { printf "CPU of pmvtterm for the file (and its start): %d ms\n", 1000 * d / hz }'
awk -v d=$((t1 - t0)) -v hz="$hz" 'BEGIN { printf "idle CPU of pmvtterm over 5 s:            %.2f %%\n", 100 * d / hz / 5 }'
