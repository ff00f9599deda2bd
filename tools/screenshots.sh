#!/usr/bin/env bash
# Renders the gallery: headless screenshots of every screen of the game.
# Usage: tools/screenshots.sh BINARY OUT_DIR
set -euo pipefail
bin=${1:?binary}
out=${2:?output folder}
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

shot() {  # shot NAME ARGS... < script
  local name=$1
  shift
  rm -rf "$data/d" && mkdir -p "$data/d"
  "$bin" --headless --data-dir "$data/d" "$@" --script - >/dev/null
  echo "$out/$name.png"
}

# Start-up, home screen, shop, help, slideshow.
shot loading <<EOF2
wait 1
screenshot $out/loading.png
EOF2
shot home <<EOF2
set stored_coins 2600
set Image0 2
set Image3 5
until scene "Homepage" 20
wait 1
screenshot $out/home.png
click Upgrade.Upgrade_click
wait 0.5
screenshot $out/shop.png
click upgradeController.clickOnButton(1)
wait 0.1
screenshot $out/shop_bought.png
EOF2
shot help <<EOF2
until scene "Homepage" 20
click select_lvl.play
until scene "Help" 5
wait 0.5
screenshot $out/help.png
click HelpPage.close
until scene "wait" 5
wait 1.5
screenshot $out/slideshow.png
EOF2

# The ride with each power-up active (a pickup copied onto the rider), for
# every power-up the game has.
power_ups=$("$bin" --list-power-ups)
for p in $power_ups; do
  shot "ride_$p" --scene 1 <<EOF2
wait 2.5
spawn $p -6 -2.6
wait 1.2
screenshot $out/ride_$p.png
EOF2
done

# A crash: the crash overlay, then the paid continue.
shot crash --scene 1 <<EOF2
set stored_coins 700
wait 3
spawn Cone -4.6 -3.05
until state.Coin_Genrator.deadValue 1 3
wait 0.3
screenshot $out/crash.png
until state.Coin_Genrator.continue_here.active true 3
wait 0.5
screenshot $out/continue.png
EOF2

# The video offer, a simulated advert and the game-over panel (from the start-up
# scene, where the ad mediation lives).
shot video <<EOF2
until scene "Homepage" 20
set HelpCounter 2
click select_lvl.play
until scene "1" 10
wait 3
spawn Cone -4.6 -3.05
until state.Coin_Genrator.watch_video.active true 4
wait 0.3
screenshot $out/video_offer.png
click Coin_Genrator.WatchVideo
wait 1.5
screenshot $out/advert.png
ads close
until state.Coin_Genrator.game_over.active true 10
wait 0.5
screenshot $out/game_over.png
EOF2
