#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through CTest; builds only the thread tests (label "threads")
# with ThreadSanitizer and runs them. VISTREL_SKIP_TSAN=1 skips that part. The thread
# tests run and report also when an earlier test failed; the command fails at the end.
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

tsan=0
[ "${VISTREL_SKIP_TSAN:-0}" != "1" ] && tsan=1
if [ "$tsan" = 1 ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g0" -DVISTREL_TSAN=ON \
    -DVISTREL_BUILD_BENCH=OFF -DVISTREL_SHARED_LIBS=ON >/dev/null
  # The AddressSanitizer tests leave the cores partly idle (programs waiting on a display,
  # a socket or a timer): the ThreadSanitizer tree is built in that idle time, at the
  # lowest priority so that the tests keep the cores they want.
  setsid nice -n 19 cmake --build build/tsan --target vistrel_thread_tests -j"$jobs" >build/tsan-build.log 2>&1 &
  tsan_build=$!
  trap 'kill -- -"$tsan_build" 2>/dev/null || true' EXIT
fi

failed=()
(cd build/asan && ctest --output-on-failure -j"$(nproc)" "$@") || failed+=("the tests (build/asan)")

if [ "$tsan" = 1 ]; then
  if wait "$tsan_build"; then
    trap - EXIT
    (cd build/tsan && ctest --output-on-failure -j"$(nproc)" -L threads) ||
      failed+=("the ThreadSanitizer tests (build/tsan)")
  else
    trap - EXIT
    tail -n 60 build/tsan-build.log
    failed+=("the ThreadSanitizer build (build/tsan-build.log)")
  fi
fi

if [ "${#failed[@]}" -gt 0 ]; then
  printf 'Failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
