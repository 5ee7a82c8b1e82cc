#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-format.sh: fails when a tracked C++ file differs from what
# clang-format makes of it with the repository's .clang-format. To fix a
# file: clang-format -i FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
