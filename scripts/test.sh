#!/bin/sh
# Builds portlampen with its tests and runs them all, then fuzzes the table file loader and runs
# every test again under sanitizers; no display is needed. The system test boots an emulated PC
# (QEMU) with a parallel port and runs the program against the kernel's port drivers in it.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" test

# Every C++ file as clang-format 14 lays it out (.clang-format); another version lays out some
# lines otherwise, so the check names the one it means.
cd "$here"
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format-14 --dry-run --Werror
sh scripts/check-commits.sh

sh "$here/scripts/configure.sh" "$here" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build"
ctest --test-dir "$here/build" --output-on-failure --timeout 300
# The system test's own lines, one per case, which ctest shows only on a failure.
cat "$here/build/systest/emulated-pc/last/output"
# The README's first command, in a fresh copy with a new home, as a newcomer starts it.
sh "$here/scripts/check-first-start.sh"

# Root may read and write any file, so the table file tests and the window's start and close
# skip the cases of a file or folder without access: run those once more as nobody, from a
# folder nobody can reach. (Cases of two users set up as root and save as nobody themselves.)
if [ "$(id -u)" -eq 0 ]; then
    unprivileged=$(mktemp -d)
    chmod 755 "$unprivileged"
    for test in tst_table_file tst_main_window_start_and_close; do
        cp "$here/build/tests/$test" "$unprivileged/"
        (cd "$unprivileged" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
            --reset-env env QT_QPA_PLATFORM=offscreen "./$test")
    done
    rm -rf "$unprivileged"
fi

# The table file loader under libFuzzer, with AddressSanitizer and UndefinedBehaviorSanitizer,
# for 30 seconds from the seeds in fuzz/corpus. Its output is shown in full only on a finding.
fuzz="$here/build-fuzz"
sh "$here/scripts/configure.sh" "$here/fuzz" "$fuzz" -DCMAKE_CXX_COMPILER=clang++
cmake --build "$fuzz"
mkdir -p "$fuzz/corpus"
if ! "$fuzz/fuzz_table_file" "$fuzz/corpus" "$here/fuzz/corpus" -max_total_time=30 -timeout=10 \
    -artifact_prefix="$fuzz/" -print_final_stats=1 >"$fuzz/fuzz.log" 2>&1; then
    tail -n 60 "$fuzz/fuzz.log"
    exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' "$fuzz/fuzz.log"

# Every unit test once more under AddressSanitizer (with its leak check) and
# UndefinedBehaviorSanitizer, stopping at the first finding. The checks of the package and the
# service, the benchmarks and the system test are left out: the first build makes the package,
# and the system test boots a machine for minutes; both have run above.
asan="$here/build-asan"
# -O1 and line tables only, as AddressSanitizer advises: they halve its compile time, and its
# reports still name every function and line.
sh "$here/scripts/configure.sh" "$here" "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DPORTLAMPEN_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" \
    -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -fsanitize=address,undefined"
cmake --build "$asan"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
# Its suppressions name test functions, which only whole stacks show (see lsan.supp).
whole_stacks='^(tst_portlampen_application|tst_lamp)$'
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
    ctest --test-dir "$asan" --output-on-failure --timeout 300 -R "$whole_stacks"
ctest --test-dir "$asan" --output-on-failure --timeout 300 -L unit -E "$whole_stacks"
