#!/usr/bin/env bash
# Sets the machine up, builds the program with what it needs (not the tests, benchmarks and fuzz
# targets), and starts it from its program folder build/app/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh zarvoshop
program=build/app/zarvoshop
if [ -x "$program" ]; then
  exec "$program"
fi
echo "The build finished, but $program is missing: the build did not make the program." >&2
exit 1
