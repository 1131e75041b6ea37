#!/usr/bin/env bash
# Renders the client's widgets offscreen, with the Chinese font and the
# translation, into <build>/screens/NAME.png.
set -euo pipefail
build="${1:-build}"
# grep reads the whole list: with -q it would stop early and, under pipefail,
# fc-list cut off by the closed pipe would count as a missing font.
if ! fc-list 2>/dev/null | grep -i "wenquanyi" >/dev/null; then
  echo "the Chinese font (fonts-wqy-microhei) is missing; run scripts/install-deps.sh" >&2
  exit 1
fi
cmake --build "$build" --target zestrel_screens -j "$(nproc)" >/dev/null
rm -rf "$build/screens"
mkdir -p "$build/screens"
QT_QPA_PLATFORM=offscreen "$build/zestrel_screens" "$build/screens"
echo "pictures in $build/screens"
