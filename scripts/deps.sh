#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as root;
# otherwise prints the exact apt-get line to run. With --bench, also what the
# benchmarks need.
set -u
pkgs=(g++ cmake make pkg-config python3 libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux strace)
# `deps.sh --bench` (make bench) also wants perf, for bench/startup_perf.sh.
[ "${1:-}" = "--bench" ] && pkgs+=(linux-perf)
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
