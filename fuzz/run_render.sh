#!/usr/bin/env bash
# Builds the renderer's fuzz targets with clang (ASan, UBSan, libFuzzer) and runs each
# for SECONDS (600 unless given) with libFuzzer's memory and time limits, so that a
# memory or time bomb is a finding. New inputs go to build-fuzz/corpus/<target>; the
# seed corpora in fuzz/corpus/ are read, never written.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
build="$root/build-fuzz"
CXX=clang++ cmake -S "$root" -B "$build" -DPA91_LIBFUZZER=ON -DPA91_SANITIZE=ON >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target render_fuzz render_png_fuzz
# ASan keeps freed memory in quarantine (256 MB unless told), which the RSS limit would
# count; fontconfig's caches live as long as the process (tests/sanitizer/lsan.supp).
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:allocator_release_to_os_interval_ms=1000}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizer/lsan.supp}"
for target in render render_png; do
  mkdir -p "$build/corpus/$target"
  "$build/fuzz/${target}_fuzz" -rss_limit_mb=256 -malloc_limit_mb=64 -timeout=5 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/${target}-" \
    "$build/corpus/$target" "$root/fuzz/corpus/$target"
done
