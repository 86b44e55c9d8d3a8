#!/usr/bin/env bash
# The demo: builds the stand-in host and the 6.5 plug-in, then exports the sample scene to a RYX
# file, reads it back, asks for its take, imports it and lists the scene before and after.
#   scripts/demo.sh [OUTPUT.ryx]      (default build/demo/sample.ryx)
# Stops at the first failing install, configure or build step; exits non-zero when a command failed.
# RYX_JOBS caps the build's parallel jobs (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=${RYX_JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "RYX_JOBS must be a number of jobs (1 or more), not \"$jobs\"" >&2; exit 2; }
output="${1:-$root/build/demo/sample.ryx}"
mkdir -p -- "$(dirname -- "$output")"
output="$(cd -- "$(dirname -- "$output")" && pwd)/$(basename -- "$output")"

cd "$root"
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRYX_TESTS=OFF -DCMAKE_AUTOGEN_PARALLEL="$jobs"
cmake --build build/release -j "$jobs" --target sorn ryxsorn65

# The script gets the file name as a string literal: backslashes and double quotes escaped.
quoted=${output//\\/\\\\}
quoted=${quoted//\"/\\\"}
# The settings file and the log land beside the plug-in, not among the user's own settings.
status=0
SORN_PLUG_IN_PATH="$root/build/release/plugin" build/release/sornapi/sorn \
  --scene samples/demo/scene.sorn -c "string \$ryxFile = \"$quoted\"" \
  build/release/plugin/ryxsorn65.so samples/demo/demo.sorn || status=$?
if [[ -f "$output" ]]; then
  echo "$output $(stat -c %s -- "$output") bytes"
fi
exit "$status"
