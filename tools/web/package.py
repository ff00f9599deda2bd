#!/usr/bin/python3
"""Puts the browser page together in one folder that any static host serves.

    build/web/
      index.html                             the page
      kovan-cycling.js .wasm .worker.js      the game on threads (isolated pages)
      kovan-cycling-nothreads.js .wasm       the game without threads (any page)
      kovan-cycling.data .data.js            the packed content, one for both builds
      manifest.webmanifest, icon-*.png       what a phone installs the page with
      sw.js, version.json                    the service worker, and this version's files
      *.gz *.br                              each compressible file pre-compressed

The content packed for the page differs from content/ in three ways, for the
page only (the desktop game keeps its files): the sounds are Ogg Vorbis
(oggenc; the scene files name the .ogg instead of the .wav), the font holds
only the glyphs the game draws (fontTools' subsetter), and ASSETS.md stays out.

The version is a hash of every file the page is made of; version.json lists
it with the files and their SHA-256, and the page asks for each of its files
as its version's ("?v="), so the service worker keeps versions whole, checks
what it fetched and never mixes two.

Usage: package.py --threads DIR --nothreads DIR [--content content] [--page app/web]
                  [--stage build/web-stage] [--out build/web] [--note TEXT]
(--note puts a comment into the page: a new version with the same game, for tests.)
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FILE_PACKAGER = "/usr/share/emscripten/tools/file_packager.py"
THEME_COLOUR = "#f29e0c"  # the icon's rim
BACKGROUND = "#10131a"    # the page's own background
# Where the game's texts come from: the scenes and configuration, and the
# string literals of its code (the game's, the engine's simulated screens).
TEXT_SOURCES = ["content/scenes", "content/config", "run", "frontend", "mediation", "saved", "sound", "platform", "app"]
# Ogg Vorbis quality (oggenc -q): the sounds are synthesised, mono; at 3 the
# theme keeps its notes clean at about a tenth of the WAV's bytes.
OGG_QUALITY = "3"
# Files smaller than this, or that compress by less than a tenth, are served as they are.
MIN_COMPRESS = 512


def log(text):
    print("package: " + text, flush=True)


def run(cmd, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        sys.exit(f"package: {cmd[0]} failed ({r.returncode}): {r.stderr.strip()[-800:]}")
    return r.stdout


def newer(out, *inputs):
    """Whether `out` exists and is newer than every input."""
    if not os.path.exists(out):
        return False
    t = os.path.getmtime(out)
    return all(os.path.getmtime(i) <= t for i in inputs)


def glyph_text(root):
    """Every character the game may draw: printable ASCII, and whatever else
    its texts hold (none today; a new one is kept by the subset)."""
    chars = {chr(c) for c in range(0x20, 0x7f)}
    for folder in TEXT_SOURCES:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if name.endswith((".json", ".cpp", ".h")):
                    with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                        chars.update(ch for ch in f.read() if ord(ch) > 0x7e and ch != "\ufffd")
    return "".join(sorted(chars))


def stage_content(content, stage):
    """The page's content folder in `stage`; returns the sounds made Ogg Vorbis."""
    converted = []
    keep = set()
    for dirpath, _, files in os.walk(content):
        rel_dir = os.path.relpath(dirpath, content)
        os.makedirs(os.path.join(stage, rel_dir), exist_ok=True)
        for name in sorted(files):
            src = os.path.join(dirpath, name)
            rel = os.path.normpath(os.path.join(rel_dir, name))
            if rel == "ASSETS.md":
                continue
            if rel.startswith("sounds" + os.sep) and name.endswith(".wav"):
                rel = rel[:-4] + ".ogg"
                out = os.path.join(stage, rel)
                if not newer(out, src):
                    # A fixed stream serial number: the same input gives the same bytes.
                    run(["oggenc", "-Q", "-q", OGG_QUALITY, "--serial", "1", "-o", out, src])
                converted.append(name[:-4])
            elif rel.endswith(".ttf"):
                out = os.path.join(stage, rel)
                if not newer(out, src, __file__):
                    text = glyph_text(ROOT)
                    run(["/usr/bin/python3", "-m", "fontTools.subset", src, "--output-file=" + out,
                         "--text=" + text, "--layout-features=*", "--name-IDs=*", "--name-legacy",
                         "--notdef-glyph", "--notdef-outline", "--glyph-names"])
            else:
                out = os.path.join(stage, rel)
                if not newer(out, src):
                    shutil.copy2(src, out)
            keep.add(rel)
    # The scene files name the converted sounds.
    for rel in sorted(keep):
        if rel.startswith("scenes" + os.sep) and rel.endswith(".json"):
            path = os.path.join(stage, rel)
            with open(os.path.join(content, rel), encoding="utf-8") as f:
                text = f.read()
            for stem in converted:
                text = text.replace(f'"{stem}.wav"', f'"{stem}.ogg"')
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    # Whatever an older content folder left in the stage goes.
    for dirpath, _, files in os.walk(stage):
        for name in files:
            rel = os.path.relpath(os.path.join(dirpath, name), stage)
            if rel not in keep:
                os.remove(os.path.join(dirpath, name))
    return converted


