#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's own source packages into a cache outside the tree,
# one folder per library and version; a library whose folder is complete is not built again.
# Usage: scripts/web/deps.sh [--print-root]
#   CASHVAN_WEB_DEPS  the cache (default ${XDG_CACHE_HOME:-~/.cache}/cashvan/web-deps)
#   WEB_JOBS          parallel jobs of each library's build (default: the cores, at most 8)
# The sources come through a private apt configuration in a temporary folder (deb-src entries for bookworm,
# and for unstable for the one tarball only it serves); the system's apt sources are left as they are.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/web/common.sh
source "$here/common.sh"
web_env

root="$(web_deps_root)"
if [[ "${1:-}" == "--print-root" ]]; then
    echo "$root"
    exit 0
fi

jobs=${WEB_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8

# Upstream versions the game is built against; the Debian revision comes from the archive.
SDL2_UPSTREAM=2.26.5
BULLET_UPSTREAM=3.24
SQLITE_UPSTREAM=3.40.1
IMGUI_UPSTREAM=1.86
RECAST_UPSTREAM=1.6.0
ARCHIVE=http://deb.debian.org/debian
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg

log() { echo "web-deps: [$((SECONDS / 60))m$((SECONDS % 60))s] $*" >&2; }
die() {
    log "$*"
    exit 1
}

command -v emcmake >/dev/null || die "emscripten is not installed (bash scripts/setup.sh --with-web)"
mkdir -p "$root"

work="$(mktemp -d /tmp/cashvan-web-deps.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# --- the private apt configuration, made only when something has to be fetched ---
apt_ready=0
apt_opts=()
private_apt() {
    ((apt_ready)) && return 0
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
    cat >"$work/apt/sources.list" <<EOF
deb-src [signed-by=$KEYRING] $ARCHIVE bookworm main
deb-src [signed-by=$KEYRING] $ARCHIVE sid main
EOF
    apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
        -o APT::Sandbox::User="$(id -un)" -q)
    log "reading the source indexes"
    apt-get "${apt_opts[@]}" update >"$work/apt-update.log" 2>&1 || {
        cat "$work/apt-update.log" >&2
        die "apt-get update of the source indexes failed"
    }
    apt_ready=1
}

# The Debian version of source package $1 in suite $2, from the index (private_apt first: run in a subshell,
# it could not keep what it sets up).
source_version() {
    apt-get "${apt_opts[@]}" source --print-uris "$1/$2" 2>/dev/null |
        sed -nE "s/^'[^']*' $1_([^ ]+)\\.dsc .*/\\1/p" | head -n1
}

# Unpacks bookworm's source package $1 (Debian patches applied) into $work/src; prints the tree's path.
fetch_source() {
    mkdir -p "$work/src"
    (cd "$work/src" && apt-get "${apt_opts[@]}" source "$1/bookworm" >"$work/source-$1.log" 2>&1) || {
        cat "$work/source-$1.log" >&2
        die "apt-get source $1 failed"
    }
    find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n1
}

# Is the cache folder $1 complete (its stamp written last, after a whole build)?
built() { [[ -f "$1/.complete" ]]; }
finish() { date -u +%FT%TZ >"$1/.complete"; }

check_upstream() { # name debian-version expected-upstream
    [[ "$2" == "$3"* ]] || die "$1: the archive has $2, the build expects $3"
}

# Key of every folder: the library's Debian version, inside a folder of the compiler's version.
EMVER="$(emcc --version | sed -nE '1s/.* ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p')"
[[ -n "$EMVER" ]] || die "cannot read emscripten's version"
croot="$root/emscripten-$EMVER"
mkdir -p "$croot"

# Versions are looked up only when a library has no complete folder yet, so a full cache needs no index.
find_cached() { # prefix -> the one complete folder for it, if any
    local d
    for d in "$croot/$1"-*; do
        [[ -f "$d/.complete" ]] && { echo "$d"; return 0; }
    done
    return 1
}

# --- SDL2: its own Emscripten backend, static ---
build_sdl2() {
    local ver src out
    ver="$(source_version libsdl2 bookworm)"
    check_upstream SDL2 "$ver" "$SDL2_UPSTREAM"
    out="$croot/sdl2-$ver"
    log "building SDL2 $ver"
    src="$(fetch_source libsdl2)"
    rm -rf "$out"
    # Only the parts the page uses (video, events, audio, game controllers, sensors, timers); no 2D
    # renderer, haptics, HID, power or locale, nor SDL2main.
    emcmake cmake -G Ninja -S "$src" -B "$work/build-sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
        -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON \
        -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
        >"$work/sdl2.log" 2>&1 || {
        tail -40 "$work/sdl2.log" >&2
        die "SDL2: configure failed"
    }
    { cmake --build "$work/build-sdl2" -j"$jobs" && cmake --install "$work/build-sdl2"; } >>"$work/sdl2.log" 2>&1 || {
        tail -40 "$work/sdl2.log" >&2
        die "SDL2: build failed"
    }
    finish "$out"
}

