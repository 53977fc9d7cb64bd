#!/usr/bin/env bash
# Re-renders the reference pictures (tests/views/references, tests/editor/references) after an
# intended change of a look: builds the two test executables in the test command's build folder and
# runs their picture tests with VORNALIS_UPDATE_REFERENCES=1, which writes every render that differs
# from its reference. Look at the changed pictures before committing them.
set -euo pipefail
source "$(dirname "$0")/common.sh"

build="$repo_root/build/test"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$repo_root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

configure_and_build "$build" RelWithDebInfo -DVORNALIS_TESTS=ON -DVORNALIS_SANITIZE=address -- \
    vornalis_views_tests vornalis_editor_tests

source "$repo_root/scripts/xvfb.sh"
ensure_display

export VORNALIS_UPDATE_REFERENCES=1
"$build/tests/vornalis_views_tests" --gtest_filter='Gallery/*Pictures.*'
"$build/tests/vornalis_editor_tests" --gtest_filter='Gallery/*Pictures.*'

git -C "$repo_root" status --short -- tests/views/references tests/editor/references
