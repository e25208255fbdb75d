#!/usr/bin/env bash
# Builds the libFuzzer targets in tests/fuzz with clang++, AddressSanitizer and
# UndefinedBehaviorSanitizer. Usage: tools/build-fuzzers.sh [output directory]
# Then run e.g.: build-fuzz/val_fuzz -max_total_time=300 build-fuzz/corpus/val
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$out/obj"

common=(-std=c++20 -g -O1 -Wall -Wextra -fno-omit-frame-pointer -I"$root")
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

# The number text sources and the INPUT line checks with just enough of the runtime
# under them: string memory, error raising, and stand-ins for the core and platform
# pieces they reach.
runtime=(
  strings/number_digits.cpp strings/number_text.cpp strings/val.cpp
  strings/number_scan.cpp strings/number_convert.cpp
  strings/print_using.cpp strings/using_fields.cpp strings/using_number.cpp
  strings/string_memory.cpp strings/string_create.cpp strings/string_assign.cpp
  strings/string_compact.cpp strings/conventional_memory.cpp strings/scratch_arena.cpp
  input/input_line.cpp input/input_fields.cpp
  files/wildcard.cpp files/image_header.cpp
  errors/errors.cpp tests/fuzz/fuzz_support.cpp
)

objects=()
for src in "${runtime[@]}"; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$root/$src" -o "$obj"
  objects+=("$obj")
done

# The translator's front end and generator for translator_fuzz.
translator_objects=()
for src in "$root"/translator/*.cpp; do
  [ "$(basename "$src")" = main.cpp ] && continue
  obj="$out/obj/translator_$(basename "$src" .cpp).o"
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  translator_objects+=("$obj")
done

# The graphics primitives over stand-in pages for draw_fuzz and put_fuzz.
graphics_objects=()
for src in "$root"/graphics/*.cpp "$root"/tests/fuzz/graphics_fuzz_support.cpp; do
  [ "$(basename "$src")" = copy_scaled.cpp ] && continue  # draws text pages: needs the fonts
  obj="$out/obj/graphics_$(basename "$src" .cpp).o"
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  graphics_objects+=("$obj")
done

# The file statements (not the file-system commands, which print) and the system calls
# under them for file_input_fuzz.
file_objects=()
for src in "$root"/files/file_*.cpp files/serial_name.cpp platform/file_io.cpp platform/file_names.cpp tests/fuzz/net_standin.cpp; do
  src=${src#"$root"/}
  obj="$out/obj/$(echo "$src" | tr / _).o"
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$root/$src" -o "$obj"
  file_objects+=("$obj")
done

# The memory blocks without the screen (no image blocks) for memblocks_fuzz.
memblock_objects=()
for src in memblocks/locks.cpp memblocks/blocks.cpp memblocks/fill_copy.cpp; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$root/$src" -o "$obj"
  memblock_objects+=("$obj")
done

# The x86 interpreter for x86_fuzz, with the fuzzer's check of every effective address.
x86_objects=()
for src in x86/x86_decode.cpp x86/x86_run.cpp; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  "$cxx" "${common[@]}" "${sanitize[@]}" -DX86_FUZZ_ADDRESS_CHECK -fsanitize=fuzzer-no-link -c "$root/$src" -o "$obj"
  x86_objects+=("$obj")
done

# The scan of the external-address reply for dotted_address_fuzz.
dotted_objects=("$out/obj/net_dotted_address.o")
"$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$root/net/dotted_address.cpp" -o "${dotted_objects[0]}"

# The whole runtime for chain_file_fuzz, whose reader restores real screens.
runtime_objects=()
if [ -e "$root/tests/fuzz/chain_file_fuzz.cpp" ]; then
  for dir in core strings screen input display errors graphics files os net print memblocks mouse x86 platform; do
    for src in "$root/$dir"/*.cpp; do
      [ -e "$src" ] || continue
      obj="$out/obj/rt_${dir}_$(basename "$src" .cpp).o"
      "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
      runtime_objects+=("$obj")
    done
  done
fi

for target in "$root"/tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$target" .cpp)
  libs=()
  case $name in
    translator_fuzz) linked=("${translator_objects[@]}") ;;
    chain_file_fuzz) linked=("${runtime_objects[@]}"); libs=(-lglut -lGL -lX11 -lXtst -lXi -lcups -lpthread) ;;
    draw_fuzz | put_fuzz) linked=("${objects[@]}" "${graphics_objects[@]}") ;;
    file_input_fuzz) linked=("${objects[@]}" "${file_objects[@]}") ;;
    memblocks_fuzz) linked=("${objects[@]}" "${memblock_objects[@]}") ;;
    x86_fuzz) linked=("${objects[@]}" "${x86_objects[@]}") ;;
    dotted_address_fuzz) linked=("${objects[@]}" "${dotted_objects[@]}") ;;
    *) linked=("${objects[@]}") ;;
  esac
  "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer "$target" "${linked[@]}" "${libs[@]}" \
    -o "$out/$name"
  mkdir -p "$out/corpus/$name"
  echo "built $out/$name"
done
