#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the whole program in Debug (assertions on) under AddressSanitizer +
#      UndefinedBehaviorSanitizer with LeakSanitizer on; every test runs there,
#   2. the threaded core tests under ThreadSanitizer,
#   2b. the core and the board view built by Clang with its thread-safety analysis, so that
#      state read or changed without the lock that guards it does not compile,
#   0. the sources against .clang-format; every build below fails on a compiler warning,
#   3. the full build (game, tools, benchmarks, hardened as Debian hardens its packages), the
#      Debian package made from it, unpacked and checked (scripts/check-package.sh), the same
#      package built a second time from a copy of the source in another folder under another
#      umask and locale and compared byte for byte (scripts/check-reproducible.sh), and all
#      tests; the ctest summary ends the output.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --with-test-tools
jobs="${JOBS:-$(nproc)}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "== code format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run --Werror
fi

echo "== whole program with AddressSanitizer + UndefinedBehaviorSanitizer"
# -O1 keeps the sanitized tests quick; Debug keeps the assertions.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DORVANTA_CORE_ONLY=OFF -DORVANTA_SANITIZE=address,undefined -DORVANTA_WERROR=ON >/dev/null
cmake --build build-asan --parallel "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== threaded core tests with ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_CORE_ONLY=ON \
    -DORVANTA_SANITIZE=thread -DORVANTA_WERROR=ON >/dev/null
cmake --build build-tsan --parallel "$jobs"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" --label-regex threads

echo "== lock annotations checked by Clang (core and board view)"
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DORVANTA_CORE_ONLY=OFF -DORVANTA_BENCH=OFF -DORVANTA_THREAD_SAFETY=ON -DORVANTA_WERROR=ON >/dev/null
cmake --build build-clang --parallel "$jobs" --target orvanta_view orvanta_cli

echo "== full build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_WERROR=ON >/dev/null
cmake --build build --parallel "$jobs"

echo "== Debian package"
scripts/check-package.sh build

echo "== the same package from a second build in another folder"
JOBS="$jobs" scripts/check-reproducible.sh build

echo "== every test of the full build"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"
