#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test with CTest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
ctest --test-dir "${ZV_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --no-tests=error
