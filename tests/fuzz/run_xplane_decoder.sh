#!/usr/bin/env bash
# Builds the X-Plane reply decoder's fuzz target with clang and libFuzzer, then fuzzes it for a
# bounded time. Exits non-zero on a crash or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-fuzz
seconds=${FUZZ_SECONDS:-20}
mkdir -p "$out/xplane_decoder_corpus"

clang++ -std=c++20 -g -O1 -Wall -Wextra -Werror \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I src \
  tests/fuzz/xplane_decoder_fuzz.cpp src/sim/xplane/rref_codec.cpp src/sim/aircraft_state.cpp \
  -o "$out/xplane_decoder_fuzz"

"$out/xplane_decoder_fuzz" -max_total_time="$seconds" -dict=tests/fuzz/rref.dict \
  -max_len=4096 -print_final_stats=1 "$out/xplane_decoder_corpus"
