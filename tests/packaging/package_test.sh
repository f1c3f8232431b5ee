#!/usr/bin/env bash
# Installs a built tree the way a packager does and checks what lands there: first into a DESTDIR (what
# is installed, the desktop entry and metainfo validators, the manual page, --version, a headless
# playthrough from another folder with a fresh HOME, and a window run that keeps the player's files in the
# XDG folders), then as a Debian package (its dependencies, lintian and, where this runs as root, dpkg -i,
# the same runs of the real install, and dpkg --purge).
#
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
# Exit status: 0 every check passed; 1 a check failed; 77 skipped: a tool is missing.
set -uo pipefail

APP_ID=com.cashvanworks.cashvan
ICON_SIZES=(48 64 128 256 512)

if [[ $# -ne 2 ]]; then
    echo "usage: $0 BUILD_DIR SOURCE_DIR" >&2
    exit 2
fi
build=$(realpath "$1")
source=$(realpath "$2")

missing=()
for tool in cmake cpack desktop-file-validate appstreamcli lintian dpkg-deb dpkg-shlibdeps dpkg-parsechangelog \
    groff man file readelf strings objcopy unshare python3 xvfb-run; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "skipped: missing ${missing[*]} (bash scripts/setup.sh --with-package --with-window installs them)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/cashvan-package.XXXXXX")
chmod 755 "$work" # the manual page tools may read it as another user
failures=()
we_installed=0

cleanup() {
    if [[ $we_installed == 1 ]]; then dpkg --purge cashvan >/dev/null 2>&1; fi
    rm -rf "$work"
}
trap cleanup EXIT

ok() { echo "ok   - $*"; }
fail() {
    echo "FAIL - $*"
    failures+=("$*")
}
note() { echo "       $*"; }
check() { # check DESCRIPTION COMMAND...: passes when the command succeeds
    local what=$1
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}
phase() { echo "== [$SECONDS s] $*"; }
# Shows a log file indented, for the reader of a failure.
show() { sed 's/^/       | /' "$1"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || fail "the build tree names the project's version (CMAKE_PROJECT_VERSION)"

# ---------------------------------------------------------------------------------------------------------
phase "install into a DESTDIR"
root=$work/root
if DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    ok "cmake --install into a DESTDIR"
else
    fail "cmake --install into a DESTDIR"
    show "$work/install.log"
    echo "cannot go on without an installed tree"
    exit 1
fi
usr=$root/usr

outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
check "nothing is installed outside the prefix" test -z "$outside"
check "the program is installed in bin/" test -x "$usr/bin/cashvan"
content_ok=1
for f in "$source"/content/*; do
    name=$(basename "$f")
    [[ "$name" == README.md ]] && continue
    cmp -s "$f" "$usr/share/cashvan/$name" || {
        content_ok=0
        note "share/cashvan/$name is missing or differs from content/$name"
    }
done
check "every content file is installed under share/cashvan/" test $content_ok = 1
check "the desktop entry is installed" test -f "$usr/share/applications/$APP_ID.desktop"
check "the metainfo is installed" test -f "$usr/share/metainfo/$APP_ID.metainfo.xml"
check "the SVG icon is installed" test -f "$usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"
png_of_size() { [[ "$(file -b "$1")" == "PNG image data, $2 x $2,"* ]]; }
for size in "${ICON_SIZES[@]}"; do
    check "a ${size}x${size} PNG icon of that size is installed" \
        png_of_size "$usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png" "$size"
done
check "the manual page is installed, compressed" test -f "$usr/share/man/man6/cashvan.6.gz"
check "the copyright file and changelog are installed" \
    test -f "$usr/share/doc/cashvan/copyright" -a -f "$usr/share/doc/cashvan/changelog.gz"
# A configured file that names the build or source tree would break on any other machine.
leaks=$(grep -rlF -e "$source" -e "$build" "$usr/share" 2>/dev/null)
check "no installed data file names the build or source tree" test -z "$leaks"
[[ -z "$leaks" ]] || note "$leaks"

# ---------------------------------------------------------------------------------------------------------
phase "desktop entry and metainfo"
desktop=$usr/share/applications/$APP_ID.desktop
metainfo=$usr/share/metainfo/$APP_ID.metainfo.xml
if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && ! grep -qiE 'error|warning' "$work/desktop.log"; then
    ok "desktop-file-validate"
else
    fail "desktop-file-validate"
fi
[[ -s "$work/desktop.log" ]] && show "$work/desktop.log"
if appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1; then
    ok "appstreamcli validate --no-net"
else
    fail "appstreamcli validate --no-net"
    show "$work/metainfo.log"
fi
# The tree as a whole: the metainfo's launchable, the desktop entry and its icon, seen together.
if appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1; then
    ok "appstreamcli validate-tree --no-net"
else
    fail "appstreamcli validate-tree --no-net"
    show "$work/tree.log"
fi

exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
check "the desktop entry starts the installed program ($exec_name)" test -x "$usr/bin/$exec_name"
check "the desktop entry's icon ($icon_name) is installed" \
    test -f "$usr/share/icons/hicolor/scalable/apps/$icon_name.svg"

# What a release states must agree with the package: the newest release in the metainfo and the newest
# changelog entry both carry the project's version, and each screenshot is one of the README's.
python3 - "$metainfo" "$version" "$source/docs/screenshots" >"$work/meta-check.log" 2>&1 <<'EOF'
import struct, sys, os, xml.etree.ElementTree as ET
metainfo, version, shots = sys.argv[1:]
root = ET.parse(metainfo).getroot()
bad = []
releases = root.findall("./releases/release")
if not releases or releases[0].get("version") != version:
    bad.append(f"newest release is {releases[0].get('version') if releases else None}, the project is {version}")
images = root.findall("./screenshots/screenshot/image")
if not images:
    bad.append("no screenshots")
for image in images:
    name = image.text.strip().rsplit("/", 1)[-1]
    path = os.path.join(shots, name)
    if not os.path.isfile(path):
        bad.append(f"{name} is not in docs/screenshots")
        continue
    with open(path, "rb") as f:
        head = f.read(24)
    w, h = struct.unpack(">II", head[16:24])
    if (image.get("width"), image.get("height")) != (str(w), str(h)):
        bad.append(f"{name} is {w}x{h}, the metainfo says {image.get('width')}x{image.get('height')}")
if root.find("./content_rating[@type='oars-1.1']") is None:
    bad.append("no OARS 1.1 content rating")
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
EOF
check "the metainfo's newest release, screenshots and content rating" test $? -eq 0
[[ -s "$work/meta-check.log" ]] && show "$work/meta-check.log"
zcat "$usr/share/doc/cashvan/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>/dev/null)
check "the newest changelog entry is version $version (it is '$changelog_version')" test "$changelog_version" = "$version"

# ---------------------------------------------------------------------------------------------------------
phase "version"
installed_version=$("$usr/bin/cashvan" --version 2>&1)
note "cashvan --version: $installed_version"
check "cashvan --version names the project's version $version" \
    grep -qxE "cashvan $(sed 's/\./\\./g' <<<"$version")( \([^ ()]+\))?" <<<"$installed_version"

# ---------------------------------------------------------------------------------------------------------
phase "manual page"
page=$usr/share/man/man6/cashvan.6.gz
zcat "$page" | groff -man -Tutf8 -ww -z >"$work/groff.log" 2>&1
check "the manual page formats without a warning" test ! -s "$work/groff.log"
[[ -s "$work/groff.log" ]] && show "$work/groff.log"
found=$(MANPATH=$usr/share/man man -w cashvan 2>/dev/null)
check "man finds the page in the installed tree" test "$found" = "$page"
MANPATH=$usr/share/man MANWIDTH=100 man -P cat cashvan 2>/dev/null | col -bx >"$work/man.txt"
check "man cashvan shows the page" grep -q "drive a cash van through ten levels" "$work/man.txt"
check "the manual page names version $version" grep -qF "cashvan $version" "$work/man.txt"
# Every option the program takes is described.
{
    "$usr/bin/cashvan" --help
    "$usr/bin/cashvan" drive --help
} 2>&1 | grep -oE -- '--[a-z][a-z-]+' | sort -u >"$work/options"
undocumented=()
while read -r opt; do
    grep -qF -- "$opt" "$work/man.txt" || undocumented+=("$opt")
done <"$work/options"
check "the manual page names every option of --help ($(wc -l <"$work/options") found)" \
    test -s "$work/options" -a ${#undocumented[@]} -eq 0
[[ ${#undocumented[@]} -gt 0 ]] && note "not in the manual page: ${undocumented[*]}"

# ---------------------------------------------------------------------------------------------------------
# Plays every level headless from an installed program: a fresh HOME, an empty working folder and a bare
# environment, so that nothing of this machine's set-up helps. The source tree's content folder is covered
# by an empty one in a private mount namespace where this machine allows one, so that the game can only use
# what was installed. Sets PLAY_LOG; returns 0 when every level was completed and the demo, which plays on a
# throw-away save, left nothing in HOME or the working folder.
hide_cmd=()
if unshare --mount true 2>/dev/null; then
    hide_cmd=(unshare --mount --propagation private)
elif unshare --user --map-root-user --mount true 2>/dev/null; then
    hide_cmd=(unshare --user --map-root-user --mount --propagation private)
fi
mkdir -p "$work/empty"
play() {
    local program=$1 label=$2
    local home cwd
    home=$(mktemp -d "$work/home.XXXXXX")
    cwd=$(mktemp -d "$work/cwd.XXXXXX")
    PLAY_LOG=$work/play-$label.log
    local run=(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 TMPDIR="${TMPDIR:-/tmp}")
    for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        [[ -n "${!v:-}" ]] && run+=("$v=${!v}")
    done
    run+=("$program" --headless --fast)
    if [[ ${#hide_cmd[@]} -gt 0 ]]; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        run=("${hide_cmd[@]}" sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/empty" "$source/content"
            "${run[@]}")
    fi
    local start=$SECONDS rc=0
    (cd "$cwd" && "${run[@]}") >"$PLAY_LOG" 2>&1 || rc=$?
    note "$label: exit $rc after $((SECONDS - start)) s: $(tail -n 1 "$PLAY_LOG")"
    [[ $rc == 0 ]] && grep -q "^10 of 10 levels completed" "$PLAY_LOG" || return 1
    [[ -n "$(ls -A "$home")" ]] && note "written into HOME: $(cd "$home" && find . -mindepth 1 | head -n 5)"
    [[ -n "$(ls -A "$cwd")" ]] && note "written into the working folder: $(ls -A "$cwd")"
    [[ -z "$(ls -A "$home")" && -z "$(ls -A "$cwd")" ]]
}

# Plays PROGRAM's ten levels; WHERE names the install in the result.
play_installed() {
    local program=$1 where=$2 how="the source tree hidden"
    [[ ${#hide_cmd[@]} -eq 0 ]] && how="the source tree not hidden: no private mount namespace here"
    if play "$program" "$where"; then
        ok "$where: plays ten levels from another folder, fresh HOME, $how"
    else
        fail "$where: plays ten levels from another folder, fresh HOME, $how"
        show "$PLAY_LOG"
    fi
}

# The player's own game, started in a window, keeps its saves in $XDG_DATA_HOME/cashvan, its log in
# $XDG_STATE_HOME/cashvan and its navigation mesh cache in $XDG_CACHE_HOME/cashvan (the defaults under a
# fresh HOME here), moves the log and cache an earlier version left beside the saves, and draws with the
# font fontconfig finds. The window runs under a virtual X server until its first frame is logged, then is
# asked to quit as a desktop asks (SIGTERM). The player's program carries no test script player, so the
# navigation mesh cache's place is checked by the store's own tests, not here.
has_window=0
readelf -d "$build/cashvan" | grep -q 'libSDL2' && has_window=1
places_installed() {
    local program=$1 where=$2
    if [[ $has_window == 0 ]]; then
        note "$where: this build has no window: the player's XDG places are checked by no run here"
        return
    fi
    local home cwd log
    home=$(mktemp -d "$work/home.XXXXXX")
    cwd=$(mktemp -d "$work/cwd.XXXXXX")
    log=$work/places-$where.log
    local data=$home/.local/share/cashvan state=$home/.local/state/cashvan cache=$home/.cache/cashvan
    # What an earlier version left beside the saves.
    mkdir -p "$data/navmesh"
    echo "an earlier version's log" >"$data/cashvan.log"
    echo "earlier tiles" >"$data/navmesh/earlier.bin"
    local run=(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 TMPDIR="${TMPDIR:-/tmp}")
    # The X and GL libraries of a sanitizer build leave allocations of their own at exit.
    run+=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
    for v in UBSAN_OPTIONS LSAN_OPTIONS; do
        [[ -n "${!v:-}" ]] && run+=("$v=${!v}")
    done
    # shellcheck disable=SC2016 # expanded by the inner shell
    run+=(xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
        "$1" & pid=$!
        for _ in $(seq 240); do
            grep -qs "UI font:" "$2" && break
            kill -0 $pid 2>/dev/null || break
            sleep 0.5
        done
        kill -TERM $pid 2>/dev/null
        wait $pid' sh "$program" "$state/cashvan.log")
    if [[ ${#hide_cmd[@]} -gt 0 ]]; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        run=("${hide_cmd[@]}" sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/empty" "$source/content"
            "${run[@]}")
    fi
    local start=$SECONDS rc=0
    (cd "$cwd" && "${run[@]}") >"$log" 2>&1 || rc=$?
    note "$where window: exit $rc after $((SECONDS - start)) s"
    if [[ $rc != 0 ]]; then
        fail "$where: the window opens, draws and quits when asked"
        show "$log"
        return
    fi
    ok "$where: the window opens, draws and quits when asked"
    check "$where: the saves are in ~/.local/share/cashvan" test -s "$data/prefs.sqlite3"
    check "$where: the log is ~/.local/state/cashvan/cashvan.log" grep -q "UI font:" "$state/cashvan.log"
    check "$where: the earlier log moved to the state folder, once, with a log line" \
        test ! -e "$data/cashvan.log" -a "$(cat "$state/cashvan.log.old" 2>/dev/null)" = "an earlier version's log"
    check "$where: the log says the earlier log was moved" \
        grep -qF "Moved the log of an older version from $data/cashvan.log to $state/cashvan.log.old" "$state/cashvan.log"
    check "$where: the earlier cache moved to the cache folder" \
        test ! -e "$data/navmesh" -a -s "$cache/navmesh/earlier.bin"
    check "$where: the texts are drawn in DejaVu Sans Bold, found through fontconfig" \
        grep -qE "UI font: DejaVu Sans Bold \(.*DejaVuSans-Bold\.ttf\), with every letter of Latin Extended" \
        "$state/cashvan.log"
    # Nothing of the game outside its three folders; fontconfig, Mesa and the PulseAudio client keep files
    # of their own.
    local stray
    stray=$(cd "$home" && find . -mindepth 1 | sed 's|^\./||' |
        grep -vE '^(\.local|\.local/(share|state)|\.cache|\.config)$' |
        grep -vE '^(\.local/share|\.local/state|\.cache)/cashvan(/.*)?$' |
        grep -vE '^(\.cache/(fontconfig|mesa_shader_cache[^/]*)|\.config/pulse)(/.*)?$')
    check "$where: nothing written in HOME outside the XDG folders${stray:+ (found: $(head -n 3 <<<"$stray" | tr '\n' ' '))}" \
        test -z "$stray"
    check "$where: nothing written in the working folder" test -z "$(ls -A "$cwd")"
}

phase "play from the DESTDIR"
play_installed "$usr/bin/cashvan" destdir
phase "the player's places, from the DESTDIR"
places_installed "$usr/bin/cashvan" destdir

# ---------------------------------------------------------------------------------------------------------
phase "Debian package"
if cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1; then
    ok "cpack builds the package"
else
    fail "cpack builds the package"
    show "$work/cpack.log"
    echo "cannot go on without a package"
    exit 1
fi
deb=$(find "$work/pkg" -maxdepth 1 -name '*.deb' | head -n 1)
note "$(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
depends=$(dpkg-deb -f "$deb" Depends)
note "Depends: $depends"
# The libraries come from dpkg-shlibdeps: each library the program links names its package, the font is
# named by hand.
wanted=(libc6 fonts-dejavu-core)
readelf -d "$build/cashvan" | grep -q 'libsqlite3' && wanted+=(libsqlite3-0)
readelf -d "$build/cashvan" | grep -q 'libSDL2' && wanted+=(libsdl2-2.0-0)
readelf -d "$build/cashvan" | grep -q 'libfontconfig' && wanted+=(libfontconfig1)
for p in "${wanted[@]}"; do
    check "the package depends on $p" grep -qE "(^|, )$p( |,|$)" <<<"$depends"
done
check "the package's version is $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
check "the package keeps the program in /usr/games, as Debian keeps games" grep -qx './usr/games/cashvan' "$work/contents"
check "the package's files are all below /usr" test -z "$(grep -vE '^\./(usr(/.*)?)?$' "$work/contents")"
# The player's build has no folder of the tree it was built in compiled in: it finds its content from its
# own folder. (Debug data names the build folder and source files; the game reads none of them.)
dpkg-deb -x "$deb" "$work/unpacked"
objcopy --strip-debug "$work/unpacked/usr/games/cashvan" "$work/program-without-debug"
check "the packaged program has no folder of the source or build tree compiled in" \
    test "$(strings -a "$work/program-without-debug" | grep -cxF -e "$source" -e "$source/content" -e "$build")" = 0

lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
lintian_rc=$?
show "$work/lintian.log"
check "lintian finds no error" test $lintian_rc -eq 0
note "lintian: $(grep -c '^E:' "$work/lintian.log") errors, $(grep -c '^W:' "$work/lintian.log") warnings," \
    "$(grep -c '^I:' "$work/lintian.log") notes"

# ---------------------------------------------------------------------------------------------------------
if [[ $EUID -ne 0 ]]; then
    phase "the real install: skipped, this does not run as root"
elif [[ "$(dpkg-query -W -f='${db:Status-Status}' cashvan 2>/dev/null)" != not-installed &&
    -n "$(dpkg-query -W -f='${db:Status-Status}' cashvan 2>/dev/null)" ]]; then
    phase "the real install: skipped, a cashvan package is on this machine already and is left alone"
else
    phase "install the package with dpkg, play, purge"
    # dpkg refuses while apt or another dpkg holds its lock; wait for them a while.
    for _ in $(seq 60); do
        dpkg -i "$deb" >"$work/dpkg.log" 2>&1 && break
        grep -q 'lock' "$work/dpkg.log" || break
        sleep 2
    done
    we_installed=1
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' cashvan 2>/dev/null)" == installed ]]; then
        ok "dpkg -i installs the package"
        check "the program is /usr/games/cashvan, as Debian keeps games" test -x /usr/games/cashvan
        check "man cashvan finds the installed page" test "$(man -w cashvan 2>/dev/null)" = /usr/share/man/man6/cashvan.6.gz
        play_installed /usr/games/cashvan package
        places_installed /usr/games/cashvan package
    else
        fail "dpkg -i installs the package"
        show "$work/dpkg.log"
    fi
    if dpkg --purge cashvan >"$work/purge.log" 2>&1; then
        we_installed=0
        ok "dpkg --purge removes it"
    else
        fail "dpkg --purge removes it"
        show "$work/purge.log"
    fi
    check "nothing of the package is left" test ! -e /usr/games/cashvan -a ! -e /usr/share/cashvan \
        -a ! -e "/usr/share/applications/$APP_ID.desktop"
fi

# ---------------------------------------------------------------------------------------------------------
phase "done"
if [[ ${#failures[@]} -gt 0 ]]; then
    echo "${#failures[@]} check(s) failed:"
    printf '  %s\n' "${failures[@]}"
    exit 1
fi
echo "every check passed"
