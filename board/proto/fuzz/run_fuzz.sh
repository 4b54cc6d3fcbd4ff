#!/usr/bin/env bash
# Builds the board protocol fuzz target with clang + libFuzzer in build/fuzz and runs it.
# Usage: board/proto/fuzz/run_fuzz.sh SECONDS [TARGET...]  (default: every fuzz target, each for SECONDS)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
SECONDS_TO_RUN="${1:?usage: run_fuzz.sh SECONDS}"
BUILD="${VELINORA_FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
shift
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(board_proto_server_frame_fuzz board_model_apply_frames_fuzz
  room_signal_response_decode_fuzz room_signal_request_decode_fuzz)
SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velinora-ccache}"

if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DVELINORA_FUZZ=ON -DVELINORA_TESTS=OFF -DVELINORA_BENCH=OFF
fi
cmake --build "$BUILD" --target "${TARGETS[@]}" -j"${VELINORA_FUZZ_JOBS:-2}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
for TARGET in "${TARGETS[@]}"; do
  CORPUS="$BUILD/corpus/$TARGET"
  ARTIFACTS="$BUILD/artifacts/$TARGET/"
  mkdir -p "$CORPUS" "$ARTIFACTS"
  BIN=$(find "$BUILD" -type f -name "$TARGET" -perm -u+x | head -1)
  echo "[fuzz] $TARGET for $SECONDS_TO_RUN s"
  "$BIN" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$ARTIFACTS" -print_final_stats=1 "$CORPUS"
done
