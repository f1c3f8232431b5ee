#!/usr/bin/env bash
# The browser build: installs what it needs from Debian, builds its libraries once into a cache outside the
# tree, builds the game for WebAssembly into build/web/ and serves that folder.
# Usage: bash scripts/web.sh [--build-only | --test] [--port N] [--host ADDRESS]
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/web/common.sh
source scripts/web/common.sh
web_env

usage() {
    cat <<'EOT'
usage: bash scripts/web.sh [--build-only | --test] [--port N] [--host ADDRESS]
  (no option)   builds build/web/ and serves it at http://127.0.0.1:8080/ until Ctrl+C
  --build-only  builds build/web/ and exits
  --test        builds, then runs the browser build's tests (Node and headless Chromium)
  --port N      serve on port N instead of 8080
  --host ADDR   serve on ADDR instead of 127.0.0.1 (0.0.0.0 reaches the machine's network)
Environment: CASHVAN_WEB_DEPS (the library cache), WEB_JOBS (parallel jobs, at most 8).
EOT
}

mode=serve
port=8080
host=127.0.0.1
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build-only) mode=build ;;
    --test) mode=test ;;
    --port)
        [[ $# -ge 2 && "$2" =~ ^[0-9]+$ && "$2" -le 65535 ]] || {
            echo "web: --port needs a port number" >&2
            exit 2
        }
        port="$2"
        shift
        ;;
    --host)
        [[ $# -ge 2 ]] || {
            echo "web: --host needs an address" >&2
            exit 2
        }
        host="$2"
        shift
        ;;
    -h | --help)
        usage
        exit 0
        ;;
    *)
        echo "web: unknown option '$1'" >&2
        usage >&2
        exit 2
        ;;
    esac
    shift
done

jobs=${WEB_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
export WEB_JOBS=$jobs
step() { echo "== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }

step "packages"
web_setup=(--with-web)
command -v npm >/dev/null 2>&1 || web_setup+=(--with-web-npm)
bash scripts/setup.sh "${web_setup[@]}"
step "libraries"
bash scripts/web/deps.sh
step "building the web preset"
# A folder made by another generator is made anew (CMake cannot switch one).
if [[ -f build/web-cmake/CMakeCache.txt ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' build/web-cmake/CMakeCache.txt; then
    rm -rf build/web-cmake
fi
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"

# The static folders, the pages and what they load, nothing of CMake's: the player's build/web/, and the
# test build with the automation entry point in build/web-drive/ (never served to players).
step "staging build/web and build/web-drive"
out=build/web
rm -rf "$out"
mkdir -p "$out"
cp build/web-cmake/player/cashvan.{js,wasm,data} "$out/"
cp web/player/{index.html,page.js,sw.js,manifest.webmanifest,icon.svg,icon-192.png,icon-512.png} "$out/"
drive=build/web-drive
rm -rf "$drive"
mkdir -p "$drive/probe"
cp build/web-cmake/drive/cashvan_drive.{js,wasm,data} "$drive/"
cp web/index.html "$drive/"
cp build/web-cmake/probe/webgl_probe.{js,wasm} web/probe/index.html "$drive/probe/"
echo "web: build/web/ is ready ($(du -sh "$out" | cut -f1)); the test build is in $drive/"

case "$mode" in
build) ;;
test)
    step "browser build tests"
    # The test tooling from the lock file, again only when the lock file changed; no install scripts run, so
    # nothing but the locked packages is fetched (the browser is Debian's).
    if [[ ! tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]]; then
        (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund)
    fi
    (cd tests/web && npm test)
    ;;
serve)
    step "serving"
    echo "web: open http://$host:$port/ to play (from a phone on this network: --host 0.0.0.0 and this machine's address); Ctrl+C stops"
    exec node scripts/web/server.mjs "$out" --port "$port" --host "$host"
    ;;
esac
