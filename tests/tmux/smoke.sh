#!/bin/bash
# The real program in a real terminal: starts BINARY in an 80x25 tmux pane, waits for
# the main menu's function-key bar, presses Q, and checks the closing banner and the
# exit status.
#   bash tests/tmux/smoke.sh BINARY
set -u

binary=${1:?usage: smoke.sh BINARY}
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux smoke test skipped: tmux is not installed"
  exit 0
fi
case $binary in /*) ;; *) binary=$PWD/$binary ;; esac
if [ ! -x "$binary" ]; then
  echo "FAIL: $binary is not an executable program"
  exit 1
fi

socket=pa91-smoke-$$-$RANDOM
work=$(mktemp -d /tmp/pa91-smoke-XXXXXX)
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The program runs from a private copy of its folder: it writes DE91.OPT there, and the
# build's own drive image (the one `make run` uses) must not keep a test's options.
mkdir -p "$work/c/PA91"
cp "$(dirname "$binary")/$(basename "$binary")" "$(dirname "$binary")"/*.S91 "$work/c/PA91/" ||
  { echo "FAIL: cannot copy the program's folder"; exit 1; }
binary=$work/c/PA91/$(basename "$binary")

fail() {
  echo "FAIL: $1"
  if [ -s "$work/pane.txt" ]; then
    echo "--- the pane showed:"
    cat "$work/pane.txt"
    echo "---"
  fi
  exit 1
}

# The visible pane, or with -S - its history too: when the program has ended, tmux's
# "Pane is dead" line scrolls what the program left into the history.
capture() { tm capture-pane -p "$@" -t smoke:0.0 >"$work/pane.txt" 2>/dev/null; }

# The options are set before the session (and with it the program) starts: no status
# line, so the pane is all 25 rows; remain-on-exit, so the pane and the program's exit
# status stay after it ends; a short escape-time. A UTF-8 locale for the box lines.
if ! tm start-server \; set-option -g status off \; set-option -g escape-time 10 \; \
  set-option -g remain-on-exit on \; \
  new-session -d -s smoke -x 80 -y 25 \
  "cd '$work' && exec env TERM=tmux-256color LC_ALL=C.UTF-8 '$binary'"; then
  fail "tmux could not start a session"
fi

# The main menu is up when row 25 shows the function-key bar.
ready=
for _ in $(seq 1 100); do
  capture
  bar=$(sed -n 25p "$work/pane.txt")
  if [ "${bar:0:8}" = "F1 Help " ] && [ "${bar:72:8}" = "F0Return" ]; then
    ready=1
    break
  fi
  if [ "$(tm display -p -t smoke:0.0 '#{pane_dead}' 2>/dev/null)" = 1 ]; then
    fail "the program ended before showing the main menu (status $(tm display -p -t smoke:0.0 '#{pane_dead_status}'))"
  fi
  sleep 0.1
done
[ -n "$ready" ] || fail "row 25 never showed the function-key bar (\"F1 Help \" ... \"F0Return\")"
lines=$(wc -l <"$work/pane.txt")
[ "$lines" -eq 25 ] || fail "the pane has $lines rows, not 25"

tm send-keys -t smoke:0.0 Q

dead=
for _ in $(seq 1 100); do
  if [ "$(tm display -p -t smoke:0.0 '#{pane_dead}' 2>/dev/null)" = 1 ]; then
    dead=1
    break
  fi
  sleep 0.1
done
capture -S -
[ -n "$dead" ] || fail "the program did not end after Q"
# The exit status is known once the tmux server has reaped the program, which can be
# a moment after the pane reads as dead. A tmux built with libutempter (Debian's) can
# miss the SIGCHLD altogether and leave the program a zombie (tmux issues 311, 4559);
# the end of a job of the server's own (run-shell) makes it reap every ended child.
status=
for i in $(seq 1 40); do
  status=$(tm display -p -t smoke:0.0 '#{pane_dead_status}' 2>/dev/null)
  [ -n "$status" ] && break
  [ $((i % 5)) = 0 ] && tm run-shell true >/dev/null 2>&1
  sleep 0.05
done
grep -q "THANK YOU for using Quorva" "$work/pane.txt" ||
  fail "the closing banner (\"THANK YOU for using Quorva\") is not in the terminal after the end"
[ -n "$status" ] || fail "tmux never reported the program's exit status"
[ "$status" = 0 ] || fail "the program ended with status $status, not 0"

echo "tmux smoke test passed: main menu shown, Q ended the program with the banner and status 0"
exit 0