def pack_content(stage, out):
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    run(["/usr/bin/python3", FILE_PACKAGER, os.path.join(out, "kovan-cycling.data"), "--preload", stage + "@/content",
         "--js-output=" + os.path.join(out, "kovan-cycling.data.js")], env=env, cwd=out)


ICONS = [  # file, size, maskable
    ("icon-192.png", 192, False),
    ("icon-512.png", 512, False),
    ("icon-maskable-512.png", 512, True),
]


def maskable_svg(icon_svg):
    """The icon on a full square of the theme colour, within the middle 80 %
    (the safe zone a phone's mask keeps whatever its shape)."""
    with open(icon_svg, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"<svg\b[^>]*>", text)
    vb = re.search(r'viewBox="([^"]+)"', m.group(0))
    x, y, w, h = (float(v) for v in vb.group(1).split())
    inner = text[m.end():text.rindex("</svg>")]
    size = max(w, h)
    scale = 0.8
    off = size * (1 - scale) / 2
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size:g}" height="{size:g}" viewBox="0 0 {size:g} {size:g}">'
            f'<rect width="{size:g}" height="{size:g}" fill="{BACKGROUND}"/>'
            f'<g transform="translate({off:g},{off:g}) scale({scale:g}) translate({-x:g},{-y:g})">{inner}</g></svg>')


def make_icons(icon_svg, stage, out):
    masked = os.path.join(stage, "..", "icon-maskable.svg")
    with open(masked, "w", encoding="utf-8") as f:
        f.write(maskable_svg(icon_svg))
    for name, size, is_maskable in ICONS:
        run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", os.path.join(out, name),
             masked if is_maskable else icon_svg])


def manifest():
    return {
        "name": "Kovan Cycling",
        "short_name": "Kovan Cycling",
        "description": "A side-scrolling cycling runner: jump, collect coins, dodge the traffic.",
        "start_url": "./index.html",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "theme_color": THEME_COLOUR,
        "background_color": BACKGROUND,
        "icons": [{"src": name, "sizes": f"{size}x{size}", "type": "image/png",
                   "purpose": "maskable" if is_maskable else "any"} for name, size, is_maskable in ICONS],
    }


