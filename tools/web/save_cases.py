"""The browser suite's cases about the page's saves (mixed into test_web.Suite).

  - a value written just before the tab is closed or the page navigated away
    (in the same task, or in the frame before) is there at the next load: the
    settings journal beside IndexedDB; a damaged journal is one line, and the
    saved file is used;
  - IndexedDB refusing writes (storage full, a write cut short): the write is
    retried, the player is told once over the game, and once writes go
    through again the stored file holds every change since;
  - records the game did not write (a nested path, a folder, a FIFO, no
    contents, one outside the folder, one in the settings file's place) leave
    the settings and their backup read and saving; so does a database of
    another layout (a newer version, no file store, a store keyed another way,
    dates that are not dates, contents as earlier builds stored them); a
    storage that cannot be read at all is not written over;
  - a link with a script or the bot plays on a store of its own: the visitor's
    saves are neither read nor changed;
  - a bad seed, scene or script in the address is one message, not "Loading..."
    for ever.
"""
import json
import os
import time
import urllib.parse

import cdp
from checks import Failure, check

DB = "/kovan-cycling"
JOURNAL = DB + "/settings.kv.journal"

# Every record of the game's database: key -> {mode, text (contents as text,
# or null), kind of contents}; and the database's stores and version.
READ_DB = """new Promise((ok, bad) => {
  const r = indexedDB.open(%s);
  r.onerror = () => bad(String(r.error));
  r.onsuccess = () => {
    const db = r.result, out = {version: db.version, stores: Array.from(db.objectStoreNames), records: {}};
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return ok(out); }
    const t = db.transaction(['FILE_DATA'], 'readonly'), c = t.objectStore('FILE_DATA').openCursor();
    c.onsuccess = () => {
      const cur = c.result;
      if (!cur) return;
      const v = cur.value || {};
      out.records[String(cur.key)] = {mode: v.mode, kind: Object.prototype.toString.call(v.contents),
        text: ArrayBuffer.isView(v.contents) ? new TextDecoder().decode(v.contents) : null};
      cur.continue();
    };
    t.oncomplete = () => { db.close(); ok(out); };
  };
})""" % json.dumps(DB)

# Runs `body` (JavaScript given `db` and `tx`) in an upgrade of the game's
# database to `version`.
SETUP_DB = """new Promise((ok, bad) => {
  const version = %s;
  const r = version === null ? indexedDB.open(%s) : indexedDB.open(%s, version);
  const run = (db, tx) => { %s };
  r.onupgradeneeded = () => run(r.result, r.transaction);
  r.onerror = () => bad(String(r.error));
  r.onsuccess = () => { const db = r.result; db.close(); ok(db.version); };
})"""

# A record as the game (emscripten's file system) writes it.
FILE_RECORD = "{timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode(%s)}"

# Puts records into the game's file store in a connection of their own.
PUT_RECORDS = """new Promise((ok, bad) => {
  const r = indexedDB.open(%s);
  r.onerror = () => bad(String(r.error));
  r.onsuccess = () => {
    const db = r.result, t = db.transaction(['FILE_DATA'], 'readwrite'), s = t.objectStore('FILE_DATA');
    for (const [k, v] of %s) s.put(v, k);
    t.oncomplete = () => { db.close(); ok(true); };
    t.onabort = () => { db.close(); bad(String(t.error)); };
  };
})"""

# Makes the page's IndexedDB writes fail as a full or refusing storage would:
# kcTestFull "quota" throws the browser's quota error from put(), "abort" has
# the transaction cut short after it; null lets writes through again.
FAILING_WRITES = """(() => {
  if (window.kcTestPut) return;
  const put = IDBObjectStore.prototype.put;
  window.kcTestFull = null;
  window.kcTestRefused = 0;
  window.kcTestPut = put;
  IDBObjectStore.prototype.put = function (...a) {
    if (window.kcTestFull === 'quota') {
      window.kcTestRefused++;
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    const req = put.apply(this, a);
    if (window.kcTestFull === 'abort') {
      window.kcTestRefused++;
      this.transaction.abort();
    }
    return req;
  };
})()"""


