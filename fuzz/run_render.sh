#!/usr/bin/env bash
# Builds the renderer's fuzz targets with clang (ASan, UBSan, libFuzzer) and runs each
# for SECONDS (600 unless given) with libFuzzer's memory and time limits, so that a
# memory or time bomb is a finding. New inputs go to build-fuzz/corpus/<target>; the
# seed corpora in fuzz/corpus/ are read, never written.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
build="$root/build-fuzz"
# The build of `make fuzz-build` (libFuzzer, ASan and UBSan).
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPA91_LIBFUZZER=ON >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target render_fuzz render_png_fuzz
# What grows across inputs is ASan's, not the renderer's: memory freed into its
# quarantine (256 MB unless told) cannot be handed out again, so the allocator takes
# fresh pages for later inputs, and libFuzzer's limit counts the peak. With 16 MB
# render_fuzz passed 256 MB after some 19,000 inputs (seven minutes); with 1 MB it
# peaked at 121 MB in ten. Without the sanitizers those inputs, run again and again,
# stay near 21 MB: the renderer's caches (its four font faces, cairo's fonts and
# glyphs) do not grow. Those faces live as long as the process, so cairo's static data
# cannot be reset between inputs, and fontconfig is never loaded (the font files are
# opened directly).
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=1:allocator_release_to_os_interval_ms=100}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizer/lsan.supp}"
for target in render render_png; do
  mkdir -p "$build/corpus/$target"
  "$build/fuzz/${target}_fuzz" -rss_limit_mb=256 -malloc_limit_mb=64 -timeout=5 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/${target}-" \
    "$build/corpus/$target" "$root/fuzz/corpus/$target"
done
