#!/bin/bash
# The factory presets' figures before and after a change, as one Markdown table:
#   tools/make-presets/before-after.sh [REVISION] [BUILD FOLDER]
# REVISION (default main) gives the "before" presets, the work tree the "after" ones;
# velloro-preset-report is taken from the build folder (default build).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
revision=${1:-main}
build=${2:-build}
report="$root/$build/velloro-preset-report"
[ -x "$report" ] || { echo "no $report: build it first" >&2; exit 1; }
before=$(mktemp -d)
trap 'rm -rf "$before"' EXIT
git -C "$root" archive "$revision" resources/Presets | tar -x -C "$before"
"$report" --before "$before/resources/Presets" "$root/resources/Presets"
