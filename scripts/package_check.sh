#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a system and a
# user meet it: lintian finds no error, dpkg installs it beside coreutils
# without forcing anything, the manual page and the desktop entries are
# there, a normal user with a fresh home runs a session in tmux and an
# automatic download lands in that user's download directory, and a purge
# leaves none of the package's files behind. Needs root (it installs into
# the machine itself); without it, it says so and does nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KALTRIX_BUILD_DIR:-$top/build}

if [[ $(id -u) -ne 0 ]]; then
  echo "package check: skipped (it installs the package, which needs root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' kaltrix 2>/dev/null | grep -q 'install ok installed'; then
  echo "package check: a kaltrix package is installed already; remove it first (dpkg --purge kaltrix)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/kaltrix-package-XXXXXX)
user=kxpkg$$
tmux_socket=$work/home/tmux.sock
cleanup() {
  if [[ -S $tmux_socket ]]; then runuser -u "$user" -- tmux -S "$tmux_socket" kill-server 2>/dev/null || true; fi
  if id "$user" >/dev/null 2>&1; then
    pkill -KILL -u "$user" 2>/dev/null || true
    userdel -r "$user" >/dev/null 2>&1 || true
  fi
  if dpkg-query -W -f='${Status}' kaltrix 2>/dev/null | grep -q installed; then dpkg --purge kaltrix >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package check: $*" >&2
  if [[ -S $tmux_socket ]]; then
    echo "--- the session's screen:" >&2
    runuser -u "$user" -- tmux -S "$tmux_socket" capture-pane -p >&2 || true
  fi
  exit 1
}
wait_for() {  # wait_for SECONDS WHAT COMMAND...: a bound that only catches a hang
  local seconds=$1 what=$2; shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || fail "no $what within ${seconds} s"
    sleep 0.1
  done
}

echo "package check: building the package"
(cd "$build" && rm -f kaltrix_*.deb && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/kaltrix_*.deb)

echo "package check: lintian"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors"

echo "package check: dpkg -i"
dpkg -i "$deb" || fail "dpkg cannot install $deb"
dpkg -L kaltrix >"$work/files.txt"
[[ $(command -v kaltrix) == /usr/bin/kaltrix ]] || fail "kaltrix is not /usr/bin/kaltrix"
[[ $(dpkg -S /usr/bin/comm) == coreutils:* ]] || fail "/usr/bin/comm is no longer coreutils'"
kaltrix --version | grep -q '^kaltrix ' || fail "kaltrix --version"
MANPAGER=cat man kaltrix 2>/dev/null | grep -q 'kaltrix' || fail "man kaltrix shows nothing"
desktop-file-validate /usr/share/applications/kaltrix.desktop /usr/share/applications/kaltrix-kxtel.desktop \
  || fail "desktop-file-validate"
for size in 16 32 48 64 128; do
  [[ -f /usr/share/icons/hicolor/${size}x${size}/apps/kaltrix.png ]] || fail "no ${size}x${size} icon"
done
[[ -f /usr/share/icons/hicolor/scalable/apps/kaltrix.svg ]] || fail "no scalable icon"
gtk-update-icon-cache --force --quiet /usr/share/icons/hicolor || fail "gtk-update-icon-cache"
[[ -f /usr/share/terminfo/k/kaltrix-vt100 ]] || fail "the terminfo entries are not where ncurses looks"
for conffile in /etc/kaltrix/comm.ini /etc/kaltrix/modem.lst; do
  grep -qx "$conffile" /var/lib/dpkg/info/kaltrix.conffiles || fail "$conffile is not a configuration file of the package"
done

echo "package check: a session of a normal user with a fresh home"
home=$work/home
useradd --home-dir "$home" --create-home --shell /bin/sh "$user"
mkdir -p "$work/far"
head -c 300000 /dev/urandom >"$work/far/board-file.bin"
chmod -R a+rX "$work"
session_script="cd '$work/far' && sz -b board-file.bin; echo SENT; sleep 30"
runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color \
  tmux -S "$tmux_socket" -f /dev/null new-session -d -x 100 -y 30 -c "$home" \
  kaltrix --exec /bin/sh -c "$session_script"
landed=$home/Downloads/board-file.bin
wait_for 60 "downloaded file in $landed" test -f "$landed"
wait_for 60 "whole download" cmp -s "$work/far/board-file.bin" "$landed"
[[ $(stat -c %U "$landed") == "$user" ]] || fail "the download is not the user's"
runuser -u "$user" -- tmux -S "$tmux_socket" kill-server 2>/dev/null || true
if [[ -n $(find /etc/kaltrix /usr/share/kaltrix /usr/lib/kaltrix -newer "$deb" ! -type d 2>/dev/null \
           | grep -v -x -F -f "$work/files.txt") ]]; then
  fail "the user's session wrote into the system's directories"
fi

echo "package check: dpkg --purge"
dpkg --purge kaltrix || fail "dpkg --purge"
left=()
while read -r path; do
  [[ -e $path && ! -d $path ]] && left+=("$path")
done <"$work/files.txt"
for dir in /etc/kaltrix /usr/lib/kaltrix /usr/share/kaltrix /usr/share/doc/kaltrix; do
  [[ -e $dir ]] && left+=("$dir")
done
((${#left[@]} == 0)) || fail "left behind after the purge: ${left[*]}"
echo "package check: passed"
