#!/usr/bin/env bash
# Installs what is missing, builds everything (viewer, CLI, tests, benchmark) and runs
# the whole test suite through CTest; installs the build into a temporary prefix and
# checks the installed programs as a user meets them (tests/install/check_installed.py);
# then builds and runs the suite once more with AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero when any test fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/tools/install-deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

prefix="$(mktemp -d -t veltra-install.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$root/build" --prefix "$prefix" >/dev/null
/usr/bin/python3 "$root/tests/install/check_installed.py" "$prefix"

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVELTRA_SANITIZE=ON -DVELTRA_BENCH=OFF
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
