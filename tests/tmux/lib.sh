# shellcheck shell=bash
# Shared set-up of the tmux tests: sourced after NAME is set, with the program's
# path in $1. It gives a private tmux server and a private copy of the program's
# folder, and the helpers below; the session is NAME, its pane NAME:0.0.
#   name=smoke; source "$(dirname "$0")/lib.sh" "$@"

binary=${1:?usage: $name.sh BINARY}
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux $name test skipped: tmux is not installed"
  exit 0
fi
case $binary in /*) ;; *) binary=$PWD/$binary ;; esac
if [ ! -x "$binary" ]; then
  echo "FAIL: $binary is not an executable program"
  exit 1
fi

pane=$name:0.0
socket=pa91-$name-$$-$RANDOM
work=$(mktemp -d "/tmp/pa91-$name-XXXXXX")
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The program runs from a private copy of its folder: it writes DE91.OPT there, and the
# build's own drive image (the one `make run` uses) must not keep a test's options.
mkdir -p "$work/c/PA91"
cp "$binary" "$(dirname "$binary")"/*.S91 "$work/c/PA91/" ||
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

# The visible pane into $work/pane.txt, or with -S - its history too: when the program
# has ended, tmux's "Pane is dead" line scrolls what the program left into the history.
capture() { tm capture-pane -p "$@" -t "$pane" >"$work/pane.txt" 2>/dev/null; }

pane_dead() { [ "$(tm display -p -t "$pane" '#{pane_dead}' 2>/dev/null)" = 1 ]; }

# Starts the program in a COLUMNS x ROWS pane. The options are set before the session
# (and with it the program) starts: no status line, so the pane is all its rows;
# remain-on-exit, so the pane and the program's exit status stay after it ends; a
# short escape-time. A UTF-8 locale for the box lines.
start() {  # COLUMNS ROWS
  tm start-server \; set-option -g status off \; set-option -g escape-time 10 \; \
    set-option -g remain-on-exit on \; \
    new-session -d -s "$name" -x "$1" -y "$2" \
    "cd '$work' && exec env TERM=tmux-256color LC_ALL=C.UTF-8 '$binary'" ||
    fail "tmux could not start a session"
}

# Waits until the pane shows TEXT (a fixed string), up to ten seconds.
wait_for() {
  for _ in $(seq 1 100); do
    capture
    grep -qF -- "$1" "$work/pane.txt" && return 0
    pane_dead && fail "the program ended while the test waited for \"$1\""
    sleep 0.1
  done
  fail "the pane never showed \"$1\""
}

# The main menu (or a form) is up when row 25 shows a function-key bar.
wait_for_bar() {
  for _ in $(seq 1 100); do
    capture
    bar=$(sed -n 25p "$work/pane.txt")
    [ "${bar:0:8}" = "F1 Help " ] && [ "${bar:72:8}" = "F0Return" ] && return 0
    pane_dead &&
      fail "the program ended before showing the function-key bar (status $(tm display -p -t "$pane" '#{pane_dead_status}'))"
    sleep 0.1
  done
  fail "row 25 never showed the function-key bar (\"F1 Help \" ... \"F0Return\")"
}

# Waits up to ten seconds for the program to end; false if it did not.
wait_dead() {
  for _ in $(seq 1 100); do
    pane_dead && return 0
    sleep 0.1
  done
  return 1
}

# The ended program's exit status, empty if tmux never reports it. It is known once
# the tmux server has reaped the program, which can be a moment after the pane reads as
# dead. A tmux built with libutempter (Debian's) can miss the SIGCHLD altogether and
# leave the program a zombie (tmux issues 311, 4559); the end of a job of the server's
# own (run-shell) makes it reap every ended child.
dead_status() {
  for i in $(seq 1 40); do
    status=$(tm display -p -t "$pane" '#{pane_dead_status}' 2>/dev/null)
    [ -n "$status" ] && { echo "$status"; return; }
    [ $((i % 5)) = 0 ] && tm run-shell true >/dev/null 2>&1
    sleep 0.05
  done
}

# Waits for the program to end and prints its exit status.
exit_status() {
  wait_dead
  dead_status
}