# --- Bullet: the three libraries the game links ---
build_bullet() {
    local ver src out b lib
    ver="$(source_version bullet bookworm)"
    check_upstream Bullet "$ver" "$BULLET_UPSTREAM"
    out="$croot/bullet-$ver"
    log "building Bullet $ver"
    src="$1"
    rm -rf "$out"
    b="$work/build-bullet"
    emcmake cmake -G Ninja -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_DOUBLE_PRECISION=OFF \
        -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=OFF >"$work/bullet.log" 2>&1 || {
        tail -40 "$work/bullet.log" >&2
        die "Bullet: configure failed"
    }
    cmake --build "$b" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >>"$work/bullet.log" 2>&1 || {
        tail -40 "$work/bullet.log" >&2
        die "Bullet: build failed"
    }
    # The headers keep the layout of Debian's libbullet-dev (include/bullet), so the same includes work.
    mkdir -p "$out/include/bullet" "$out/lib"
    (cd "$src/src" && find . -name '*.h' -print0 | tar -cf - --null -T -) | tar -xf - -C "$out/include/bullet"
    for lib in BulletDynamics BulletCollision LinearMath; do
        cp "$(find "$b" -name "lib$lib.a" | head -n1)" "$out/lib/"
    done
    finish "$out"
}

# --- SQLite: the amalgamation made from the full source tree, then compiled for wasm ---
build_sqlite() {
    local ver src out b
    ver="$(source_version sqlite3 bookworm)"
    check_upstream SQLite "$ver" "$SQLITE_UPSTREAM"
    out="$croot/sqlite3-$ver"
    log "building SQLite $ver"
    src="$1"
    rm -rf "$out"
    b="$work/build-sqlite"
    mkdir -p "$b" "$out/include" "$out/lib"
    # The amalgamation's generators run on this machine (host compiler and tclsh).
    (cd "$b" && "$src/configure" --disable-tcl >"$work/sqlite.log" 2>&1 && make sqlite3.c >>"$work/sqlite.log" 2>&1) || {
        tail -40 "$work/sqlite.log" >&2
        die "SQLite: making the amalgamation failed"
    }
    # One thread, no loadable extensions: a page without cross-origin isolation has no threads.
    emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DQS=0 >>"$work/sqlite.log" 2>&1 || {
        tail -40 "$work/sqlite.log" >&2
        die "SQLite: compiling failed"
    }
    emar rcs "$out/lib/libsqlite3.a" "$b/sqlite3.o"
    cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$out/include/"
    finish "$out"
}