def settings_text(values):
    """A settings file's text for `values` (header, lines in key order, checksum line)."""
    import zlib
    body = "#kovan-cycling settings 1\n" + "".join(f"{k}={v}\n" for k, v in sorted(values.items()))
    return body + "#crc32 %08x\n" % (zlib.crc32(body.encode()) & 0xFFFFFFFF)


def values_of(text):
    return {k: int(v) for k, v in (line.split("=", 1) for line in (text or "").splitlines()
                                   if line and not line.startswith("#"))}


class SaveCases:
    # --- helpers -------------------------------------------------------------

    def open_game(self, page, **query):
        """The game's page without a script, started as by a key press, with its home screen up."""
        page.navigate(self.url(**({"scene": "Homepage"} | query)))
        self.wait_started(page)
        page.key("Shift", "ShiftLeft", 16)  # starts the page, and is no game key

    def wait_scene(self, page, scene, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            d = self.dump_now(page)
            if d["scene"] == scene:
                return d
            if time.monotonic() > deadline:
                raise Failure(f"scene {d['scene']!r}, not {scene!r}, after {timeout} s")
            page.pump(0.1)

    @staticmethod
    def wait_persisted(page, before, timeout=10, what="the change was not written to IndexedDB"):
        deadline = time.monotonic() + timeout
        while page.evaluate("Module.kcPersisted") <= before:
            check(time.monotonic() < deadline, what)
            page.pump(0.05)

    def write_saved(self, page, line):
        """Runs a `set` in the page and waits until IndexedDB has it."""
        before = page.evaluate("Module.kcPersisted")
        self.run_cmd(page, line)
        self.wait_persisted(page, before)

    def leave_and_reload(self, page, js):
        """Runs `js` (which navigates the page away) and waits for the game to start again."""
        page.evaluate("window.kcOldPage = true; " + js)
        deadline = time.monotonic() + 30
        while True:
            check(time.monotonic() < deadline, "the page did not load again")
            try:
                if page.evaluate("window.kcOldPage === undefined && !!window.Module"):
                    break
            except RuntimeError:
                pass  # between two documents
            page.pump(0.05)
        page.console.clear()
        self.wait_started(page)

    @staticmethod
    def stored(page):
        return page.evaluate(READ_DB)

    def stored_values(self, page, name="settings.kv"):
        rec = self.stored(page)["records"].get(DB + "/" + name)
        check(rec is not None and rec["text"] is not None, f"IndexedDB holds no {name}")
        return values_of(rec["text"])

    @staticmethod
    def errors(page, *words):
        return [t for k, t in page.console if k in ("error", "exception") and all(w in t for w in words)]

    @staticmethod
    def same_origin_blank(page, base):
        """A page of the game's origin that is not the game (to set its storage up first)."""
        page.navigate(base.replace("index.html", "") + "kovan-cycling.js")
        page.pump(0.3)

    # --- an instant close ----------------------------------------------------

    def case_saves_survive_instant_close(self, b):
        nb = cdp.Browser()
        try:
            p = nb.new_page()
            self.open_game(p)
            self.wait_scene(p, "Homepage")
            self.write_saved(p, "set stored_coins 2600")
            # A value written, and the page navigated away in the same task.
            self.leave_and_reload(p, "Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, "
                                  "'set stored_coins 4242']); location.reload()")
            check(self.dump_now(p)["settings"].get("stored_coins") == 4242,
                  "a value written just before a navigation was lost")
            # A value written, then the tab closed at once.
            self.run_cmd(p, "set stored_coins 4343")
            nb.close_page(p)
            p = nb.new_page()
            self.open_game(p)
            check(self.dump_now(p)["settings"].get("stored_coins") == 4343,
                  "a value written just before the tab closed was lost")
            # A purchase made by the game in a frame, and the page reloaded one frame later.
            self.wait_scene(p, "Homepage")
            self.run_cmd(p, "click Upgrade.Upgrade_click")
            p.pump(0.5)
            before = self.dump_now(p)["settings"]
            self.leave_and_reload(p, "Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, "
                                  "'click upgradeController.clickOnButton(1)']); "
                                  "requestAnimationFrame(() => requestAnimationFrame(() => location.reload()))")
            after = self.dump_now(p)["settings"]
            check(after.get("stored_coins", 0) < before.get("stored_coins", 0),
                  f"the coins of a purchase a frame before a reload are lost: {before} then {after}")
            check([k for k in after if k.startswith("Image") and after[k] != before.get(k, 0)],
                  "the level bought a frame before a reload is lost")
            # Once IndexedDB holds the values, the journal is gone.
            p.pump(1.0)
            check(p.evaluate(f"localStorage.getItem({json.dumps(JOURNAL)})") is None,
                  "the journal stayed after IndexedDB had its values")
            # A damaged journal: one line, kept aside, the saved file is used.
            coins = self.stored_values(p)["stored_coins"]
            p.evaluate(f"localStorage.setItem({json.dumps(JOURNAL)}, "
                       f"{json.dumps(settings_text({'stored_coins': 1}).replace('=1', '=7'))})")
            p.reload()
            self.wait_started(p)
            got = self.dump_now(p)["settings"].get("stored_coins")
            errs = self.errors(p, "journal")
            check(got == coins, f"with a damaged journal the game has {got} coins, not the saved {coins}")
            check(len(errs) == 1 and "checksum" in errs[0], f"a damaged journal gave these lines: {errs}")
            check(p.evaluate(f"localStorage.getItem({json.dumps(JOURNAL + '.damaged')})") is not None,
                  "the damaged journal was not kept aside")
            print("    " + errs[0][:200])
        finally:
            nb.close()

    # --- storage that refuses writes --------------------------------------------

    def case_full_storage_then_recovery(self, b):
        for how in ("quota", "abort"):
            nb = cdp.Browser()
            try:
                self.full_storage(nb, how)
            finally:
                nb.close()

    def full_storage(self, nb, how):
        p = nb.new_page()
        self.open_game(p)
        self.wait_scene(p, "Homepage")
        self.write_saved(p, "set stored_coins 100")
        p.evaluate(FAILING_WRITES)
        p.evaluate(f"window.kcTestFull = {json.dumps(how)}")
        persisted = p.evaluate("Module.kcPersisted")
        self.run_cmd(p, "set stored_coins 200")
        p.pump(0.6)
        self.run_cmd(p, "set Image1 4")
        p.pump(4.0)  # the first write and retries after 1 and 2 s all fail
        refused = p.evaluate("window.kcTestRefused")
        check(refused >= 3, f"({how}) {refused} refused writes: a failed write was not retried")
        check(p.evaluate("Module.kcPersisted") == persisted, f"({how}) a refused write counted as written")
        errs = self.errors(p, "could not be written to browser storage")
        check(len(errs) == 1, f"({how}) {len(errs)} console lines about the refused writes: {errs}")
        notices = [t for _, t in p.console if t.startswith("Notice shown:")]
        check(len(notices) == 1, f"({how}) the player was told {len(notices)} times: {notices}")
        if how == "quota":
            check("full" in notices[0], f"a full storage was told as {notices[0]!r}")
            p.screenshot(os.path.join(self.out, "storage_full_notice.png"))
        check(self.stored_values(p)["stored_coins"] == 100, f"({how}) IndexedDB changed while refusing writes")
        # Space freed: the next retry, with no new change, carries both changes.
        p.evaluate("window.kcTestFull = null")
        self.wait_persisted(p, persisted, 20, f"({how}) no write went through after space was freed")
        got = self.stored_values(p)
        check(got.get("stored_coins") == 200 and got.get("Image1") == 4,
              f"({how}) after the storage recovered IndexedDB holds {got}")
        check(any("written to browser storage again" in t for _, t in p.console),
              f"({how}) no line says that saving works again")
        # Failing again later in the visit: retried, not told a second time.
        p.evaluate(f"window.kcTestFull = {json.dumps(how)}")
        persisted = p.evaluate("Module.kcPersisted")
        self.run_cmd(p, "set stored_coins 300")
        p.pump(1.5)
        p.evaluate("window.kcTestFull = null")
        self.wait_persisted(p, persisted, 20, f"({how}) the second failure was not retried")
        check(self.stored_values(p)["stored_coins"] == 300, f"({how}) the second recovery lost the change")
        notices = [t for _, t in p.console if t.startswith("Notice shown:")]
        check(len(notices) == 1, f"({how}) told {len(notices)} times in one visit")
        print(f"    ({how}) {refused} refused writes, told once: {notices[0][len('Notice shown: '):]}")

    # --- records the game did not write ------------------------------------------

    STRAYS = [  # (what, key, JavaScript record, in the settings file's place, named as the game's folder's)
        ("a nested path", DB + "/sub/deeper.txt", FILE_RECORD % '"x"', False, True),
        ("a folder", DB + "/sub", "{timestamp: new Date(), mode: 16877}", False, True),
        ("a FIFO", DB + "/pipe", "{timestamp: new Date(), mode: 4480, contents: new Uint8Array([1])}", False, True),
        ("no contents", DB + "/nothing", "{timestamp: new Date(), mode: 33188, contents: null}", False, True),
        ("contents that are text", DB + "/text", "{timestamp: new Date(), mode: 33188, contents: 'abc'}", False, True),
        ("a record that is no object", DB + "/empty", "null", False, True),
        ("a record outside the folder", "/elsewhere/file", FILE_RECORD % '"x"', False, False),
        ("the settings file with no contents", DB + "/settings.kv",
         "{timestamp: new Date(), mode: 33188, contents: null}", True, True),
    ]

    def case_stray_records(self, b):
        for what, key, record, in_the_way, named in self.STRAYS:
            nb = cdp.Browser()
            try:
                self.stray_record(nb, what, key, record, in_the_way, named)
            finally:
                nb.close()

    def stray_record(self, nb, what, key, record, in_the_way, named):
        p = nb.new_page()
        self.open_game(p)
        self.wait_scene(p, "Homepage")
        # The file and its backup: 556 and 555.
        self.write_saved(p, "set stored_coins 555")
        p.pump(1.1)
        self.write_saved(p, "set stored_coins 556")
        check(self.stored_values(p, "settings.kv.bak").get("stored_coins") == 555, "no backup was stored")
        p.evaluate(PUT_RECORDS % (json.dumps(DB), f"[[{json.dumps(key)}, {record}]]"))
        p.reload()
        self.wait_started(p)
        coins = self.dump_now(p)["settings"].get("stored_coins")
        want = 555 if in_the_way else 556
        check(coins == want, f"with {what} in storage the game starts with {coins} coins, not {want}")
        check(not any("no backup" in t for _, t in p.console), f"with {what} the backup was not read")
        bad = self.errors(p, "settings") + self.errors(p, "could not be read")
        check(not bad, f"with {what}: {bad}")
        lines = [t for _, t in p.console if "did not write" in t]
        check(len(lines) == (1 if named else 0), f"{what}: these lines name records the game did not write: {lines}")
        # Saving goes on, and the stray record is still there (or set aside).
        p.key("Shift", "ShiftLeft", 16)
        self.write_saved(p, "set stored_coins 557")
        # A copy counted above may be one that started before the value was
        # set (the page's first save after its start): the value itself is
        # waited for.
        deadline = time.monotonic() + 10
        while True:
            stored = self.stored(p)["records"]
            rec = stored.get(DB + "/settings.kv")
            if rec and rec["text"] and values_of(rec["text"]).get("stored_coins") == 557:
                break
            check(time.monotonic() < deadline, f"with {what} the next save did not reach IndexedDB")
            p.pump(0.1)
        if in_the_way:
            aside = [k for k in stored if k.startswith(DB + ".aside/settings.kv-")]
            check(len(aside) == 1, f"{what} was not set aside before the save: {sorted(stored)}")
        else:
            check(key in stored, f"{what} was removed from storage")
        print(f"    {what}: " + (lines[0][:160] if lines else "not the game's folder, not read"))

    # --- a database of another layout -------------------------------------------

    def layouts(self):
        saved = json.dumps(settings_text({"stored_coins": 4321, "HelpCounter": 2}))
        return [  # (what, version, upgrade body, coins expected, store kept aside)
            ("a newer version of the same layout", 30,
             "const s = db.createObjectStore('FILE_DATA'); s.createIndex('timestamp', 'timestamp');"
             f"s.put({FILE_RECORD % saved}, {json.dumps(DB + '/settings.kv')});", 4321, None),
            ("no file store", 21, "db.createObjectStore('other').put('something', 'k');", None, None),
            ("a store keyed inside its records", 21,
             "db.createObjectStore('FILE_DATA', {keyPath: 'path'}).put({path: 'x', contents: 1});", None,
             "FILE_DATA.aside-"),
            ("dates that are not dates", 21,
             "const s = db.createObjectStore('FILE_DATA'); s.createIndex('timestamp', 'timestamp');"
             f"s.put({{timestamp: 17, mode: 33188, contents: new TextEncoder().encode({saved})}}, "
             f"{json.dumps(DB + '/settings.kv')});"
             f"s.put({{timestamp: 'today', mode: 33188, contents: new TextEncoder().encode({saved})}}, "
             f"{json.dumps(DB + '/settings.kv.bak')});", 4321, None),
            ("contents as earlier builds stored them (Int8Array)", 21,
             "const s = db.createObjectStore('FILE_DATA'); s.createIndex('timestamp', 'timestamp');"
             f"const b = new TextEncoder().encode({saved});"
             "s.put({timestamp: new Date(), mode: 33188, contents: new Int8Array(b.buffer)}, "
             f"{json.dumps(DB + '/settings.kv')});", 4321, None),
            ("contents as an ArrayBuffer", 21,
             "const s = db.createObjectStore('FILE_DATA');"
             f"s.put({{timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode({saved}).buffer}}, "
             f"{json.dumps(DB + '/settings.kv')});", 4321, None),
            ("no timestamp index", 21,
             f"db.createObjectStore('FILE_DATA').put({FILE_RECORD % saved}, {json.dumps(DB + '/settings.kv')});",
             4321, None),
        ]

    def case_other_database_layouts(self, b):
        for what, version, body, coins, aside in self.layouts():
            nb = cdp.Browser()
            try:
                p = nb.new_page()
                self.same_origin_blank(p, self.base)
                p.evaluate(SETUP_DB % (json.dumps(version), json.dumps(DB), json.dumps(DB), body))
                self.open_game(p)
                got = self.dump_now(p)["settings"].get("stored_coins")
                check(got == coins, f"with {what} the game starts with {got} coins, not {coins}")
                check(not self.errors(p, "could not be read"), f"with {what}: {self.errors(p, 'could not')}")
                self.write_saved(p, "set stored_coins 99")
                db = self.stored(p)
                check(values_of(db["records"][DB + "/settings.kv"]["text"]).get("stored_coins") == 99,
                      f"with {what} the page does not save")
                if aside:
                    check(any(s.startswith(aside) for s in db["stores"]), f"with {what}: stores {db['stores']}")
                if what == "no file store":
                    check("other" in db["stores"], "the database's other store was removed")
                # And the next visit reads what this one saved.
                p.reload()
                self.wait_started(p)
                check(self.dump_now(p)["settings"].get("stored_coins") == 99, f"with {what} a reload lost the save")
                print(f"    {what}: read, saved, read again (version {db['version']}, stores {db['stores']})")
            finally:
                nb.close()

    def case_unreadable_storage_left_as_it_is(self, b):
        nb = cdp.Browser()
        try:
            p = nb.new_page()
            self.open_game(p)
            self.wait_scene(p, "Homepage")
            self.write_saved(p, "set stored_coins 555")
            # Every read of the store fails, as in a broken database.
            hook = p.send("Page.addScriptToEvaluateOnNewDocument", {"source": (
                "IDBObjectStore.prototype.openCursor = function () {"
                " throw new DOMException('The database is broken.', 'UnknownError'); };")})
            p.reload()
            self.wait_started(p)
            errs = self.errors(p, "could not be read from browser storage")
            check(len(errs) == 1, f"an unreadable storage gave these lines: {errs}")
            p.key("Shift", "ShiftLeft", 16)
            self.run_cmd(p, "set stored_coins 1")
            p.pump(1.0)
            check(p.evaluate("Module.kcPersisted") == 0, "a visit that could not read its saves wrote over them")
            check(p.evaluate(f"localStorage.getItem({json.dumps(JOURNAL)})") is None,
                  "a visit that could not read its saves wrote a journal")
            p.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hook["identifier"]})
            p.reload()
            self.wait_started(p)
            check(self.dump_now(p)["settings"].get("stored_coins") == 555, "the saves were lost after an unreadable visit")
            print("    " + errs[0][:200])
        finally:
            nb.close()

    # --- links with a script or the bot ------------------------------------------

    def case_link_leaves_saves_untouched(self, b):
        nb = cdp.Browser()
        try:
            p = nb.new_page()
            self.open_game(p)
            self.wait_scene(p, "Homepage")
            self.write_saved(p, "set stored_coins 77")
            self.write_saved(p, "set Image0 2")
            before = self.stored(p)["records"]
            script = ("dump\nset stored_coins -2147483648\nset Image0 9\nset Image1 9\nframes 2\ndump\n")
            dumps, _ = self.run_script(p, script)
            check("stored_coins" not in dumps[0]["settings"], f"a script read the visitor's saves: {dumps[0]['settings']}")
            check(dumps[1]["settings"].get("stored_coins") == -2147483648, "the script's own store did not take its values")
            p.pump(1.0)
            p.navigate(self.url(scene="1", seed="3", autoplay=""))
            self.wait_started(p)
            p.pump(3.0)
            check(self.dump_now(p)["settings"].get("stored_coins") != 77, "the bot played on the visitor's saves")
            p.pump(0.5)
            check(self.stored(p)["records"] == before, "a link changed what IndexedDB holds")
            check(p.evaluate(f"localStorage.getItem({json.dumps(JOURNAL)})") is None, "a link wrote the journal")
            self.open_game(p)
            s = self.dump_now(p)["settings"]
            check(s.get("stored_coins") == 77 and s.get("Image0") == 2 and "Image1" not in s,
                  f"after a scripted link the visitor has {s}")
        finally:
            nb.close()

    BAD_LINKS = [  # (query, words the message holds)
        ({"seed": "abc"}, ["seed", "whole number"]),
        ({"seed": "-1"}, ["seed", "whole number"]),
        ({"seed": "99999999999999999999"}, ["seed", "whole number"]),
        ({"seed": ""}, ["seed", "whole number"]),
        ({"scene": "Nope"}, ["Nope"]),
        ({"scene": "../../index"}, ["index"]),
        ({"script": "bogus 1\n"}, ["line 1", "bogus"]),
        ({"script": "wait forever\n"}, ["line 1"]),
        ({"script": "frames 2\nset stored_coins\n"}, ["line 2"]),
    ]

    def case_bad_link_parameters(self, b):
        p = b.new_page()
        for query, words in self.BAD_LINKS:
            what = urllib.parse.urlencode(query)[:40]
            p.navigate(self.url(**query))
            deadline = time.monotonic() + 20
            while not p.evaluate("(m => !!m && getComputedStyle(m).display === 'flex')"
                                 "(document.getElementById('message'))"):
                check(time.monotonic() < deadline, f"{what}: no message, the page shows "
                      f"{p.evaluate('document.body.innerText')!r}")
                p.pump(0.1)
            p.pump(0.3)
            text = p.evaluate("document.getElementById('message').innerText")
            loading = p.evaluate("getComputedStyle(document.getElementById('status')).display")
            check(loading == "none", f"{what}: \"Loading...\" is still shown beside the message")
            check(all(w in text for w in words), f"{what}: the message {text!r} does not name the fault")
            shown = [t for _, t in p.console if "cannot start the game" in t]
            check(len(shown) == 1, f"{what}: {len(shown)} messages: {shown}")
            print(f"    {what}: {' '.join(text.split())[:150]}")
        p.screenshot(os.path.join(self.out, "bad_link.png"))
        b.close_page(p)