def compress(path, cache):
    """Writes path.gz and path.br beside it when they are worth serving (made
    once for each file's bytes, kept in `cache`); the names written."""
    with open(path, "rb") as f:
        data = f.read()
    made = []
    if len(data) < MIN_COMPRESS:
        return made
    key = hashlib.sha256(data).hexdigest()
    os.makedirs(cache, exist_ok=True)
    for ext in (".gz", ".br"):
        kept = os.path.join(cache, key + ext)
        if not os.path.exists(kept):
            if ext == ".gz":
                packed = gzip.compress(data, 9, mtime=0)
            elif shutil.which("brotli"):
                run(["brotli", "-q", "11", "-f", "-o", kept + ".tmp", path])
                with open(kept + ".tmp", "rb") as f:
                    packed = f.read()
                os.remove(kept + ".tmp")
            else:
                continue
            with open(kept + ".tmp", "wb") as f:
                f.write(packed)
            os.replace(kept + ".tmp", kept)
        if os.path.getsize(kept) <= len(data) * 0.9:
            shutil.copyfile(kept, path + ext)
            made.append(path + ext)
    return made


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def finish(folder, page_dir, note="", cache=os.path.join(ROOT, "build", "web-stage", "compressed")):
    """Writes the page (index.html, carrying its version), the service
    worker and version.json (the version and every file with its SHA-256)
    into `folder`, which holds every other file already, and compresses
    every file. The version
    hashes every other file and the page's text (its version line aside), so
    any change makes a new one; `note` puts a comment into the page (a new
    version of the same game). Returns the version, the bytes as they are,
    the bytes as the smallest of each file's encodings, and the files."""
    for name in os.listdir(folder):
        if name.endswith((".gz", ".br")) or name in ("index.html", "sw.js", "version.json"):
            os.remove(os.path.join(folder, name))
    with open(os.path.join(page_dir, "index.html"), encoding="utf-8") as f:
        page = f.read()
    if note:
        page = page.replace("</head>", f"<!-- {note} -->\n</head>", 1)
    names = sorted(os.listdir(folder))
    h = hashlib.sha256()
    for name in names:
        h.update(name.encode() + b"\0" + bytes.fromhex(sha256(os.path.join(folder, name))))
    h.update(page.encode())
    version = h.hexdigest()[:16]
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(page.replace("@KC_VERSION@", version))
    names.append("index.html")
    listed = {name: {"sha256": sha256(os.path.join(folder, name)), "size": os.path.getsize(os.path.join(folder, name))}
              for name in sorted(names)}
    # The worker's code is the same for every version; version.json says
    # which files make this one.
    shutil.copyfile(os.path.join(page_dir, "sw.js"), os.path.join(folder, "sw.js"))
    with open(os.path.join(folder, "version.json"), "w", encoding="utf-8") as f:
        json.dump({"version": version, "files": listed}, f, indent=1, sort_keys=True)
        f.write("\n")
    raw = packed = 0
    for name in sorted(listed) + ["sw.js", "version.json"]:
        path = os.path.join(folder, name)
        made = compress(path, cache)
        raw += os.path.getsize(path)
        packed += min([os.path.getsize(m) for m in made] + [os.path.getsize(path)])
    return version, raw, packed, len(listed) + 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--threads", required=True, help="the threaded build's folder (kovan-cycling.js ...)")
    ap.add_argument("--nothreads", required=True, help="the unthreaded build's folder (kovan-cycling-nothreads.js ...)")
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    ap.add_argument("--page", default=os.path.join(ROOT, "app", "web"))
    ap.add_argument("--stage", default=os.path.join(ROOT, "build", "web-stage", "content"))
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--note", default="")
    a = ap.parse_args()

    stage, out = os.path.abspath(a.stage), os.path.abspath(a.out)
    os.makedirs(stage, exist_ok=True)
    tmp = out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)

    sounds = stage_content(a.content, stage)
    log(f"content staged in {stage} ({len(sounds)} sounds as Ogg Vorbis, the font cut to the game's glyphs)")
    pack_content(stage, tmp)
    for folder, names in ((a.threads, ["kovan-cycling.js", "kovan-cycling.wasm", "kovan-cycling.worker.js"]),
                          (a.nothreads, ["kovan-cycling-nothreads.js", "kovan-cycling-nothreads.wasm"])):
        for name in names:
            shutil.copy2(os.path.join(folder, name), os.path.join(tmp, name))
    make_icons(os.path.join(a.content, "icon", "kovan-cycling.svg"), stage, tmp)
    with open(os.path.join(tmp, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest(), f, indent=2)
        f.write("\n")
    shutil.copy2(os.path.join(a.page, "page.js"), os.path.join(tmp, "page.js"))
    version, raw, packed, count = finish(tmp, a.page, a.note)
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)
    log(f"page version {version} in {out}: {count} files, {raw / 1e6:.2f} MB, "
        f"{packed / 1e6:.2f} MB as the smallest of each file's encodings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
