# Shared by the browser build's scripts (sourced, not run).

# The cache of the libraries built for the browser, outside the tree.
web_deps_root() {
    echo "${CASHVAN_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/cashvan/web-deps}"
}

# Debian's emscripten: its optimiser finds acorn through NODE_PATH; its default (frozen) cache is kept.
web_env() {
    export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
    unset EM_CACHE
}
