#!/bin/bash
# What a headless start to the main menu and quit costs, against a bare exec of
# /bin/true: CPU time (task-clock) and page faults, as `perf stat -r N` measures them.
#   bash bench/startup_perf.sh [BINARY] [RUNS]
# BINARY defaults to build/c/PA91/pa91, RUNS to 50; the data files are taken from
# beside it, else from build/c/PA91. The program runs on a private copy
# of its folder, so the build's drive image keeps no options from the runs.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/c/PA91/pa91}
runs=${2:-50}
if ! command -v perf >/dev/null 2>&1; then
  echo "perf is not installed (Debian: linux-perf)" >&2
  exit 1
fi
[ -x "$binary" ] || { echo "no program at $binary (make build first)" >&2; exit 1; }

work=$(mktemp -d /tmp/pa91-perf-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/PA91"
# The data files beside the program, or the build's when it has none beside it.
data=$(dirname "$binary")
ls "$data"/*.S91 >/dev/null 2>&1 || data=$root/build/c/PA91
cp "$binary" "$work/c/PA91/pa91" && cp "$data"/*.S91 "$data"/*.DRV "$work/c/PA91/" ||
  { echo "cannot copy the program and its data files" >&2; exit 1; }
rm -f "$work/c/PA91/TEMP!.S91"
printf 'type Q\n' >"$work/keys.txt"

# "task-clock msec" and "page-faults" of the command, as perf's CSV gives them: the
# lowest mean of three rounds, so that a round disturbed by other work on the machine
# does not count.
measure() {
  for _ in 1 2 3; do
    perf stat -x, -r "$runs" -e task-clock,page-faults -- "$@" 2>"$work/perf.csv" >/dev/null
    awk -F, '$3 ~ /^task-clock/ {t = $1} $3 ~ /^page-faults/ {p = $1}
             END {printf "%.3f %d\n", t, p}' "$work/perf.csv"
  done | sort -n | head -1
}

"$work/c/PA91/pa91" --script="$work/keys.txt" >/dev/null ||
  { echo "the program did not start and end cleanly" >&2; exit 1; }
read -r true_ms true_faults < <(measure /bin/true)
read -r pa91_ms pa91_faults < <(measure "$work/c/PA91/pa91" --script="$work/keys.txt")

printf '%-34s %12s %12s\n' "(lowest mean of 3 x $runs runs)" "task-clock" "page-faults"
printf '%-34s %9.3f ms %12d\n' "/bin/true" "$true_ms" "$true_faults"
printf '%-34s %9.3f ms %12d\n' "pa91: start, main menu, Q" "$pa91_ms" "$pa91_faults"
printf '%-34s %9.3f ms %12d\n' "above a bare exec" "$(awk -v a="$pa91_ms" -v b="$true_ms" 'BEGIN {print a - b}')" \
  $((pa91_faults - true_faults))
if ldd "$binary" >/dev/null 2>&1; then
  echo "shared libraries: $(ldd "$binary" | awk '{print $1}' | tr '\n' ' ')"
else
  echo "shared libraries: none (linked static)"
fi
