#!/usr/bin/env bash
# Sets the machine up, builds, and starts the program from its program folder build/app/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
program=build/app/zarvoshop
if [ -x "$program" ]; then
  exec "$program"
fi
echo "Built. The program itself is not part of the build yet; it will start as $program."
