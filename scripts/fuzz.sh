#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/, apart from the ordinary builds), runs
# each over every seed in fuzz/corpus/ once, then fuzzes each for a fixed time. Exits non-zero
# when any input crashes a target, breaks one of its checks, times out or leaks; the input is kept
# in build-fuzz/fuzz-artifacts/ to replay with `build-fuzz/fuzz/TARGET FILE`. New inputs that
# reach new code are kept in build-fuzz/fuzz-corpus/TARGET/ and fed back in on the next run.
#
# Targets run side by side, one per core (--jobs sets how many at once).
#
#   scripts/fuzz.sh                        every target, 40 s each (as the test command runs it)
#   scripts/fuzz.sh --seconds 1800         longer runs, for a developer
#   scripts/fuzz.sh --seconds 600 reply_walk_fuzzer    one target (names as in fuzz/)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-fuzz

seconds=40
jobs=$(nproc)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
        echo "$0: --seconds needs a number" >&2
        exit 2
      fi
      seconds=$2
      shift 2
      ;;
    --jobs)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
        echo "$0: --jobs needs a number" >&2
        exit 2
      fi
      jobs=$2
      shift 2
      ;;
    -h | --help)
      sed -n '2,14s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    -*)
      echo "$0: unknown option '$1' (see $0 --help)" >&2
      exit 2
      ;;
    *)
      targets+=("$1")
      shift
      ;;
  esac
done

# Each target and the seed folder it starts from.
declare -A seeds=(
  [reply_walk_fuzzer]=netlink
  [forward_rows_fuzzer]=netlink
  [multipath_rebuild_fuzzer]=netlink
  [listing_text_fuzzer]=listing
  [elf_version_record_fuzzer]=elf
  [route_helper_request_fuzzer]=route-helper
  [watcher_notes_fuzzer]=watcher
)
if [ ${#targets[@]} -eq 0 ]; then
  targets=(reply_walk_fuzzer forward_rows_fuzzer multipath_rebuild_fuzzer listing_text_fuzzer
           elf_version_record_fuzzer route_helper_request_fuzzer watcher_notes_fuzzer)
fi
for target in "${targets[@]}"; do
  [ -n "${seeds[$target]:-}" ] || { echo "$0: no fuzz target '$target'" >&2; exit 2; }
done

# clang, its libFuzzer runtime and the rest of the build's packages, installed where missing (with
# sudo, as scripts/run.sh does).
if ! "$repo/scripts/install-deps.sh" --fuzz; then
  echo "$0: the fuzz targets need clang and libFuzzer (Debian's clang and libclang-rt-dev)," \
       "and installing them failed: sudo apt-get install clang libclang-rt-dev" >&2
  exit 1
fi

echo "== Build the fuzz targets (clang, libFuzzer, AddressSanitizer, UBSan) in $build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKORVEL_FUZZ=ON \
  -DKORVEL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_BUILD_GUI=OFF \
  -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
failed=()

# fuzz_one TARGET: the seeds, then the timed run; its verdict in $artifacts/TARGET.status.
fuzz_one() {
  local target=$1 binary=$build/fuzz/$1 seed_dir=$repo/fuzz/corpus/${seeds[$1]}
  local found=$build/fuzz-corpus/$1 log=$artifacts/$1.log
  mkdir -p "$found"
  if "$binary" -artifact_prefix="$artifacts/$target-" "$seed_dir"/* >"$log" 2>&1 &&
     "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/$target-" "$found" "$seed_dir" >>"$log" 2>&1; then
    echo passed >"$artifacts/$target.status"
  else
    echo failed >"$artifacts/$target.status"
  fi
}

# Each fuzzer runs on one core: as many targets run at once as there are cores, each for its full
# time.
echo "== every seed, then ${seconds} s of fuzzing for each target, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  rm -f "$artifacts/$target.status"
  fuzz_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

for target in "${targets[@]}"; do
  log=$artifacts/$target.log
  if [ "$(cat "$artifacts/$target.status" 2>/dev/null)" != passed ]; then
    echo "== $target FAILED"
    tail -n 40 "$log"
    failed+=("$target")
    continue
  fi
  echo "== $target: $(grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" |
    tr '\n' ' ')"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing FAILED in: ${failed[*]} (inputs and logs in $artifacts)" >&2
  exit 1
fi
echo "Fuzzing passed: ${targets[*]}"
