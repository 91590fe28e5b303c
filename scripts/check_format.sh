#!/usr/bin/env bash
# Fails when a tracked C++ file drifts from .clang-format; exits 77 (ctest's skip) when clang-format is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed: format check skipped" >&2
    exit 77
fi
mapfile -t files < <(git ls-files '*.h' '*.cpp' 2>/dev/null | grep -v include_rules_fixture || find src tests bench \( -name '*.h' -o -name '*.cpp' \) -not -path '*include_rules_fixture*')
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files match .clang-format"
