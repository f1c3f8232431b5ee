#!/usr/bin/env bash
# Installs what the game needs, builds the release and starts the game in a window
# (or, without a display, the headless demo). Extra arguments go to the game.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh

# Started through sudo: install as root above, but build and play as the person who asked,
# so that the build tree and the saved game are theirs.
as_user=()
if [[ $EUID -eq 0 && -n "${SUDO_USER:-}" && "${SUDO_USER}" != root ]] && command -v sudo >/dev/null 2>&1; then
    keep="DISPLAY,WAYLAND_DISPLAY,XAUTHORITY,XDG_RUNTIME_DIR,CASHVAN_DATA_DIR"
    as_user=(sudo -u "$SUDO_USER" -H --preserve-env="$keep")
fi

"${as_user[@]}" bash scripts/build.sh release

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "play: there is no display here (DISPLAY and WAYLAND_DISPLAY are empty), so the game cannot open a window;" \
        "running the headless demo instead (also try: build/release/cashvan --headless, build/release/cashvan drive)."
    exec "${as_user[@]}" build/release/cashvan --headless "$@"
fi
exec "${as_user[@]}" build/release/cashvan "$@"
