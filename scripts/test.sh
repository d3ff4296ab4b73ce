#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through CTest; then builds only the thread tests (label
# "threads") with ThreadSanitizer and runs them. VISTREL_SKIP_TSAN=1 skips that part.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DVISTREL_SANITIZE=ON >/dev/null
cmake --build build/asan -j"$(nproc)"
(cd build/asan && ctest --output-on-failure -j"$(nproc)" "$@")

if [ "${VISTREL_SKIP_TSAN:-0}" != "1" ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DVISTREL_TSAN=ON \
    -DVISTREL_BUILD_BENCH=OFF >/dev/null
  cmake --build build/tsan --target vistrel_thread_tests -j"$(nproc)"
  (cd build/tsan && ctest --output-on-failure -j"$(nproc)" -L threads)
fi
