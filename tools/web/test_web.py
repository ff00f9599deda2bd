#!/usr/bin/python3
"""The browser build's tests: the page in Debian's chromium, firefox-esr and
WebKitGTK.

First the cases in chromium alone (below); then, in each engine of
--engines, the phone cases of tools/web/engine_cases.py (a phone-sized touch
screen: the build without threads on a plain server, a ride, a crash, game
over, the shop, sound from the first touch's end, the back gesture, the
screen kept on, installability, offline play, both builds sharing saves, a
new version taken at the next start, the bytes over the wire).

The chromium cases serve build/web on a loopback port, drive chromium over
the DevTools protocol (tools/web/cdp.py) and check, case by case:

  - the start-up loading screen leads to "Homepage";
  - help is shown once, then the slideshow, then the ride; after a reload
    play skips help (the saved "HelpCounter" came back from IndexedDB);
  - a ride with taps, a crash, the video offer and the game-over panel;
  - the upgrade shop sells a level for coins;
  - a value written stays after a reload, and after the tab is closed one
    second after writing; a damaged settings file in the browser's storage is
    one console line, and the game goes on from the backup;
  - of two tabs open at once, the first saves; the second says so on the
    page and never copies its progress over the first's;
  - a phone-sized landscape viewport with touch emulation: "Tap to start",
    then a touch jumps, and two fingers at once make one press; upright, the
    page asks to turn the phone and the game stands still;
  - the keyboard works the focus ring of the screens' buttons as on the
    desktop (arrows, Tab, Shift+Tab, Enter, Escape), and so does a game
    controller given to the page's Gamepad API (D-pad, left stick, B; a real
    one cannot be plugged into headless chromium);
  - Space jumps and Escape pauses; the canvas follows a resized window; the
    fullscreen button goes fullscreen, and in a 16:9 window it covers none
    of the game's top-right buttons;
  - a blurred window pauses the ride (its pause panel, still open when the
    focus is back, until the player resumes) and saves;
  - without WebGL the page says so;
  - the home screen drawn in the browser matches the native headless
    screenshot of the same frame;
  - the same script and seed give the same dump fields (scene, distance,
    coins, deadValue, settings) in the browser and natively; the pinned
    ten-minute autoplay ride ends in the pinned dump hash, and a one-hour one
    in the same whole final dump as natively;
  - the page served by kovan-services --web reads its board; rides played in
    it (the bot's, and one that crashes into the game-over panel) are posted
    with their recordings, replayed and verified by the server, and the page
    shows the verdict and the score on its board.
  - the page's saves (tools/web/save_cases.py): an instant close, storage
    refusing writes, records and databases the game did not write, links
    with a script, bad parameters in the address.

Usage: test_web.py --web build/web --native build/ci/kovan-cycling [--out DIR] [--only NAME...]
                   [--engines chromium,firefox,webkit]
(--only takes chromium case names and ENGINE:CASE names of the phone cases.)
"""
import argparse
import base64
import contextlib
import functools
import http.server
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import engine_cases  # noqa: E402
import serve  # noqa: E402
from checks import Failure, check  # noqa: E402
from save_cases import SaveCases  # noqa: E402

DONE = "kovan-cycling: script done"
FAILED = "kovan-cycling: script failed"


