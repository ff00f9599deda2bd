#!/bin/sh
# Rasterise every SVG picture of the game with SDL2_image into /tmp/artcheck/ (one PNG each)
# and write contact sheets there, so that the pictures can be looked at before they ship.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${ARTCHECK_DIR:-/tmp/artcheck}
mkdir -p "$out"
gcc -O1 -Wall "$here/svg2png.c" $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf) -o "$out/svg2png"
fail=0
for f in "$root"/content/pictures/*.svg "$root"/content/Sprites/*.svg "$root"/content/icon/*.svg; do
  [ -e "$f" ] || continue
  "$out/svg2png" "$f" "$out/$(basename "$f" .svg).png" >/dev/null || fail=1
done
"$out/svg2png" --sheet "$out/sheet_world.png" 6 200 $(ls "$root"/content/pictures/*.svg | grep -E '/(rider|wheel|parachute|runner|obstacle|coin|pickup|sparkle|scenery|distance)') >/dev/null || fail=1
"$out/svg2png" --sheet "$out/sheet_ui.png" 8 140 $(ls "$root"/content/pictures/*.svg | grep -E '/(panel|button|icon|hud|bar|mark|samosa|trophy)') >/dev/null || fail=1
echo "rendered into $out (fail=$fail)"
exit $fail
