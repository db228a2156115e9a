#!/bin/bash
# pa91-print against the tools a user has instead, in one run on the same text: whole
# runs (start to exit) of Draft printouts of 2 and 101 pages to PDF beside cups-filters'
# texttopdf, the peak memory of 1,010 pages, and PNG pages at 150 dpi beside poppler's
# `pdftoppm -r 150 -png` of the same PDF. A peer that is not installed is skipped.
#   bash bench/render_peers.sh [PA91_PRINT] [RUNS]
# PA91_PRINT defaults to build/c/PA91/pa91-print, RUNS (of the short jobs) to 50.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/c/PA91/pa91-print}
runs=${2:-50}
[ -x "$tool" ] || { echo "no pa91-print at $tool (make build first)" >&2; exit 1; }
texttopdf=$(command -v texttopdf || echo /usr/lib/cups/filter/texttopdf)
[ -x "$texttopdf" ] || texttopdf=
pdftoppm=$(command -v pdftoppm || true)

work=$(mktemp -d /tmp/pa91-render-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A Draft printout of N pages as line-mode composition sends it: 50 lines of 80
# columns a page, lines ended by CR LF, a form feed after each page. texttopdf is
# given the same text.
draft() {
  awk -v pages="$1" 'BEGIN {
    for (p = 1; p <= pages; p++) {
      printf "PENNSYLVANIA INCOME TAX RETURN 1991                           PA-40 page %d\r\n\r\n", p
      for (l = 1; l <= 48; l++)
        printf "%2d. Compensation and other items ......................  %10d.00\r\n", l, 10000 + l * 137
      printf "\f"
    }
  }'
}
for n in 2 101 1010; do draft $n >"$work/draft$n.prn"; done

now() { date +%s%N; }
# The mean milliseconds of RUNS runs of the command.
mean_ms() {
  local count=$1
  shift
  local start end
  start=$(now)
  for ((i = 0; i < count; i++)); do "$@" >/dev/null 2>&1; done
  end=$(now)
  awk -v t=$((end - start)) -v n="$count" 'BEGIN { printf "%.2f", t / n / 1e6 }'
}
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
pages_of() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

pa91() { "$tool" --printer=epson9 "$1" "$2"; }
peer() { "$texttopdf" 1 user title 1 "" "$1" >"$2"; }

printf '%-44s %12s %12s\n' "job" "pa91-print" "peer"
for n in 2 101; do
  runs_n=$runs
  [ "$n" -gt 2 ] && runs_n=$(((runs + 4) / 5))
  ours=$(mean_ms "$runs_n" pa91 "$work/draft$n.prn" "$work/ours$n.pdf")
  theirs=-
  [ -n "$texttopdf" ] && theirs=$(mean_ms "$runs_n" peer "$work/draft$n.prn" "$work/peer$n.pdf")
  printf '%-44s %9s ms %9s ms\n' "$n-page Draft to PDF, whole run (texttopdf)" "$ours" "$theirs"
done
pa91 "$work/draft101.prn" "$work/ours101.pdf"
printf '%-44s %9s B  %9s B\n' "  PDF size a page, 101 pages" \
  $(($(stat -c %s "$work/ours101.pdf") / 101)) \
  "$([ -f "$work/peer101.pdf" ] && echo $(($(stat -c %s "$work/peer101.pdf") / $(pages_of "$work/peer101.pdf"))) || echo -)"
if [ -x /usr/bin/time ]; then
  ours=$(peak_kb "$tool" --printer=epson9 "$work/draft1010.prn" "$work/ours1010.pdf")
  theirs=-
  [ -n "$texttopdf" ] && theirs=$(peak_kb "$texttopdf" 1 user title 1 "" "$work/draft1010.prn")
  printf '%-44s %9s KB %9s KB\n' "1,010 pages to PDF, peak memory" "$ours" "$theirs"
fi
mkdir -p "$work/png" "$work/ppm"
start=$(now)
"$tool" --printer=epson9 --png=150 "$work/draft101.prn" "$work/png/page.png" >/dev/null 2>&1
end=$(now)
ours=$(awk -v t=$((end - start)) 'BEGIN { printf "%.2f", t / 101 / 1e6 }')
theirs=-
if [ -n "$pdftoppm" ]; then
  start=$(now)
  "$pdftoppm" -r 150 -png "$work/ours101.pdf" "$work/ppm/page"
  end=$(now)
  theirs=$(awk -v t=$((end - start)) 'BEGIN { printf "%.2f", t / 101 / 1e6 }')
fi
printf '%-44s %9s ms %9s ms\n' "PNG at 150 dpi a page, 101 pages (pdftoppm)" "$ours" "$theirs"
printf '%-44s %9s B  %9s B\n' "  PNG size a page" \
  $(($(cat "$work"/png/*.png | wc -c) / 101)) \
  "$([ -n "$pdftoppm" ] && echo $(($(cat "$work"/ppm/*.png | wc -c) / 101)) || echo -)"
