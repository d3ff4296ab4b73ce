#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through CTest; then builds only the thread tests (label
# "threads") with ThreadSanitizer and runs them. VISTREL_SKIP_TSAN=1 skips that part.
# The libraries are built shared (each test program links in a moment) and without
# UBSan's vptr check, to keep a clean two-core run short (README).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# one job more than cores: links and moc runs wait on the disk
jobs=$(( $(nproc) + 1 ))
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DVISTREL_SANITIZE=ON \
  -DVISTREL_SANITIZE_VPTR=OFF -DVISTREL_SHARED_LIBS=ON >/dev/null
cmake --build build/asan -j"$jobs"
(cd build/asan && ctest --output-on-failure -j"$(nproc)" "$@")

if [ "${VISTREL_SKIP_TSAN:-0}" != "1" ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g0" -DVISTREL_TSAN=ON \
    -DVISTREL_BUILD_BENCH=OFF -DVISTREL_SHARED_LIBS=ON >/dev/null
  cmake --build build/tsan --target vistrel_thread_tests -j"$jobs"
  (cd build/tsan && ctest --output-on-failure -j"$(nproc)" -L threads)
fi
