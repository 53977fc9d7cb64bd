#!/usr/bin/env bash
# Installs what is missing, builds the tests (address/UB sanitizers) and the race tests
# (thread sanitizer), and runs all of them through ctest.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$repo_root/scripts/install-deps.sh"
bash "$repo_root/scripts/check-format.sh"

build="$repo_root/build/test"
tsan="$repo_root/build/tsan"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$repo_root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$repo_root/tests/tsan.supp"

# vornalis_check builds every test executable and what they load (the VST3 bundle), nothing else.
configure_and_build "$build" RelWithDebInfo -DVORNALIS_TESTS=ON -DVORNALIS_SANITIZE=address -- vornalis_check
configure_and_build "$tsan" RelWithDebInfo -DVORNALIS_TESTS=ON -DVORNALIS_SANITIZE=thread \
    -DVORNALIS_RACE_TESTS_ONLY=ON -- vornalis_check

# Components that open windows need an X server; start a private one with a window manager
# (without one, X clients can die on missing window-manager atoms).
source "$repo_root/scripts/xvfb.sh"
ensure_display

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 || status=$?
ctest --test-dir "$tsan" --output-on-failure -j "$jobs" --timeout 900 || status=$?
exit $status
