#!/usr/bin/env bash
# Builds the template engine's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time. Not part of the test run.
#   bash scripts/fuzz.sh [seconds [libFuzzer options...]]      (default 60 seconds)
# Seeds are the templates of the golden test cases; findings go to <build>/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${1:-60}"
shift || true
build="${ZV_FUZZ_BUILD_DIR:-build-fuzz}"

source scripts/ensure-packages.sh
ensure_packages cmake ninja-build clang libclang-rt-14-dev libgtest-dev

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DZV_AREAS=template_engine \
  -DZV_FUZZ=ON -DZV_SANITIZE=ON -DZV_BENCHMARKS=OFF
cmake --build "$build" --target zv_template_engine_fuzz

corpus="$build/fuzz-corpus/template_engine"
artifacts="$build/fuzz-artifacts/"
mkdir -p "$corpus" "$artifacts"
# One seed per golden case: four bytes that choose the host's answers, then the template.
awk -v dir="$corpus" '
  FNR == 1 { base = FILENAME; sub(/.*\//, "", base); sub(/\.cases$/, "", base) }
  /^### / { if (out) close(out); out = dir "/" base "_" $2; tpl = 0; printf "0321" > out; next }
  /^@@ / { tpl = ($0 == "@@ template"); next }
  tpl { print > out }
' tests/template_engine/golden/*.cases

"$build/fuzz/template_engine/zv_template_engine_fuzz" -max_total_time="$seconds" \
  -max_len=4096 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts" \
  -dict=fuzz/template_engine/tags.dict "$@" "$corpus"
