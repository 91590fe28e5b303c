#!/usr/bin/env bash
# Installs what the web build needs (once) and builds it: build/web/site then holds the page and the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web_deps.sh
scripts/build.sh web game >&2
