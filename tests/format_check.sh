#!/usr/bin/env bash
# Fails, naming them, when tracked sources are not formatted as .clang-format says.
set -euo pipefail
source_dir="${UPFOLD_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
if ! unformatted=$("$source_dir/scripts/format" --check); then
  echo "Not formatted (run scripts/format):" >&2
  echo "$unformatted" >&2
  exit 1
fi
