#!/usr/bin/env bash
# Installs what is missing, builds the application (Release) and starts it on the
# project given, or on the example panel.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISTREL_BUILD_TESTS=OFF -DVISTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target vistrel -j"$(nproc)"
# Without a project the example panel opens (the program itself starts empty).
if [ $# -eq 0 ]; then
  set -- "$PWD/examples/example.bvxl"
fi
exec build/release/bin/vistrel "$@"