class Suite(SaveCases):
    def __init__(self, web, native, out):
        self.web, self.native, self.out = web, native, out
        handler = functools.partial(serve.Handler, directory=web)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.quiet = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"

    def url(self, script=None, **query):
        q = dict(query)
        if script is not None:
            q["script"] = script
        return self.base + ("?" + urllib.parse.urlencode(q, quote_via=urllib.parse.quote) if q else "")

    # --- running scripts ----------------------------------------------------

    def run_script(self, page, script, timeout=90, **query):
        """Runs a script in the page; returns its dumps and screenshots (name -> PNG bytes)."""
        page.navigate(self.url(script, **query))
        page.wait_console(lambda t: t.startswith(DONE) or t.startswith(FAILED), timeout)
        return self.collect(page)

    @staticmethod
    def collect(page):
        lines = [t for _, t in page.console]
        bad = [t for k, t in page.console if k in ("error", "exception") and "script line" in t]
        if any(t.startswith(FAILED) for t in lines):
            raise Failure("the script failed in the page: " + "; ".join(bad or lines[-5:]))
        dumps = [json.loads(t) for t in lines if t.startswith("{")]
        shots = {}
        for t in lines:
            if t.startswith("kovan-cycling: screenshot "):
                name, url = t[len("kovan-cycling: screenshot "):].split(" ", 1)
                shots[name] = base64.b64decode(url.split("base64,", 1)[1])
        return dumps, shots

    def run_native(self, script, *args):
        """Runs a script in the native headless build; returns its dumps."""
        with tempfile.TemporaryDirectory() as data:
            env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
            r = subprocess.run([self.native, "--headless", "--data-dir", data, *args, "--script", "-"],
                               input=script, capture_output=True, text=True, env=env, timeout=300)
            if r.returncode != 0:
                raise Failure("native run failed: " + r.stderr[-500:])
            return [json.loads(line) for line in r.stdout.splitlines() if line.startswith("{")]

    @staticmethod
    def dump_now(page):
        """A dump of the page's current frame, through the page's automation entry."""
        start = len(page.console)
        page.evaluate("Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, 'dump'])")
        i = page.wait_console(lambda t: t.startswith("{"), 10, start)
        return json.loads(page.console[i][1])

    @staticmethod
    def wait_started(page, timeout=30):
        deadline = time.monotonic() + timeout
        while not page.evaluate("!!(window.Module && Module.kcLoop && window.kcFirstFrameMs)"):
            if time.monotonic() > deadline:
                raise Failure("the game did not start in the page")
            page.pump(0.1)

    # --- the cases ----------------------------------------------------------

    def case_startup_to_homepage(self, b):
        p = b.new_page()
        dumps, _ = self.run_script(p, 'dump\nuntil scene "Homepage" 30\ndump\n')
        check(dumps[0]["scene"] == "startup", f"first scene {dumps[0]['scene']!r}, not the loading screen")
        check("LoadingBack" in dumps[0]["objects"], "the loading screen has no loading bar")
        check(dumps[1]["scene"] == "Homepage", "no home screen after the loading screen")
        b.close_page(p)

    def case_help_once_and_slideshow(self, b):
        p = b.new_page()
        script = ('until scene "Homepage" 30\nclick select_lvl.play\nuntil scene "Help" 5\ndump\n'
                  'click HelpPage.close\nuntil scene "wait" 5\ndump\nuntil scene "1" 15\ndump\n')
        dumps, _ = self.run_script(p, script)
        check([d["scene"] for d in dumps] == ["Help", "wait", "1"], "help, slideshow, ride: " +
              str([d["scene"] for d in dumps]))
        check("HelpCounter" in dumps[-1]["settings"], "HelpCounter was not written")
        # Played without a script (a script's store is its own): help once, then
        # after a reload the saved HelpCounter comes back from IndexedDB and help is skipped.
        self.open_game(p, scene="startup")
        self.wait_scene(p, "Homepage")
        self.run_cmd(p, "click select_lvl.play")
        self.wait_scene(p, "Help", 5)
        self.run_cmd(p, "click HelpPage.close")
        self.wait_scene(p, "wait", 5)
        p.pump(1.0)
        self.open_game(p, scene="startup")
        self.wait_scene(p, "Homepage")
        self.run_cmd(p, "click select_lvl.play")
        p.pump(0.3)
        scene = self.dump_now(p)["scene"]
        check(scene == "wait", f"after a reload play led to {scene!r}, not the slideshow")
        b.close_page(p)

    def case_ride_crash_game_over(self, b):
        p = b.new_page()
        script = ('until scene "Homepage" 30\nset HelpCounter 2\nset stored_coins 0\nclick select_lvl.play\n'
                  'until scene "1" 10\nwait 2\ndump\ntap\nframes 6\ndump\nwait 1\ntap\nframes 6\ndump\nwait 2\n'
                  'spawn Cone -4.6 -3.05\nuntil state.Coin_Genrator.deadValue 1 4\ndump\n'
                  'until state.Coin_Genrator.watch_video.active true 4\nclick Coin_Genrator.WatchVideo\nwait 1.5\n'
                  'dump\nads close\nuntil state.Coin_Genrator.game_over.active true 10\nwait 0.5\ndump\n'
                  'screenshot game_over\n')
        dumps, shots = self.run_script(p, script)
        before, jump1, jump2, crash, _advert, over = dumps
        check(before["state"]["Coin_Genrator"]["run"] is True, "the ride does not run")
        for d in (jump1, jump2):
            check(d["state"]["Hanuman_jump"]["instance"]["velocity"][1] > 0, "a tap did not make the rider jump")
        check(jump2["state"]["major_distance"]["start"] > before["state"]["major_distance"]["start"],
              "the distance did not grow")
        check(crash["state"]["Coin_Genrator"]["deadValue"] == 1, "no crash on the cone")
        check(over["state"]["Coin_Genrator"]["game_over"]["active"] is True, "no game-over panel")
        check("HighestDistance" in over["settings"], "the best distance was not saved")
        with open(os.path.join(self.out, "game_over.png"), "wb") as f:
            f.write(shots["game_over"])
        b.close_page(p)

    def case_shop(self, b):
        p = b.new_page()
        script = ('until scene "Homepage" 30\nset stored_coins 2600\nclick Upgrade.Upgrade_click\nwait 0.5\ndump\n'
                  'click upgradeController.clickOnButton(1)\nwait 0.1\ndump\nscreenshot shop\n')
        dumps, shots = self.run_script(p, script)
        before, after = dumps[0]["settings"], dumps[1]["settings"]
        check(after.get("stored_coins", 0) < before.get("stored_coins", 0), "buying a level spent no coins")
        levels = [k for k in after if k.startswith("Image") and after[k] != before.get(k, 0)]
        check(levels, "no upgrade level changed")
        with open(os.path.join(self.out, "shop.png"), "wb") as f:
            f.write(shots["shop"])
        b.close_page(p)

    def case_value_survives_reload_and_close(self, b):
        p = b.new_page()
        self.open_game(p)
        self.run_cmd(p, "set stored_coins 4321")
        p.pump(0.6)
        p.reload()
        self.wait_started(p)
        check(self.dump_now(p)["settings"].get("stored_coins") == 4321, "the value was lost in a reload")
        # Written, then the tab closed a second later.
        self.run_cmd(p, "set stored_coins 8765")
        time.sleep(1.0)
        b.close_page(p)
        q = b.new_page()
        q.navigate(self.url(scene="Homepage"))
        self.wait_started(q)
        check(self.dump_now(q)["settings"].get("stored_coins") == 8765,
              "the value was lost when the tab closed a second after writing")
        b.close_page(q)

    def case_damaged_storage(self, b):
        p = b.new_page()
        # Two saves, a wall-clock second apart: the second keeps the first as the backup.
        self.open_game(p)
        self.run_cmd(p, "set stored_coins 111")
        p.pump(1.0)
        self.run_cmd(p, "set stored_coins 222")
        p.pump(1.0)
        # The saved file damaged in the browser's storage: the backup is the last good copy.
        backup = p.evaluate("FS.readFile('/kovan-cycling/settings.kv.bak', {encoding: 'utf8'})")
        good = int([line for line in backup.splitlines() if line.startswith("stored_coins=")][0].split("=")[1])
        check(good in (111, 222), f"the backup holds {good} coins")
        before = p.evaluate("Module.kcPersisted")
        p.evaluate("FS.writeFile('/kovan-cycling/settings.kv', 'stored_coins=9x\\n#crc32 00000000\\n'); Module.kcPersist()")
        deadline = time.monotonic() + 10
        while p.evaluate("Module.kcPersisted") == before:
            check(time.monotonic() < deadline, "the damaged file was not copied to the browser's storage")
            p.pump(0.1)
        p.reload()
        self.wait_started(p)
        coins = self.dump_now(p)["settings"].get("stored_coins")
        errors = [t for k, t in p.console if k == "error" and "settings" in t.lower()]
        check(len(errors) == 1, f"{len(errors)} console errors about the damaged settings: {errors}")
        print("    " + errors[0][:300])
        check(coins == good, f"after the damage the game has {coins} coins, not the last good copy's {good}")
        b.close_page(p)

    def case_phone_touch(self, b):
        p = b.new_page()
        p.viewport(844, 390, mobile=True, touch=True, scale=2)
        p.navigate(self.url(scene="1", seed="5"))
        self.wait_started(p)
        check(p.evaluate("getComputedStyle(document.getElementById('start')).display") == "flex",
              "no \"Tap to start\" before the first tap")
        frame0 = self.dump_now(p)["frame"]
        p.pump(0.5)
        check(self.dump_now(p)["frame"] == frame0, "the game ran before the first tap")
        p.touch([(422, 195)])  # the tap that starts the page (and its sound)
        check(p.evaluate("getComputedStyle(document.getElementById('start')).display") == "none",
              "\"Tap to start\" stayed after a tap")
        canvas = p.evaluate("[Module.canvas.width, Module.canvas.height]")
        check(canvas == [1688, 780], f"the canvas is {canvas}, not the window at the device's pixel ratio")
        p.pump(2.5)  # the ride gets going
        d = self.dump_now(p)
        check(d["state"]["Hanuman_jump"]["fingercount"] == 0, "the rider jumped before a touch")
        p.touch([(500, 200), (600, 250)])  # two fingers at once: one press
        p.pump(0.15)
        d = self.dump_now(p)
        hj = d["state"]["Hanuman_jump"]
        check(hj["instance"]["velocity"][1] > 0, "a touch did not make the rider jump")
        check(hj["fingercount"] == 1, f"two fingers made {hj['fingercount']} jumps")
        # Upright: the picture asking to turn the phone, and the game stands still.
        p.viewport(390, 844, mobile=True, touch=True, scale=2)
        p.pump(0.3)
        check(p.evaluate("getComputedStyle(document.getElementById('rotate')).display") == "flex",
              "no \"turn your phone\" picture when upright")
        p.screenshot(os.path.join(self.out, "phone_upright.png"))
        f1 = self.dump_now(p)["frame"]
        p.pump(0.5)
        check(self.dump_now(p)["frame"] == f1, "the game ran while the phone was upright")
        p.viewport(844, 390, mobile=True, touch=True, scale=2)
        p.pump(0.5)
        check(self.dump_now(p)["frame"] > f1, "the game did not go on when the phone was turned")
        p.screenshot(os.path.join(self.out, "phone_landscape.png"))
        b.close_page(p)

    def case_keyboard_resize_fullscreen(self, b):
        p = b.new_page()
        p.viewport(1000, 500)
        p.navigate(self.url(scene="1", seed="4"))
        self.wait_started(p)
        p.key(" ", "Space", 32)  # the first key starts the page like a tap
        check(p.evaluate("getComputedStyle(document.getElementById('start')).display") == "none",
              "\"Tap to start\" stayed after a key")
        p.pump(2.5)
        p.key(" ", "Space", 32)
        p.pump(0.15)
        hj = self.dump_now(p)["state"]["Hanuman_jump"]
        check(hj["fingercount"] == 1 and hj["instance"]["velocity"][1] > 0, "Space did not make the rider jump")
        p.pump(1.5)
        p.key("Escape", "Escape", 27)
        p.pump(0.2)
        check(self.dump_now(p)["time_scale"] == 0, "Escape did not pause the ride")
        # The canvas follows the window, live.
        check(p.evaluate("[Module.canvas.width, Module.canvas.height]") == [1000, 500], "the canvas is not the window")
        p.viewport(700, 700)
        p.pump(0.3)
        check(p.evaluate("[Module.canvas.width, Module.canvas.height]") == [700, 700],
              "the canvas did not follow a resized window")
        p.screenshot(os.path.join(self.out, "square_window.png"))
        # The fullscreen button.
        box = p.evaluate("(r => [r.x + r.width / 2, r.y + r.height / 2])"
                         "(document.getElementById('fullscreen').getBoundingClientRect())")
        p.click(*box)
        p.pump(0.3)
        check(p.evaluate("!!document.fullscreenElement"), "the fullscreen button did not go fullscreen")
        b.close_page(p)

    def case_fullscreen_button_clear_of_the_game(self, b):
        # The game's top-right buttons on the 1280x720 picture: the ride's pause
        # (1164..1260 x 20..116) and the home screen's advert with its caption
        # (1150..1260 x 22..160). The page's button must cover neither.
        p = b.new_page()
        for w, h in [(1280, 720), (1920, 1080), (854, 480), (640, 360)]:
            p.viewport(w, h)
            p.navigate(self.url(scene="Homepage"))
            self.wait_started(p)
            r = p.evaluate("(r => [r.left, r.top, r.right, r.bottom])"
                           "(document.getElementById('fullscreen').getBoundingClientRect())")
            u = min(w / 1280, h / 720)
            ox, oy = (w - 1280 * u) / 2, (h - 720 * u) / 2
            for name, (x0, y0, x1, y1) in [("pause", (1164, 20, 1260, 116)), ("advert", (1150, 22, 1260, 160))]:
                clear = r[3] <= oy + y0 * u or r[1] >= oy + y1 * u or r[2] <= ox + x0 * u or r[0] >= ox + x1 * u
                check(clear, f"in a {w}x{h} window the fullscreen button {r} covers the {name} button")
        b.close_page(p)

    def wait_focus(self, page, want, what, timeout=20):
        """Waits (the page running in real time) for the focus ring on `want` ("" hidden)."""
        deadline = time.monotonic() + timeout
        while True:
            d = self.dump_now(page)
            got = d["focus"] or ""
            if got == want:
                return d
            if time.monotonic() > deadline:
                raise Failure(f"{what}: the focus is on {got!r} in scene {d['scene']!r}, not on {want!r}")
            page.pump(0.05)

    def case_keyboard_focus_ring(self, b):
        p = b.new_page()
        p.navigate(self.url())
        self.wait_started(p)
        p.key("Shift", "ShiftLeft", 16)  # starts the page, and is no game key
        self.wait_focus(p, "select_lvl.play", "the home screen")
        keys = [  # (key, code, key code[, with Shift]), the focus after it, what it checks
            (("ArrowDown", "ArrowDown", 40), "Upgrade.Upgrade_click", "Down"),
            (("ArrowUp", "ArrowUp", 38), "select_lvl.play", "Up"),
            (("ArrowDown", "ArrowDown", 40), "Upgrade.Upgrade_click", "Down again"),
            (("Enter", "Enter", 13), "upgradeController.PurchaseSamosa", "Enter opening the shop"),
            (("Tab", "Tab", 9), None, "Tab in the shop"),
            (("ArrowRight", "ArrowRight", 39), "Upgrade.Exit_upgrade", "Tab then Right in the shop"),
            (("Enter", "Enter", 13), "select_lvl.play", "Enter leaving the shop"),
            (("ArrowDown", "ArrowDown", 40), "Upgrade.Upgrade_click", "Down to the shop"),
            (("Enter", "Enter", 13), "upgradeController.PurchaseSamosa", "Enter opening the shop again"),
            (("Escape", "Escape", 27), "select_lvl.play", "Escape closing the shop"),
            (("Tab", "Tab", 9), None, "Tab"),
            (("Tab", "Tab", 9, True), "select_lvl.play", "Tab then Shift+Tab"),
            (("Escape", "Escape", 27), "select_lvl.no", "Escape asking to leave"),
            (("ArrowLeft", "ArrowLeft", 37), "select_lvl.yes", "Left in the leave dialog"),
        ]
        for k, want, what in keys:
            p.key(*k)
            if want is not None:
                self.wait_focus(p, want, what)
            else:
                p.pump(0.1)
        # Tab and the arrows stay with the game: the page's focus is still on the canvas.
        check(p.evaluate("document.activeElement === Module.canvas"), "Tab moved the page's focus off the game")
        b.close_page(p)

    # A controller cannot be plugged into headless chromium: the page's Gamepad
    # API is given one (navigator.getGamepads and the "gamepadconnected" event,
    # as a browser reports a plugged-in "standard" pad); from there SDL's own
    # joystick and game controller code carries its buttons and stick to the game.
    FAKE_PAD = """(() => {
      const pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                   timestamp: 1, axes: [0, 0, 0, 0], buttons: []};
      for (let i = 0; i < 17; ++i) pad.buttons.push({pressed: false, value: 0});
      window.kcPad = pad;
      navigator.getGamepads = () => [pad];
      window.kcPadSet = (button, axis, value) => {
        if (button !== null) pad.buttons[button] = {pressed: value > 0.5, value: value};
        if (axis !== null) pad.axes[axis] = value;
        pad.timestamp += 1;
      };
      const e = new Event('gamepadconnected');
      e.gamepad = pad;
      window.dispatchEvent(e);
    })()"""

    def case_controller_focus_ring(self, b):
        p = b.new_page()
        p.navigate(self.url())
        self.wait_started(p)
        p.key("Shift", "ShiftLeft", 16)
        self.wait_focus(p, "select_lvl.play", "the home screen")
        p.evaluate(self.FAKE_PAD)
        p.pump(0.3)
        # SDL takes the first reading of each axis as the stick's rest; a real
        # pad's sensors report one soon after it is plugged in.
        p.evaluate("kcPadSet(null, 0, 0.01); kcPadSet(null, 1, 0.01)")
        p.pump(0.2)

        def press(button=None, axis=None, value=1.0, rest=0.0):
            p.evaluate(f"kcPadSet({json.dumps(button)}, {json.dumps(axis)}, {value})")
            p.pump(0.1)
            p.evaluate(f"kcPadSet({json.dumps(button)}, {json.dumps(axis)}, {rest})")
            p.pump(0.1)

        steps = [  # (button, axis, value), the focus after it, what it checks
            ((13, None, 1.0), "Upgrade.Upgrade_click", "D-pad down"),
            ((12, None, 1.0), "select_lvl.play", "D-pad up"),
            ((None, 1, 1.0), "Upgrade.Upgrade_click", "the left stick down"),
            ((None, 1, -1.0), "select_lvl.play", "the left stick up"),
            ((1, None, 1.0), "select_lvl.no", "B asking to leave"),
            ((14, None, 1.0), "select_lvl.yes", "D-pad left in the leave dialog"),
        ]
        for (button, axis, value), want, what in steps:
            press(button, axis, value)
            self.wait_focus(p, want, what)
        b.close_page(p)

    def case_blur_pauses_and_saves(self, b):
        p = b.new_page()
        p.navigate(self.url(scene="1", seed="2"))
        self.wait_started(p)
        p.evaluate("document.getElementById('start').dispatchEvent(new PointerEvent('pointerdown'))")
        p.pump(1.0)
        self.run_cmd(p, "set stored_coins 1357")
        persisted = p.evaluate("Module.kcPersisted")
        p.evaluate("window.dispatchEvent(new Event('blur'))")
        p.pump(0.5)
        d = self.dump_now(p)
        f1 = d["frame"]
        check(d["objects"]["PausePanel"]["active"] and d["time_scale"] == 0, "leaving the window did not pause the ride")
        p.pump(0.5)
        check(self.dump_now(p)["frame"] == f1, "the ride went on with the window blurred")
        check(p.evaluate("Module.kcPersisted") > persisted, "leaving the window did not save to the browser")
        p.evaluate("window.dispatchEvent(new Event('focus'))")
        p.pump(0.5)
        d = self.dump_now(p)
        check(d["frame"] > f1, "the game did not go on with the focus back")
        check(d["objects"]["PausePanel"]["active"] and d["time_scale"] == 0,
              "the ride ran on with the focus back, before the player resumed")
        p.key("Escape", "Escape", 27)  # back on the pause panel resumes
        p.pump(0.3)
        d = self.dump_now(p)
        check(not d["objects"]["PausePanel"]["active"] and d["time_scale"] == 1, "Escape did not resume the ride")
        b.close_page(p)

    def case_two_tabs_one_saves(self, b):
        # The first tab holds the data folder and saves.
        p = b.new_page()
        p.navigate(self.url(scene="Homepage"))
        self.wait_started(p)
        check(p.evaluate("Module.kcHoldsFolder") is True, "the first tab does not hold the data folder")
        persisted = p.evaluate("Module.kcPersisted")
        self.run_cmd(p, "set stored_coins 4321")
        deadline = time.monotonic() + 10
        while p.evaluate("Module.kcPersisted") == persisted:
            check(time.monotonic() < deadline, "the first tab did not save to the browser")
            p.pump(0.1)
        # A second tab, open at the same time, says so and never copies its progress over.
        q = b.new_page()
        q.navigate(self.url(scene="Homepage"))
        self.wait_started(q)
        check(q.evaluate("Module.kcHoldsFolder") is False, "a second tab holds the data folder too")
        told = [t for _, t in q.console if "open in another tab" in t]
        check(len(told) == 1, f"the second tab said {len(told)} times that it does not save: {told}")
        print("    " + told[0])
        check(q.evaluate("!!document.getElementById('kc-not-saving')"), "the second tab's page does not say so")
        check(self.dump_now(q)["settings"].get("stored_coins") == 4321, "the second tab did not read the saved coins")
        self.run_cmd(q, "set stored_coins 5")
        q.evaluate("window.dispatchEvent(new Event('blur'))")  # a save, which would be copied at once
        q.pump(1.5)
        check(q.evaluate("Module.kcPersisted") == 0, "the second tab copied its progress to the browser")
        journal = q.evaluate("localStorage.getItem('/kovan-cycling/settings.kv.journal') || ''")
        check("stored_coins=5\n" not in journal, "the second tab wrote its progress to the journal")
        # The first tab closes first: whatever the second wrote last would win.
        b.close_page(p)
        b.close_page(q)
        # The next visit has the first tab's coins, and holds the folder again.
        r = b.new_page()
        r.navigate(self.url(scene="Homepage"))
        self.wait_started(r)
        check(r.evaluate("Module.kcHoldsFolder") is True, "the next visit does not hold the data folder")
        coins = self.dump_now(r)["settings"].get("stored_coins")
        check(coins == 4321, f"the next visit has {coins} coins, not the first tab's 4321")
        b.close_page(r)

    @staticmethod
    def run_cmd(page, line):
        r = page.evaluate("Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, %s])"
                          % json.dumps(line))
        check(r == 0, f"the page refused {line!r}")

    def case_no_webgl_message(self, b):
        nb = cdp.Browser(extra_args=["--disable-3d-apis"])
        try:
            p = nb.new_page()
            p.navigate(self.base)
            p.pump(1.0)
            text = p.evaluate("document.getElementById('message').innerText")
            shown = p.evaluate("getComputedStyle(document.getElementById('message')).display")
            check(shown == "flex" and "WebGL" in (text or ""), f"without WebGL the page shows {text!r}")
        finally:
            nb.close()

    def case_home_matches_native(self, b):
        script = ('set stored_coins 2600\nset Image0 2\nset Image3 5\nuntil scene "Homepage" 20\nwait 1\n'
                  'screenshot home\n')
        nb = cdp.Browser()  # a fresh profile: the same saved values as the native run
        try:
            p = nb.new_page()
            _, shots = self.run_script(p, script, seed="1")
            web_png = shots["home"]
        finally:
            nb.close()
        native_png = os.path.join(self.out, "home_native.png")
        self.run_native(script.replace("screenshot home", "screenshot " + native_png), "--seed", "1")
        with open(os.path.join(self.out, "home_browser.png"), "wb") as f:
            f.write(web_png)
        with open(native_png, "rb") as f:
            native = f.read()
        # Compared in a page: both pictures drawn on a 2D canvas, pixel by pixel.
        p = b.new_page()
        p.navigate(self.base.replace("index.html", "") + "kovan-cycling.js")  # any same-origin page
        stats = p.evaluate("""(async () => {
            const load = src => new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i);
                                                           i.onerror = bad; i.src = src; });
            const a = await load('data:image/png;base64,%s'), b = await load('data:image/png;base64,%s');
            if (a.width !== b.width || a.height !== b.height) return {size: [a.width, a.height, b.width, b.height]};
            const px = img => { const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
                                const g = c.getContext('2d'); g.drawImage(img, 0, 0);
                                return g.getImageData(0, 0, img.width, img.height).data; };
            const da = px(a), db = px(b);
            let sum = 0, off = 0;
            for (let i = 0; i < da.length; i += 4) {
              const d = Math.max(Math.abs(da[i] - db[i]), Math.abs(da[i + 1] - db[i + 1]), Math.abs(da[i + 2] - db[i + 2]));
              sum += d; if (d > 48) off++;
            }
            return {mean: sum / (da.length / 4), off: off / (da.length / 4), w: a.width, h: a.height};
        })()""" % (base64.b64encode(web_png).decode(), base64.b64encode(native).decode()))
        b.close_page(p)
        check("size" not in stats, f"picture sizes differ: {stats.get('size')}")
        print(f"    home screen, browser against native: mean difference {stats['mean']:.2f} of 255, "
              f"{stats['off'] * 100:.2f}% of pixels off by more than 48")
        check(stats["mean"] < 4 and stats["off"] < 0.02, f"the pictures differ: {stats}")

    @contextlib.contextmanager
    def own_server(self):
        """kovan-services beside the native build, serving the page on a free
        loopback port with its verifier on (its default threads); yields its origin."""
        server = os.path.join(os.path.dirname(self.native), "kovan-services")
        check(os.path.isfile(server), "no kovan-services beside " + self.native)
        with tempfile.TemporaryDirectory() as data:
            proc = subprocess.Popen([server, "--listen", "127.0.0.1:0", "--web", self.web, "--data-dir", data,
                                     "--quiet"], stdout=subprocess.PIPE, text=True)
            try:
                m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", proc.stdout.readline())
                check(m is not None, "kovan-services did not say where it listens")
                yield f"http://127.0.0.1:{m.group(1)}"
            finally:
                proc.terminate()
                proc.wait(10)

    def case_board_from_own_server(self, b):
        """The page served by kovan-services --web signs in on its own origin and
        its leaderboard screen shows the server's board (state "shown", not
        "offline")."""
        with self.own_server() as origin:
            nb = cdp.Browser()
            try:
                p = nb.new_page()
                p.navigate(origin + "/index.html")
                self.wait_started(p, 60)
                p.pump(1)
                p.click(640, 316)  # "Tap to start": a visitor's page waits for a first tap
                p.pump(2)
                deadline = time.monotonic() + 30
                while True:
                    # Pressed again until it opens: the home screen's first advert may be over it.
                    p.evaluate("Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, %s])"
                               % json.dumps("click MainMenuManager.ShowLeaderBoardUI"))
                    p.pump(0.5)
                    online = self.dump_now(p).get("services", {})
                    shown = online.get("board", {}).get("all", {}).get("state") == "shown"
                    if online.get("signed_in") and online.get("screen") == "leaderboard" and shown:
                        break
                    check(time.monotonic() < deadline, "the page did not sign in and read the board: "
                          + json.dumps(online)[:300])
                    p.pump(0.5)
                p.screenshot(os.path.join(self.out, "board_from_own_server.png"))
            finally:
                nb.close()
        print(f"    signed in on {origin} as {(online.get('player') or {}).get('name')!r}, the board shown")

    def case_pinned_ride_hash(self, b):
        """The seeded ten-minute autoplay ride of the native determinism test ends
        in the same final dump in the page: the same FNV-1a hash, read from that
        test so the two cannot drift apart."""
        source = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "app", "DeterminismTest.cpp")
        with open(source) as f:
            m = re.search(r"pinned = 0x([0-9a-f]+)ull", f.read())
        check(m is not None, "no pinned hash in " + source)
        pinned = int(m.group(1), 16)
        nb = cdp.Browser()
        try:
            p = nb.new_page()
            p.navigate(self.url("wait 600\ndump\n", seed="11", autoplay="1"))
            p.wait_console(lambda t: t.startswith(DONE) or t.startswith(FAILED), 300)
            lines = [t for _, t in p.console if t.startswith("{")]
        finally:
            nb.close()
        check(len(lines) == 1, f"{len(lines)} dump lines from the ride, one expected")
        h = 0xcbf29ce484222325
        for c in lines[0].encode():
            h = ((h ^ c) * 0x100000001b3) & 0xffffffffffffffff
        print(f"    final dump hash 0x{h:016x}, pinned 0x{pinned:016x}")
        check(h == pinned, f"the page's ride ends in dump hash 0x{h:016x}, natively pinned 0x{pinned:016x}: "
              + lines[0][:300])

    def case_hour_ride_same_as_native(self, b):
        """The seeded one-hour autoplay ride (the pinned ride's seed, from the
        start-up screen) ends in the same final dump in the page as natively,
        compared whole, byte for byte. The native ride runs meanwhile."""
        script = "wait 3600\ndump\n"
        with tempfile.TemporaryDirectory() as data, tempfile.TemporaryFile("w+") as err:
            env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
            start = time.monotonic()
            native = subprocess.Popen([self.native, "--headless", "--data-dir", data, "--seed", "11", "--autoplay",
                                       "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err,
                                      text=True, env=env)
            try:
                native.stdin.write(script)
                native.stdin.close()
                nb = cdp.Browser()
                try:
                    p = nb.new_page()
                    # Of the plain lines only the dump and the script's last word reach the
                    # console (errors all do): the game's information lines, one a frame for
                    # much of the ride, would cost the page and this driver more than the ride.
                    p.send("Page.addScriptToEvaluateOnNewDocument", {"source": """(() => {
                        const log = console.log.bind(console);
                        console.log = t => { if (/^[{]|^kovan-cycling: script /.test(String(t))) log(t); };
                    })()"""})
                    p.navigate(self.url(script, seed="11", autoplay="1"))
                    p.wait_console(lambda t: t.startswith(DONE) or t.startswith(FAILED), 600)
                    page_s = time.monotonic() - start
                    web = [t for _, t in p.console if t.startswith("{")]
                finally:
                    nb.close()
                out = native.stdout.read()
                check(native.wait(600) == 0, "the native ride failed: " + (err.seek(0) or err.read())[-500:])
                native_s = time.monotonic() - start
            finally:
                if native.poll() is None:
                    native.kill()
                    native.wait()
        ours = [line for line in out.splitlines() if line.startswith("{")]
        check(len(web) == 1 and len(ours) == 1, f"{len(web)} dumps in the page, {len(ours)} natively; one expected")
        print(f"    one hour of play: {page_s:.0f} s in the page ({3600 / page_s:.0f}x real time), the native "
              f"ride (run meanwhile) done by {native_s:.0f} s; final dumps of {len(ours[0])} bytes")
        if web[0] != ours[0]:
            w, n = json.loads(web[0]), json.loads(ours[0])
            differ = [k for k in sorted(set(w) | set(n)) if w.get(k) != n.get(k)]
            where = ("they differ in " + ", ".join(differ) + "; first: page " + json.dumps(w.get(differ[0]))[:200] +
                     ", native " + json.dumps(n.get(differ[0]))[:200]) if differ else "they differ in their text only"
            raise Failure("the page's one-hour ride ends in another dump than the native one: " + where)

    # Rides the page plays and posts to its own server: the bot's (which jumps
    # every obstacle of a ten-minute ride), left from the pause panel, and a
    # player's that crashes at the first obstacle and ends on the game-over panel.
    PAGE_RIDES = [
        ("autoplay, left from the pause panel", {"seed": "7", "autoplay": "1"},
         'until scene "1" 60\nwait 20\nclick MainMenuManager.Pause\nwait 0.5\nclick major_distance.home\nwait 0.2\n'),
        ("a crash and the game-over panel", {"seed": "3"},
         'set HelpCounter 2\nuntil scene "Homepage" 30\nclick select_lvl.play\nuntil scene "1" 30\nwait 20\n'
         'until state.Coin_Genrator.deadValue 1 60\nwait 2\nclick Coin_Genrator.noContinue\n'
         'until objects.GameOverPanel.active true 30\nwait 1\nclick major_distance.home\nuntil scene "Homepage" 20\n'),
    ]

    def case_ride_from_page_verifies(self, b):
        """A ride recorded in the page verifies natively: the page served by
        kovan-services --web plays a ride, posts its score with the ride's
        recording, the server replays it and counts it; the page learns the
        verdict on its own, the board (the server's and the page's screen)
        has the score."""
        with self.own_server() as origin:
            for name, query, script in self.PAGE_RIDES:
                p = b.new_page()
                p.navigate(origin + "/index.html?" + urllib.parse.urlencode(dict(query, script=script),
                                                                          quote_via=urllib.parse.quote))
                p.wait_console(lambda t: t.startswith(DONE) or t.startswith(FAILED), 120)
                self.collect(p)  # a failed script says why
                deadline = time.monotonic() + 60
                while True:
                    online = self.dump_now(p)["services"]
                    posted = online.get("scores_posted") or []
                    if posted and posted[0].get("state") in ("verified", "rejected", "refused"):
                        break
                    check(time.monotonic() < deadline, f"{name}: no verdict in the page: " + json.dumps(online)[:400])
                    p.pump(0.25)
                first = posted[0]
                check(first["state"] == "verified", f"{name}: the page's ride was {first['state']}: "
                      + str(first.get("reason")))
                check(first.get("reason") == f"replayed to {first['score']} m", f"{name}: the reason {first!r}")
                with urllib.request.urlopen(f"{origin}/v1/leaderboards/{first['leaderboard']}?limit=100") as r:
                    top = json.load(r)["top"]
                mine = [row["score"] for row in top if row["player"] == online["player"]["id"]]
                check(mine == [first["score"]], f"{name}: the server's board has {mine} for the page's player")
                print(f"    {name}: {first['score']} m posted from the page, {first['reason']}")
                if "autoplay" not in query:  # the bot rides on; a player's page is home to open the board
                    self.open_board(p, lambda s: any(r["me"] and r["score"] == first["score"]
                                                     for r in s["board"]["all"]["rows"]))
                    verdict = self.dump_now(p)["services"]["verdict"]
                    check(verdict["state"] == "verified", f"the page's screen has {verdict}")
                    p.screenshot(os.path.join(self.out, "ride_verified_from_page.png"))
                b.close_page(p)

    def open_board(self, p, shown, timeout=30):
        """Opens the page's leaderboard screen until its dump satisfies `shown`."""
        deadline = time.monotonic() + timeout
        while True:
            # Pressed again until it opens: the home screen's first advert may be over it.
            p.evaluate("Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, %s])"
                       % json.dumps("click MainMenuManager.ShowLeaderBoardUI"))
            p.pump(0.5)
            online = self.dump_now(p).get("services", {})
            if online.get("signed_in") and online.get("screen") == "leaderboard" and shown(online):
                return online
            check(time.monotonic() < deadline, "the page did not show the board: " + json.dumps(online)[:300])
            p.pump(0.5)

    def case_same_dumps_as_native(self, b):
        script = ('wait 2\ntap\nwait 0.7\ntap\nwait 3\ndump\nset stored_coins 12\nwait 2\ndump\n'
                  'spawn Cone -4.6 -3.05\nuntil state.Coin_Genrator.deadValue 1 4\nwait 1\ndump\n')
        native = self.run_native(script, "--scene", "1", "--seed", "11")
        nb = cdp.Browser()
        try:
            p = nb.new_page()
            web, _ = self.run_script(p, script, scene="1", seed="11")
        finally:
            nb.close()
        check(len(web) == len(native), f"{len(web)} dumps in the browser, {len(native)} natively")
        fields = {
            "scene": lambda d: d["scene"],
            "distance": lambda d: d["state"]["major_distance"]["start"],
            "coins": lambda d: d["state"]["Coin_Genrator"]["count_coin"],
            "deadValue": lambda d: d["state"]["Coin_Genrator"]["deadValue"],
            "settings": lambda d: d["settings"],
        }
        differ = []
        for i, (w, n) in enumerate(zip(web, native)):
            for name, get in fields.items():
                if get(w) != get(n):
                    differ.append(f"dump {i + 1} {name}: browser {get(w)!r}, native {get(n)!r}")
        print("    compared " + ", ".join(f"{k}={fields[k](web[-1])!r}" for k in ("scene", "distance", "coins",
                                                                               "deadValue")))
        check(not differ, "; ".join(differ))

    def run(self, only, engine_names):
        start = time.monotonic()
        passed, failed = self.run_chromium(only)
        versions = []
        for name in engine_names:
            t = time.monotonic()
            p, f, version = engine_cases.EngineCases(self.web, self.out, name).run(only)
            if version:
                versions.append(version)
                print(f"{name}: {p} of {p + len(f)} phone cases passed in {time.monotonic() - t:.0f} s", flush=True)
            passed += p
            failed += f
        print("engines: " + ", ".join(versions))
        print(f"browser suite: {time.monotonic() - start:.0f} s")
        print(f"{passed} of {passed + len(failed)} browser cases passed" + (": failed " + ", ".join(failed) if failed else ""))
        print(f"{passed} passed, {len(failed)} failed")
        return 1 if failed else 0

    def run_chromium(self, only):
        cases = [(n[5:], getattr(self, n)) for n in dir(self) if n.startswith("case_")]
        order = ["startup_to_homepage", "help_once_and_slideshow", "ride_crash_game_over", "shop",
                 "value_survives_reload_and_close", "damaged_storage", "two_tabs_one_saves", "phone_touch",
                 "keyboard_resize_fullscreen", "keyboard_focus_ring", "controller_focus_ring", "blur_pauses_and_saves", "no_webgl_message",
                 "home_matches_native", "same_dumps_as_native", "pinned_ride_hash", "hour_ride_same_as_native",
                 "board_from_own_server", "ride_from_page_verifies"]
        cases.sort(key=lambda c: order.index(c[0]) if c[0] in order else len(order))
        if only:
            cases = [c for c in cases if c[0] in only]
        failed = []
        if not cases:
            self.server.shutdown()
            return 0, failed
        b = cdp.Browser()
        try:
            for name, fn in cases:
                start = time.monotonic()
                try:
                    fn(b)
                    print(f"PASS {name} ({time.monotonic() - start:.1f} s)", flush=True)
                except Exception as e:  # a failure of one case is reported, the others still run
                    failed.append(name)
                    detail = str(e) if isinstance(e, (Failure, TimeoutError)) else traceback.format_exc()
                    print(f"FAIL {name}: {detail}", flush=True)
                    for pg in list(b.pages):
                        b.close_page(pg)
        finally:
            b.close()
            self.server.shutdown()
        print(f"chromium: {len(cases) - len(failed)} of {len(cases)} cases passed", flush=True)
        return len(cases) - len(failed), failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", default="build/web")
    ap.add_argument("--native", required=True)
    ap.add_argument("--out", default="build/web-test")
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--engines", default="chromium,firefox,webkit", help="the engines of the phone cases")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    names = [n for n in a.engines.split(",") if n]
    unknown = [n for n in names if n not in engine_cases.EngineCases.CASES]
    if unknown:
        ap.error("unknown engines: " + ", ".join(unknown))
    return Suite(os.path.abspath(a.web), os.path.abspath(a.native), a.out).run(a.only, names)


if __name__ == "__main__":
    sys.exit(main())
