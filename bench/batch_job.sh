#!/bin/bash
# The batch job a user scripts: start, load a return, F4 (recalculate), save it in
# place (replacing without a backup), quit, as a whole process from exec to exit on a
# tmpfs drive. Returns of 1, 10 and 100 copies (every field filled), made by
# make_batch_return. Per copy count: the median wall time of RUNS runs, the peak
# resident set, and with perf the CPU time and page faults; /bin/true is the floor of
# an exec. Last, a checksum of each saved return, so that runs of two builds can be
# compared for the files they write.
#   bash bench/batch_job.sh [BUILD_DIR] [RUNS]
# BUILD_DIR defaults to build, RUNS to 200. The drive lies under /dev/shm when it
# exists, else in the temporary folder.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-200}
binary=$build/c/PA91/pa91
maker=$build/bench/make_batch_return
[ -x "$binary" ] && [ -x "$maker" ] || { echo "no pa91 or make_batch_return in $build (make build first)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed to time the runs" >&2; exit 1; }

base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/pa91-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
home=$work/c/PA91
mkdir -p "$home"
cp "$binary" "$home/pa91" && cp "$build"/c/PA91/*.S91 "$build"/c/PA91/*.DRV "$build"/c/PA91/*.P91 \
  "$build"/c/PA91/*.HP "$home/" || { echo "cannot copy the program and its data files" >&2; exit 1; }
rm -f "$home/TEMP!.S91"
# Tax return menu, load the first return of the list, F4, F2 save dialog, F2 save,
# "2" replace without a backup, Esc to the main menu, Q.
printf 'type 1\ntype 2\nkey Enter\nkey F4\nkey F2\nkey F2\ntype 2\nkey Esc\ntype Q\n' >"$work/keys.txt"
for n in 1 10 100; do
  "$maker" "$n" "$work/in-$n.PA1" || exit 1
done

# One run: the return put back as it was, then the program timed from spawn to exit.
python3 - "$home" "$work" "$runs" <<'PY' || exit 1
import os, shutil, statistics, sys, time
home, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
keys = os.path.join(work, "keys.txt")

def run(argv, copies=None):
    if copies is not None:
        shutil.copyfile(os.path.join(work, f"in-{copies}.PA1"), os.path.join(home, "BENCH.PA1"))
    null = os.open(os.devnull, os.O_WRONLY)
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status = os.waitpid(pid, 0)
    t1 = time.perf_counter()
    os.close(null)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} ended with status {status}")
    return (t1 - t0) * 1e3

# The peak resident set as GNU time reports it: its forked child starts from time's
# own small image, where a child spawned from this interpreter would count its size.
def peak_kb(argv, copies=None):
    out = os.path.join(work, "rss")
    peak = 0
    for _ in range(5):
        run(["/usr/bin/time", "-f", "%M", "-o", out] + argv, copies)
        with open(out) as f:
            peak = max(peak, int(f.read().split()[-1]))
    return peak

def median_of(argv, copies=None):
    for _ in range(5): run(argv, copies)  # warm the caches
    ms = statistics.median(run(argv, copies) for _ in range(runs))
    return ms, peak_kb(argv, copies) if os.access("/usr/bin/time", os.X_OK) else 0

print(f"{'(median of %d runs)' % runs:34s} {'wall':>10s} {'above exec':>12s} {'peak RSS':>10s}")
floor, kb = median_of(["/bin/true"])
print(f"{'/bin/true':34s} {floor:7.3f} ms {'':12s} {kb:7d} KB")
for n in (1, 10, 100):
    ms, kb = median_of([os.path.join(home, "pa91"), "--script=" + keys], n)
    print(f"{'load, F4, save, quit: %3d copies' % n:34s} {ms:7.3f} ms {ms - floor:9.3f} ms {kb:7d} KB")
PY

# CPU time and page faults, as perf stat gives them (the return is put back between
# runs by a wrapper, whose own cost /bin/true's line shows).
if command -v perf >/dev/null 2>&1; then
  printf '%-34s %12s %12s\n' "(perf stat, $runs runs)" "task-clock" "page-faults"
  for n in 1 10 100; do
    cp "$work/in-$n.PA1" "$home/BENCH.PA1"
    perf stat -x, -r "$runs" -e task-clock,page-faults -- \
      sh -c 'cp "$1" "$2" && exec "$3" --script="$4" >/dev/null' sh \
      "$work/in-$n.PA1" "$home/BENCH.PA1" "$home/pa91" "$work/keys.txt" 2>"$work/perf.csv" >/dev/null
    awk -F, -v n="$n" '$3 ~ /^task-clock/ {t = $1} $3 ~ /^page-faults/ {p = $1}
      END {printf "%-34s %9.3f ms %12d\n", "cp + job: " n " copies", t, p}' "$work/perf.csv"
  done
  perf stat -x, -r "$runs" -e task-clock,page-faults -- \
    sh -c 'cp "$1" "$2" && exec /bin/true' sh "$work/in-1.PA1" "$work/scratch" 2>"$work/perf.csv" >/dev/null
  awk -F, '$3 ~ /^task-clock/ {t = $1} $3 ~ /^page-faults/ {p = $1}
    END {printf "%-34s %9.3f ms %12d\n", "cp + /bin/true", t, p}' "$work/perf.csv"
fi

# What each job wrote.
for n in 1 10 100; do
  cp "$work/in-$n.PA1" "$home/BENCH.PA1"
  "$home/pa91" --script="$work/keys.txt" >/dev/null || exit 1
  echo "saved return, $n copies: $(sha256sum <"$home/BENCH.PA1" | cut -c1-16) $(stat -c %s "$home/BENCH.PA1") bytes"
done
