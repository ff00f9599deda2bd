#!/usr/bin/env python3
"""Writes every SVG picture of the game into content/ (pictures, Sprites, icon).
Run: python3 tools/art/make_pictures.py   (then tools/art/render_check.sh to look at them)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import world
import figures
import items
import ui

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def write(rel, text):
    p = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as fh:
        fh.write(text)


def main():
    P = "content/pictures/"
    out = {
        "sky": world.sky(), "far_city": world.far_city(), "near_buildings": world.near_buildings(),
        "billboards": world.billboards(), "road": world.road(),
        "scenery_busstop": world.busstop(), "scenery_teastall": world.teastall(),
        "rider_ride_1": figures.rider_ride(0), "rider_ride_2": figures.rider_ride(1), "rider_ride_3": figures.rider_ride(2),
        "rider_jump": figures.rider_jump(), "rider_invincible_1": figures.rider_invincible(0),
        "rider_invincible_2": figures.rider_invincible(1), "rider_crashed": figures.rider_crashed(),
        "rider_caught": figures.rider_caught(), "bike_left": figures.bike_left(), "wheel": figures.wheel(), "parachute": figures.parachute(),
        "runner_run_1": figures.runner_run(0), "runner_run_2": figures.runner_run(1),
        "runner_withpolice_1": figures.runner_withpolice(0), "runner_withpolice_2": figures.runner_withpolice(1),
        "obstacle_cyclist": figures.obstacle_cyclist(),
    }
    out.update(items.all_items())
    out.update(ui.all_ui())
    for name, text in out.items():
        write(P + name + ".svg", text)
    for name, text in ui.sprites().items():
        write("content/Sprites/" + name + ".svg", text)
    write("content/icon/kovan-cycling.svg", ui.app_icon())
    print("wrote %d pictures" % (len(out) + len(ui.sprites()) + 1))


if __name__ == "__main__":
    main()
