#!/usr/bin/env bash
# Installs what is missing, builds what a session needs (no tests) and starts
# a terminal session on the default line (the user's shell on a
# pseudo-terminal).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DBUILD_TESTING=OFF
build=${KALTRIX_BUILD_DIR:-$top/build}
# Programs that clear TERMINFO_DIRS (su -, sudo -i) know the terminals' own
# terminfo entries only where ncurses looks by itself: an install puts them
# in share/terminfo; for the build tree ~/.terminfo is offered, once, on a
# terminal.
declined=${XDG_STATE_HOME:-$HOME/.local/state}/kaltrix/terminfo-declined
if [[ -t 0 && -t 1 && ! -e $HOME/.terminfo/k/kaltrix-vt100 && ! -e /usr/share/terminfo/k/kaltrix-vt100 &&
      ! -e $declined ]]; then
  read -r -p "Copy Kaltrix's terminfo entries into ~/.terminfo, so that su -, sudo -i and programs that clear TERMINFO_DIRS know its terminals? [y/N] " answer
  if [[ $answer == [yY]* ]]; then
    "$build/bin/kaltrix" --install-terminfo
  else
    mkdir -p "$(dirname "$declined")" && : > "$declined"
  fi
fi
exec "$build/bin/kaltrix" "$@"
