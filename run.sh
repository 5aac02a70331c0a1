#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it (the same build folder and type as
# ./test.sh, so neither rebuilds the other's work).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target orvanta
exec build/bin/orvanta "$@"
