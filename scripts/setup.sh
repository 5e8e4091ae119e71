#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for Tomekeep, builds it, and then either starts the
# program on its default catalogue ("run"), runs the whole test suite headless ("test"), or
# runs it on a Debug build under AddressSanitizer and UndefinedBehaviorSanitizer ("sanitize",
# in build-sanitize/ unless TOMEKEEP_BUILD_DIR says otherwise).
set -euo pipefail

mode="${1:-run}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ "$mode" == sanitize ]]; then
    build="${TOMEKEEP_BUILD_DIR:-$here/build-sanitize}"
    configuration=(-DCMAKE_BUILD_TYPE=Debug -DTOMEKEEP_SANITIZE=ON)
else
    build="${TOMEKEEP_BUILD_DIR:-$here/build}"
    configuration=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
          libsqlite3-dev fonts-liberation2 poppler-utils clang-format clang mdbtools-dev mdbtools)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y --no-install-recommends "${missing[@]}"
    else
        echo "Tomekeep needs these packages first; run:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
fi

cmake -S "$here" -B "$build" -G Ninja "${configuration[@]}"
cmake --build "$build"

case "$mode" in
run)
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
        echo "Built. No display found: start $build/bin/tomekeep from a desktop session." >&2
        exit 0
    fi
    exec "$build/bin/tomekeep"
    ;;
test | sanitize)
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test|sanitize" >&2
    exit 2
    ;;
esac
