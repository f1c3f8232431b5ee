#!/usr/bin/env bash
# Installs what the tests need and runs them: a short fuzz smoke run of each target, the threaded suites under
# ThreadSanitizer, the browser build and its tests, then the whole suite under AddressSanitizer/UBSan (last, so the
# output ends with ctest's summary). Exits non-zero when any of them fails.
set -euo pipefail

# Test folders whose suites run threads of their own (the ad network and analytics workers): every suite
# defined there runs again under ThreadSanitizer. TSAN_FILTER, when set, replaces the filter made from them.
TSAN_TEST_DIRS=(tests/kits/adnetwork tests/kits/analytics tests/ads)
# Seconds of fuzzing per fuzz target (a smoke run: the long hunts are scripts/fuzz.sh by hand); 0 leaves it out.
FUZZ_SMOKE_SECONDS=${FUZZ_SMOKE_SECONDS:-15}
# The smoke run's targets: the content loaders, which build from a few sources. The driver and navtile targets
# need the whole game built again with clang (over ten minutes on two cores), so they are hunted by hand; what
# they found lives on as tests in tests/fuzz/.
read -r -a FUZZ_SMOKE_TARGETS <<<"${FUZZ_SMOKE_TARGETS:-world settings moregames}"

cd "$(dirname "${BASH_SOURCE[0]}")/.."

# A gtest filter with every suite of the given folders (plain, fixture, parameterized and typed tests).
suites_filter() {
    local suites
    suites=$(find "$@" -name '*.cpp' -print0 2>/dev/null | xargs -0 -r grep -hoE \
        '^\s*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*[A-Za-z0-9_]+' | sed -E 's/.*\(\s*//' | sort -u)
    local f=""
    for s in $suites; do f+="${f:+:}$s.*:*/$s.*:$s/*"; done
    echo "$f"
}
TSAN_FILTER=${TSAN_FILTER:-$(suites_filter "${TSAN_TEST_DIRS[@]}")}

setup=(--with-window --with-package)
[[ "$FUZZ_SMOKE_SECONDS" != 0 ]] && setup+=(--with-fuzz)
bash scripts/setup.sh "${setup[@]}"

failed=()
# Each step's start, with the minutes since the script started (CI has 90 minutes in all).
step() { echo "== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }

if [[ "$FUZZ_SMOKE_SECONDS" != 0 ]]; then
    step "fuzz smoke run, ${FUZZ_SMOKE_SECONDS}s per target: ${FUZZ_SMOKE_TARGETS[*]}"
    FUZZ_SECONDS="$FUZZ_SMOKE_SECONDS" bash scripts/fuzz.sh "${FUZZ_SMOKE_TARGETS[@]}" || failed+=(fuzz)
fi

step "building the threaded suites under ThreadSanitizer"
# Only their folders' tests are compiled: the rest of the suite runs under AddressSanitizer below.
cmake --preset tsan -DCASHVAN_TEST_DIRS="$(IFS=';'; echo "${TSAN_TEST_DIRS[*]}")" >/dev/null
cmake --build --preset tsan -j"$(nproc)" --target cashvan_tests
step "running the threaded suites under ThreadSanitizer"
if [[ -z "$TSAN_FILTER" ]]; then
    echo "test.sh: no test suite found in ${TSAN_TEST_DIRS[*]}" >&2
    failed+=(tsan)
else
    # A data race or lock-order problem makes the run exit non-zero even when every test passed.
    # Its output is kept: the suite's long output below would push a report out of CI's view.
    TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1} build/tsan/cashvan_tests --gtest_filter="$TSAN_FILTER" \
        --gtest_brief=1 2>&1 | tee build/tsan/threaded-suites.log || failed+=(tsan)
fi

step "building everything under AddressSanitizer and UBSan"
bash scripts/build.sh asan

# The browser build and its tests in headless Chromium (Node and the page), after the desktop build so that
# the protocol sessions are compared with the desktop program's answers. On a fresh 2-core machine it
# costs about 14 minutes (the libraries from Debian's sources, then the wasm builds); CASHVAN_WEB_TESTS=0
# leaves it out.
if [[ "${CASHVAN_WEB_TESTS:-1}" != 0 ]]; then
    step "the browser build and its tests"
    bash scripts/web.sh --test || failed+=(web)
fi

step "running the whole suite"
# The window tests that win level 0 with the keys alone and with the mouse alone play it at real speed
# (a few minutes in all); they run here, and are left out of a bare cashvan_tests run unless asked for.
export CASHVAN_PLAY_TESTS=${CASHVAN_PLAY_TESTS:-1}
rc=0
ctest --preset asan -j"$(nproc)" --no-tests=error || rc=$?
if [[ ${#failed[@]} -gt 0 ]]; then
    if [[ " ${failed[*]} " == *" tsan "* && -f build/tsan/threaded-suites.log ]]; then
        echo "test.sh: what ThreadSanitizer reported (whole output in build/tsan/threaded-suites.log):" >&2
        grep -E '^(SUMMARY|\[  FAILED)|ThreadSanitizer: (FATAL|unexpected)' build/tsan/threaded-suites.log | sort | uniq -c >&2 || true
    fi
    echo "test.sh: failed before the suite: ${failed[*]} (see above)" >&2
    exit 1
fi
exit "$rc"