# --- Dear ImGui: core, SDL2 and OpenGL3 (WebGL2 through GLES3) backends, against our SDL2 ---
build_imgui() {
    local ver src out sdl f objs=()
    ver="$(source_version imgui bookworm)"
    check_upstream "Dear ImGui" "$ver" "$IMGUI_UPSTREAM"
    out="$croot/imgui-$ver"
    sdl="$(find_cached sdl2)" || die "Dear ImGui needs SDL2 built first"
    log "building Dear ImGui $ver"
    src="$(fetch_source imgui)"
    rm -rf "$out"
    mkdir -p "$out/include/imgui/backends" "$out/lib" "$work/build-imgui"
    # The files side by side, as many at once as there are jobs.
    local files=(imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl backends/imgui_impl_opengl3)
    for f in "${files[@]}"; do objs+=("$work/build-imgui/$(basename "$f").o"); done
    printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c 'em++ -O2 -std=c++20 -c "$1/$2.cpp" -I"$1" -I"$3" -o "$4/$(basename "$2").o" \
        >"$4/$(basename "$2").log" 2>&1 || { tail -40 "$4/$(basename "$2").log" >&2; exit 1; }' _ "$src" {} \
        "$sdl/include/SDL2" "$work/build-imgui" || die "Dear ImGui: compiling failed"
    emar rcs "$out/lib/libimgui.a" "${objs[@]}"
    cp "$src"/*.h "$out/include/imgui/"
    cp "$src/backends/imgui_impl_sdl.h" "$src/backends/imgui_impl_opengl3.h" \
        "$src/backends/imgui_impl_opengl3_loader.h" "$out/include/imgui/backends/" 2>/dev/null ||
        cp "$src/backends/imgui_impl_sdl.h" "$src/backends/imgui_impl_opengl3.h" "$out/include/imgui/backends/"
    finish "$out"
}

# --- Recast/Detour 1.6.0: unstable's orig tarball, checked against unstable's Sources index ---
build_recast() {
    local ver line url file sum out tarball src b lib
    ver="$(source_version recastnavigation sid)"
    check_upstream Recast/Detour "$ver" "$RECAST_UPSTREAM"
    out="$croot/recastnavigation-${ver%-*}"
    log "building Recast/Detour $ver"
    # The index names the orig tarball with its SHA256; only the tarball is fetched, since the .dsc is not served.
    line="$(apt-get "${apt_opts[@]}" source --print-uris "recastnavigation/sid" 2>/dev/null | grep -E "\\.orig\\.tar\\.[a-z0-9]+ " | head -n1)"
    [[ -n "$line" ]] || die "Recast/Detour: unstable's index names no orig tarball"
    read -r url file _size sum <<<"$line"
    url="${url//\'/}"
    [[ "$sum" == SHA256:* ]] || die "Recast/Detour: the index gives no SHA256 for $file"
    tarball="$work/$file"
    /usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" download-file "$url" "$tarball" "$sum" >"$work/recast.log" 2>&1 || {
        cat "$work/recast.log" >&2
        die "Recast/Detour: downloading $file failed"
    }
    # apt-helper has checked it already; checked again here so that a change of tool cannot skip it.
    [[ "$(sha256sum "$tarball" | cut -d' ' -f1)" == "${sum#SHA256:}" ]] || die "Recast/Detour: $file does not match the index"
    mkdir -p "$work/src-recast"
    tar -xf "$tarball" -C "$work/src-recast"
    src="$(find "$work/src-recast" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    rm -rf "$out"
    b="$work/build-recast"
    emcmake cmake -G Ninja -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" -DBUILD_SHARED_LIBS=OFF \
        -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF >>"$work/recast.log" 2>&1 || {
        tail -40 "$work/recast.log" >&2
        die "Recast/Detour: configure failed"
    }
    { cmake --build "$b" -j"$jobs" && cmake --install "$b"; } >>"$work/recast.log" 2>&1 || {
        tail -40 "$work/recast.log" >&2
        die "Recast/Detour: build failed"
    }
    finish "$out"
}

# --- header-only libraries: copied out of the installed Debian -dev packages ---
copy_headers() { # package cache-name
    local ver out
    ver="$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null)" || die "$1 is not installed (bash scripts/setup.sh)"
    out="$croot/$2-${ver#*:}" # without the epoch: a colon has no place in a path list
    built "$out" && return 0
    log "copying the headers of $1 $ver"
    rm -rf "$out"
    mkdir -p "$out/include"
    dpkg -L "$1" | grep -E '^/usr/include/.+\.(h|hpp|hh|inl)$' | while read -r f; do
        mkdir -p "$out/include/$(dirname "${f#/usr/include/}")"
        cp "$f" "$out/include/${f#/usr/include/}"
    done
    finish "$out"
}

ensure() { # cache-prefix builder
    if find_cached "$1" >/dev/null; then return 0; fi
    private_apt
    "$2"
}

# Most of a library's time goes to its configure step (emscripten's checks, one at a time) or, for SQLite,
# to one long compile: SQLite and Bullet build beside SDL2, Dear ImGui and Recast/Detour, so that the cores
# are busy. Their sources are fetched first, so apt runs one at a time.
beside=()
build_beside() { # cache-prefix source-package builder
    find_cached "$1" >/dev/null && return 0
    private_apt
    local src
    src="$(fetch_source "$2")"
    "$3" "$src" &
    beside+=("$!:$1")
}
build_beside sqlite3 sqlite3 build_sqlite
build_beside bullet bullet build_bullet
ensure recastnavigation build_recast
ensure sdl2 build_sdl2
ensure imgui build_imgui
for b in "${beside[@]}"; do
    wait "${b%%:*}" || die "${b#*:}: build failed"
done
copy_headers libfmt-dev fmt
copy_headers libspdlog-dev spdlog
copy_headers nlohmann-json3-dev nlohmann-json
copy_headers libcli11-dev cli11

# What CMake reads: one prefix per library, its complete folder (a cached version is kept while it is there,
# so that a second run needs neither the archive nor a build).
{
    echo "# Written by scripts/web/deps.sh: the cached libraries of the browser build."
    for name in sdl2 bullet sqlite3 imgui recastnavigation fmt spdlog nlohmann-json cli11; do
        d="$(find_cached "$name")" || die "$name is missing from the cache"
        var="$(echo "$name" | tr 'a-z-' 'A-Z_')"
        echo "set(CASHVAN_WEB_${var}_PREFIX \"$d\")"
    done
} >"$croot/deps.cmake"
log "cache ready: $croot"
