# shellcheck shell=bash
# Shared by the fuzz scripts: builds the libFuzzer targets with clang into build-fuzz/.
# Sourced, not run.
# shellcheck source=scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
# shellcheck disable=SC2034  # read by the scripts that source this
ptrevok_fuzzers=(number_value_fuzz number_text_fuzz config_text_fuzz terminal_keys_fuzz
  utf8_decoder_fuzz)
ptrevok_fuzz_dir=$ptrevok_root/build-fuzz

ptrevok_build_fuzzers() {
  if [ ! -f "$ptrevok_fuzz_dir/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$ptrevok_root" -B "$ptrevok_fuzz_dir" -DCMAKE_BUILD_TYPE=Debug \
      -DPTREVOK_FUZZ=ON >/dev/null || return 1
  fi
  ptrevok_cmake_build "$ptrevok_fuzz_dir" --target ptrevok_fuzzers
}
