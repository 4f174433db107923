#!/usr/bin/env bash
# Installs what is missing, builds everything (viewer, CLI, tests, benchmark) and runs
# the whole test suite through CTest; installs the build into a temporary prefix and
# checks the installed programs as a user meets them (tests/install/check_installed.py,
# the documented examples, the help examples and the German-locale outputs of the
# installed veltra-cli);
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
# The installed veltra-cli as a user runs it, with a home of its own: every documented
# example, every command's help example, and every file kind under a German locale.
home="$(mktemp -d -t veltra-home.XXXXXX)"
trap 'rm -rf "$prefix" "$home"' EXIT
(
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  cli="$prefix/bin/veltra-cli"
  share="$prefix/share/veltra"
  LC_ALL=C.UTF-8 /usr/bin/python3 "$root/tests/docs/check_examples.py" --cli "$cli" \
    --sample "$share/sample" --examples "$share/examples" \
    "$root/README.md" "$root/docs" "$root/packaging/veltra-cli.1"
  LC_ALL=C.UTF-8 /usr/bin/python3 "$root/tests/cli/command_help.py" "$cli"
  /usr/bin/python3 "$root/tests/io/locale_outputs.py" "$cli" "$share/sample" "$root/tests/data"
)

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVELTRA_SANITIZE=ON -DVELTRA_BENCH=OFF
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
