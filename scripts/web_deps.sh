#!/usr/bin/env bash
# Everything the web build needs that is not in the tree, from Debian's own registry: the emscripten compiler and
# a browser from apt, SDL2 built for the web from Debian's SDL2 source, and SQLite's one-file amalgamation from
# Debian's sqlite3 source. Each step is skipped once its result is under build/web-deps, so only a clean clone pays.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
mkdir -p "$deps"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

# Tools: the compiler and the build tools, the header-only libraries and the font the game compiles in, a browser
# for the test, and what apt's source download and SQLite's generator need.
PACKAGES=(
    emscripten cmake ninja-build ccache make
    libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev libstb-dev fonts-dejavu-core
    chromium dpkg-dev tcl nodejs npm
)
missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        # Another vendor's nodejs package brings npm with it; a command on PATH is as good as the package.
        case $p in nodejs | npm) command -v "${p/nodejs/node}" >/dev/null && continue ;; esac
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Source packages through a private sources list and state folder: the machine's own apt setup lists binary
# packages only, and is left as it is. The source lines are the machine's own binary lines, turned into source.
fetch_source() {
    local package=$1 dest=$2
    [ -d "$dest" ] && return 0
    local apt=$deps/apt
    local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
    if ! compgen -G "$apt/lists/*Sources*" >/dev/null; then
        rm -rf "$apt"
        mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
        done
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
        fi
        touch "$apt/sources.list"
        if [ ! -s "$apt/sources.list" ] && ! compgen -G "$apt/sources.list.d/*.sources" >/dev/null; then
            echo "web_deps: this machine lists no apt sources to fetch $package's source from" >&2
            exit 1
        fi
        apt-get -qq "${options[@]}" update
    fi
    local work
    work=$(mktemp -d "$deps/src.XXXXXX")
    (cd "$work" && apt-get -qq "${options[@]}" source "$package" >/dev/null)
    local unpacked
    unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$unpacked" "$dest"
    rm -rf "$work"
}

# SDL2 for the web: emscripten's own SDL port would be downloaded, so Debian's source is built instead.
sdl=$deps/sdl2
if [ ! -f "$sdl/install/lib/libSDL2.a" ]; then
    fetch_source libsdl2 "$deps/sdl2-src"
    echo "Building SDL2 for the web (once)" >&2
    rm -rf "$sdl/build"
    emcmake cmake -S "$deps/sdl2-src" -B "$sdl/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF \
        -DSDL_STATIC=ON -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$sdl/install" >"$sdl.log" 2>&1 ||
        { tail -n 30 "$sdl.log" >&2; exit 1; }
    cmake --build "$sdl/build" --target install >>"$sdl.log" 2>&1 || { tail -n 30 "$sdl.log" >&2; exit 1; }
fi

# SQLite: the amalgamation is generated from the source tree (needs tclsh), then compiled by the web build.
sqlite=$deps/sqlite
if [ ! -f "$sqlite/sqlite3.c" ]; then
    fetch_source sqlite3 "$deps/sqlite3-src"
    echo "Generating SQLite's amalgamation (once)" >&2
    rm -rf "$sqlite"
    mkdir -p "$sqlite/build"
    (cd "$sqlite/build" && "$deps/sqlite3-src/configure" --disable-tcl >"$sqlite.log" 2>&1 &&
        make -j "${JOBS:-$(nproc)}" sqlite3.c >>"$sqlite.log" 2>&1) || { tail -n 30 "$sqlite.log" >&2; exit 1; }
    cp "$sqlite/build/sqlite3.c" "$sqlite/build/sqlite3.h" "$sqlite/"
fi
