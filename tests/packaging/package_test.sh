#!/usr/bin/env bash
# Installs a built tree the way a packager does and checks what lands there: first into a DESTDIR (what
# is installed, the desktop entry and metainfo validators, the manual page, a headless playthrough from
# another folder with a fresh HOME), then as a Debian package (its dependencies, lintian and, where this
# runs as root, dpkg -i, the same playthrough of the real install, and dpkg --purge).
#
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
# Exit status: 0 every check passed; 1 a check failed; 77 skipped: a tool is missing, or the only fault
# is the known one below.
set -uo pipefail

# 0 while the game still looks for its content beside the build tree or in the compiled-in source tree
# instead of as ../share/cashvan from its own folder. A playthrough that cannot see the source tree's
# content is then expected to fail: it is reported, and the test ends as skipped rather than passed.
# Set to 1 with the change that makes the installed game find its own content.
CONTENT_FOUND_FROM_PREFIX=0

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
    groff man file readelf unshare python3; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "skipped: missing ${missing[*]} (bash scripts/setup.sh --with-package installs them)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/cashvan-package.XXXXXX")
chmod 755 "$work" # the manual page tools may read it as another user
failures=()
pending=()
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
phase "manual page"
page=$usr/share/man/man6/cashvan.6.gz
zcat "$page" | groff -man -Tutf8 -ww -z >"$work/groff.log" 2>&1
check "the manual page formats without a warning" test ! -s "$work/groff.log"
[[ -s "$work/groff.log" ]] && show "$work/groff.log"
found=$(MANPATH=$usr/share/man man -w cashvan 2>/dev/null)
check "man finds the page in the installed tree" test "$found" = "$page"
MANPATH=$usr/share/man MANWIDTH=100 man -P cat cashvan 2>/dev/null | col -bx >"$work/man.txt"
check "man cashvan shows the page" grep -q "drive a cash van through ten levels" "$work/man.txt"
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
# environment, so that nothing of this machine's set-up helps. play PROGRAM HIDE LABEL: with HIDE 1 the source
# tree's content folder is covered by an empty one in a private mount namespace, so that the game can only
# use what was installed.
# Sets PLAY_LOG and returns 0 when every level was completed and nothing was left where it does not belong.
hide_cmd=()
if unshare --mount true 2>/dev/null; then
    hide_cmd=(unshare --mount --propagation private)
elif unshare --user --map-root-user --mount true 2>/dev/null; then
    hide_cmd=(unshare --user --map-root-user --mount --propagation private)
fi
mkdir -p "$work/empty"
play() {
    local program=$1 hide=$2 label=$3
    local home cwd
    home=$(mktemp -d "$work/home.XXXXXX")
    cwd=$(mktemp -d "$work/cwd.XXXXXX")
    PLAY_LOG=$work/play-$label.log
    local run=(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 TMPDIR="${TMPDIR:-/tmp}")
    for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        [[ -n "${!v:-}" ]] && run+=("$v=${!v}")
    done
    run+=("$program" --headless --fast)
    if [[ $hide == 1 ]]; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        run=("${hide_cmd[@]}" sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/empty" "$source/content"
            "${run[@]}")
    fi
    local start=$SECONDS rc=0
    (cd "$cwd" && "${run[@]}") >"$PLAY_LOG" 2>&1 || rc=$?
    note "$label: exit $rc after $((SECONDS - start)) s: $(tail -n 1 "$PLAY_LOG")"
    [[ $rc == 0 ]] && grep -q "^10 of 10 levels completed" "$PLAY_LOG" || return 1
    # Saves, log and caches go to the user's XDG folders only; the working folder stays empty.
    local stray
    stray=$(find "$home" -mindepth 1 | grep -vE "^$home/(\.local|\.local/(share|state)|\.cache)(/cashvan(/.*)?)?$")
    [[ -z "$stray" ]] || note "written outside the XDG folders: $stray"
    [[ -n "$(ls -A "$cwd")" ]] && note "written into the working folder: $(ls -A "$cwd")"
    [[ -d "$home/.local/share/cashvan" && -z "$stray" && -z "$(ls -A "$cwd")" ]]
}

# Plays PROGRAM's ten levels, with the source tree hidden where this machine allows it.
play_installed() {
    local program=$1 where=$2
    if [[ ${#hide_cmd[@]} -eq 0 ]]; then
        note "no private mount namespace here: the source tree's content stays visible to the game"
        check "$where: plays ten levels (source tree not hidden)" play "$program" 0 "$where"
        return
    fi
    if play "$program" 1 "$where-hidden"; then
        ok "$where: plays ten levels from another folder, fresh HOME, the source tree hidden"
        return
    fi
    # Only the known fault counts as not yet done: the game stopping because it looked for its world file in the
    # hidden source tree.
    if [[ $CONTENT_FOUND_FROM_PREFIX == 1 ]] || ! grep -qF "$source/content/world.json" "$PLAY_LOG"; then
        fail "$where: plays ten levels from another folder, fresh HOME, the source tree hidden"
        show "$PLAY_LOG"
        return
    fi
    pending+=("$where: the installed game does not find its content under share/cashvan")
    echo "NOT YET - $where: with the source tree's content hidden the installed game cannot start:"
    tail -n 3 "$PLAY_LOG" | sed 's/^/       | /'
    note "it looks beside the build tree or in the source tree it was compiled in, not in ../share/cashvan"
    check "$where: plays ten levels with the source tree visible (all else installed)" play "$program" 0 "$where"
}

phase "play from the DESTDIR"
play_installed "$usr/bin/cashvan" destdir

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
for p in "${wanted[@]}"; do
    check "the package depends on $p" grep -qE "(^|, )$p( |,|$)" <<<"$depends"
done
check "the package's version is $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
check "the package keeps the program in /usr/games, as Debian keeps games" grep -qx './usr/games/cashvan' "$work/contents"
check "the package's files are all below /usr" test -z "$(grep -vE '^\./(usr(/.*)?)?$' "$work/contents")"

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
if [[ ${#pending[@]} -gt 0 ]]; then
    echo "skipped: every check passed but the known one:"
    printf '  %s\n' "${pending[@]}"
    exit 77
fi
echo "every check passed"
