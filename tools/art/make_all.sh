#!/bin/sh
# Regenerates every picture (SVG sources), the app icon PNG, and the check renders.
set -e
export PYTHONDONTWRITEBYTECODE=1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
python3 "$here/make_pictures.py"
"$here/render_check.sh"
"${ARTCHECK_DIR:-/tmp/artcheck}/svg2png" "$root/content/icon/kovan-cycling.svg" "$root/content/icon/kovan-cycling.png"
python3 "$here/preview.py"
