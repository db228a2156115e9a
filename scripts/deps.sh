#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as root;
# otherwise prints the exact apt-get line to run. With --bench, also what the
# benchmarks need; with --fuzz, clang and its libFuzzer and sanitizer runtimes; with
# --deb, the Debian packaging tools.
set -u
pkgs=(g++ cmake make pkg-config python3 libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux strace
  libcairo2-dev fonts-liberation2 poppler-utils python3-jsonschema)
# `deps.sh --bench` (make bench) also wants perf, for bench/startup_perf.sh.
# `deps.sh --fuzz` (make fuzz-build) also wants clang with its runtimes.
for a in "$@"; do
  case $a in
    --bench) pkgs+=(linux-perf) ;;
    --fuzz) pkgs+=(clang libclang-rt-dev) ;;
    --deb) pkgs+=(debhelper dpkg-dev lintian) ;;
    *) echo "usage: deps.sh [--bench] [--fuzz] [--deb]" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
