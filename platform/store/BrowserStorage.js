// The browser build's storage. The data folder /kovan-cycling is a folder of
// emscripten's in-memory file system whose files are kept in IndexedDB:
// database "/kovan-cycling", store "FILE_DATA", one record a file keyed by its
// path ({timestamp, mode, contents}, the layout of emscripten's IDBFS, so what
// earlier builds saved reads). Before the game starts the folder's files are
// read back (the settings store then loads them like a disk folder, checksum
// and backup included); after each save the game calls Module.kcPersist(),
// which writes every file that differs from what IndexedDB last took, in one
// transaction. Writes never overlap: one asked for while another runs starts
// when it ends.
//
// Only files the game writes are read: records under the folder that are not
// plain files directly in it (a nested path, another file type, no contents)
// are named in one console line and left as they are; one in the way of a file
// the game writes is moved aside to "/kovan-cycling.aside/NAME-TIME" first. A
// database of another layout is read where it can be: a newer version is
// opened as it is, a missing store is added, a store keyed another way is
// renamed aside and a new one made. When nothing can be read, nothing is
// written either (what is stored stays as it is) and the visit plays on its
// values in memory.
//
// A write that fails (storage full, refused) is retried, sooner after a new
// save, else with a growing pause; the player is told once in the game, and
// the next good write carries every change since.
//
// The settings journal: IndexedDB commits some time after a write, so the
// game also writes the whole settings text synchronously to localStorage
// whenever a value changed (after each frame, and when the page is hidden or
// left). At load the game reads it over the saved file (SettingsJournal).
// Once IndexedDB holds the same text the journal is dropped, so a journal that
// is there is never older than the saved file.
//
// A script or the bot (index.html?script=..., &autoplay) plays on a folder of
// its own that is never stored: it starts empty and neither reads nor changes
// the visitor's saved progress.
var kcDataFolder = '/kovan-cycling';
var kcPageArgs = Module['arguments'] || [];
var kcOwnStore = kcPageArgs.indexOf('--script') >= 0 || kcPageArgs.indexOf('--autoplay') >= 0;
var kcFolder = kcOwnStore ? '/kovan-cycling-own' : kcDataFolder;
var kcJournalKey = kcDataFolder + '/settings.kv.journal';
var kcFileStore = 'FILE_DATA';
var kcRegularFile = 32768;  // S_IFREG

// The packed content folder and the data folder, before the page's own arguments.
Module['arguments'] = ['--content-dir', '/content', '--data-dir', kcFolder].concat(kcPageArgs);

var kcSaves = {
  db: null,
  written: {},     // file name -> the bytes IndexedDB holds for it
  strays: {},      // record keys under the folder that are not the game's files
  running: false,  // a write is in flight
  again: false,    // another was asked for meanwhile
  failing: false,  // the last write failed
  told: false,     // the player was told that saves fail
  pause: 0,        // before the next retry, in ms
  timer: null
};
Module.kcPersisted = 0;  // completed writes, for tests

// --- the database ----------------------------------------------------------

// Makes the file store in an upgrade: a store keyed another way (keys inside
// its records) is renamed aside, not used.
function kcPrepareStore(db, tx) {
  var store = null;
  if (db.objectStoreNames.contains(kcFileStore)) {
    store = tx.objectStore(kcFileStore);
    if (store.keyPath !== null || store.autoIncrement) {
      var aside = kcFileStore + '.aside-' + db.version;
      for (var n = 2; db.objectStoreNames.contains(aside); ++n) aside = kcFileStore + '.aside-' + db.version + '-' + n;
      store.name = aside;
      console.warn('kovan-cycling: the browser storage\'s "' + kcFileStore + '" store has another layout; kept as "' +
                   aside + '", saving in a new one');
      store = null;
    }
  }
  if (!store) store = db.createObjectStore(kcFileStore);
  if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
}

// Whether the open database's file store takes records under their own keys.
function kcUsable(db) {
  if (!db.objectStoreNames.contains(kcFileStore)) return false;
  var store = db.transaction([kcFileStore], 'readonly').objectStore(kcFileStore);
  return store.keyPath === null && !store.autoIncrement;
}

// Opens the database at `version` (none: as it is), upgrading it when its
// file store is missing or of another layout; done(err, db).
function kcOpen(version, done) {
  var req;
  try {
    req = version === undefined ? indexedDB.open(kcDataFolder) : indexedDB.open(kcDataFolder, version);
  } catch (e) {
    return done(e);
  }
  req.onupgradeneeded = function () { kcPrepareStore(req.result, req.transaction); };
  req.onsuccess = function () {
    var db = req.result, usable = false;
    try {
      usable = kcUsable(db);
    } catch (e) {
      db.close();
      return done(e);
    }
    if (!usable) {
      var next = db.version + 1;
      db.close();
      if (version !== undefined && version >= next) return done(new Error('the file store cannot be made'));
      return kcOpen(next, done);
    }
    // Another tab upgrading the database, or the browser clearing it: let go,
    // the next write opens it again.
    db.onversionchange = function () { db.close(); if (kcSaves.db === db) kcSaves.db = null; };
    db.onclose = function () { if (kcSaves.db === db) kcSaves.db = null; };
    done(null, db);
  };
  req.onerror = function (e) {
    e.preventDefault();
    // Saved by a newer layout's version: open it as it is.
    if (version !== undefined && req.error && req.error.name === 'VersionError') return kcOpen(undefined, done);
    done(req.error || new Error('the database cannot be opened'));
  };
  req.onblocked = function () { console.warn('kovan-cycling: waiting for another tab of the game to let go of its storage'); };
}

function kcDatabase(done) {
  if (kcSaves.db) return done(null, kcSaves.db);
  kcOpen(21, function (err, db) {
    if (!err) kcSaves.db = db;
    done(err, db);
  });
}

// A record's contents as bytes, or null. Earlier builds stored them as an
// Int8Array (emscripten's file system's own array).
function kcBytes(contents) {
  if (ArrayBuffer.isView(contents)) return new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
  if (contents instanceof ArrayBuffer) return new Uint8Array(contents);
  return null;
}

// The file name of a record the game wrote, or null: a plain file with
// contents, directly in the folder.
function kcFileName(key, value) {
  var prefix = kcDataFolder + '/';
  if (typeof key !== 'string' || key.indexOf(prefix) !== 0) return null;
  var name = key.slice(prefix.length);
  if (name === '' || name === '.' || name === '..' || name.indexOf('/') >= 0) return null;
  if (!value || typeof value !== 'object' || typeof value.mode !== 'number') return null;
  if ((value.mode & 61440) !== kcRegularFile) return null;
  if (kcBytes(value.contents) === null) return null;
  return name;
}

function kcUnderFolder(key) {
  return typeof key === 'string' && key.indexOf(kcDataFolder + '/') === 0;
}

// Reads every record; done(err, files {name: {bytes, time}}, strays [keys]).
function kcReadAll(db, done) {
  var files = {}, strays = [], tx, req;
  try {
    tx = db.transaction([kcFileStore], 'readonly');
    req = tx.objectStore(kcFileStore).openCursor();
  } catch (e) {
    return done(e);
  }
  req.onsuccess = function () {
    var c = req.result;
    if (!c) return;
    var name = kcFileName(c.key, c.value);
    if (name !== null) {
      files[name] = {bytes: kcBytes(c.value.contents), time: c.value.timestamp};
    } else if (kcUnderFolder(c.key)) {
      strays.push(c.key);
    }
    c.continue();
  };
  tx.oncomplete = function () { done(null, files, strays); };
  tx.onabort = function () { done(tx.error || new Error('the read was cut short')); };
}

// --- reading at load ---------------------------------------------------------

function kcLoad(files, strays) {
  Object.keys(files).forEach(function (name) {
    var path = kcFolder + '/' + name, f = files[name];
    try {
      FS.writeFile(path, f.bytes);
      var t = f.time instanceof Date ? f.time.getTime() : (typeof f.time === 'number' ? f.time : NaN);
      if (isFinite(t)) FS.utime(path, t, t);
      kcSaves.written[name] = new Uint8Array(f.bytes);
    } catch (e) {
      console.error('kovan-cycling: the stored file "' + name + '" could not be read back (' + e + '); left as it is');
      strays.push(kcDataFolder + '/' + name);
    }
  });
  strays.forEach(function (key) { kcSaves.strays[key] = true; });
  if (strays.length) {
    console.warn('kovan-cycling: ' + strays.length + (strays.length === 1 ? ' record' : ' records') +
                 ' in the browser storage that the game did not write, left as ' +
                 (strays.length === 1 ? 'it is: ' : 'they are: ') +
                 strays.slice(0, 8).map(function (k) { return JSON.stringify(k); }).join(', ') +
                 (strays.length > 8 ? ' and ' + (strays.length - 8) + ' more' : ''));
  }
}

if (typeof window === 'object' && !Module['ENVIRONMENT_IS_PTHREAD']) {
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(kcFolder);
    if (kcOwnStore) {
      Module.kcStorage = 'own';
      console.log('kovan-cycling: the script plays on a store of its own; the progress saved in this browser is ' +
                  'neither read nor changed');
      return;
    }
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      console.error('kovan-cycling: browser storage unavailable (no IndexedDB); progress lasts for this visit only');
      Module.kcStorage = 'none';
      return;
    }
    addRunDependency('kc-storage');
    var unreadable = function (err) {
      console.error('kovan-cycling: saved progress could not be read from browser storage (' + err +
                    '); progress lasts for this visit only, and what is stored stays as it is');
      Module.kcStorage = 'unreadable';
      removeRunDependency('kc-storage');
    };
    kcDatabase(function (err, db) {
      if (err) return unreadable(err);
      kcReadAll(db, function (err, files, strays) {
        if (err) return unreadable(err);
        kcLoad(files, strays);
        Module.kcStorage = 'indexeddb';
        removeRunDependency('kc-storage');
      });
    });
  });
}

// --- writing -------------------------------------------------------------------

function kcSame(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (var i = 0; i < a.length; ++i)
    if (a[i] !== b[i]) return false;
  return true;
}

// The files that differ from what IndexedDB holds: {put: {name: record}, drop: [names]}, or null.
function kcChanges() {
  var put = {}, drop = [], here = {}, any = false;
  FS.readdir(kcFolder).forEach(function (name) {
    // A temporary file ("settings.kv.tmp-PID-N") is there only in the middle of a save.
    if (name === '.' || name === '..' || /\.tmp(-[^\/]*)?$/.test(name)) return;
    var path = kcFolder + '/' + name, st = FS.stat(path);
    if (!FS.isFile(st.mode)) return;
    here[name] = true;
    var bytes = FS.readFile(path);
    if (kcSame(bytes, kcSaves.written[name])) return;
    put[name] = {timestamp: st.mtime, mode: st.mode, contents: bytes};
    any = true;
  });
  Object.keys(kcSaves.written).forEach(function (name) {
    if (!here[name]) {
      drop.push(name);
      any = true;
    }
  });
  return any ? {put: put, drop: drop} : null;
}

// Writes the changes in one transaction; done(err).
function kcWrite(db, changes, done) {
  var tx, failure = null;
  try {
    tx = db.transaction([kcFileStore], 'readwrite');
  } catch (e) {
    return done(e);
  }
  tx.oncomplete = function () { done(null); };
  tx.onabort = function () { done(failure || tx.error || new Error('the write was cut short')); };
  try {
    var store = tx.objectStore(kcFileStore), stamp = Date.now();
    Object.keys(changes.put).forEach(function (name) {
      var key = kcDataFolder + '/' + name;
      if (kcSaves.strays[key]) {
        // A record the game did not write is in the way: moved aside first.
        var old = store.get(key);
        old.onsuccess = function () {
          if (old.result !== undefined) store.put(old.result, kcDataFolder + '.aside/' + name + '-' + stamp);
          store.put(changes.put[name], key);
        };
      } else {
        store.put(changes.put[name], key);
      }
    });
    changes.drop.forEach(function (name) { store.delete(kcDataFolder + '/' + name); });
  } catch (e) {
    failure = e;
    try {
      tx.abort();
    } catch (ignored) {
      done(e);
    }
  }
}

function kcWritten(changes) {
  Object.keys(changes.put).forEach(function (name) {
    kcSaves.written[name] = changes.put[name].contents;
    delete kcSaves.strays[kcDataFolder + '/' + name];
  });
  changes.drop.forEach(function (name) { delete kcSaves.written[name]; });
  Module.kcPersisted++;
  kcSaves.pause = 0;
  if (kcSaves.failing) console.log('kovan-cycling: progress written to browser storage again');
  kcSaves.failing = false;
  // IndexedDB holds what the journal does: the journal is no longer needed.
  var kv = kcSaves.written['settings.kv'];
  try {
    if (kv && localStorage.getItem(kcJournalKey) === new TextDecoder().decode(kv)) localStorage.removeItem(kcJournalKey);
  } catch (ignored) {
  }
}

// Tells the player once a visit, over the game (the loop may not run yet).
function kcTell(text) {
  if (Module.kcLoop) {
    Module.ccall('kc_notice', null, ['number', 'string'], [Module.kcLoop, text]);
  } else {
    setTimeout(function () { kcTell(text); }, 500);
  }
}

function kcFailed(err) {
  var full = err && err.name === 'QuotaExceededError';
  if (!kcSaves.failing) {
    console.error('kovan-cycling: progress could not be written to browser storage (' + (err && err.name || err) +
                  (err && err.message ? ': ' + err.message : '') + '); the values are kept and the write is retried');
  }
  kcSaves.failing = true;
  if (!kcSaves.told) {
    kcSaves.told = true;
    kcTell(full ? 'Progress is not being saved: the browser\'s storage is full. Free some space.'
                : 'Progress is not being saved: the browser refuses to store it. Retrying.');
  }
  kcSaves.pause = Math.min(Math.max(1000, kcSaves.pause * 2), 15000);
  kcSaves.timer = setTimeout(function () {
    kcSaves.timer = null;
    Module.kcPersist();
  }, kcSaves.pause);
}

Module.kcPersist = function () {
  if (Module.kcStorage !== 'indexeddb') return;
  if (kcSaves.running) {
    kcSaves.again = true;
    return;
  }
  if (kcSaves.timer !== null) {
    clearTimeout(kcSaves.timer);
    kcSaves.timer = null;
  }
  var changes = kcChanges();
  if (!changes) return;
  kcSaves.running = true;
  var finish = function (err) {
    kcSaves.running = false;
    if (err) kcFailed(err);
    else kcWritten(changes);
    if (kcSaves.again) {
      kcSaves.again = false;
      Module.kcPersist();
    }
  };
  kcDatabase(function (err, db) {
    if (err) return finish(err);
    kcWrite(db, changes, finish);
  });
};

// --- the journal ---------------------------------------------------------------

// Kept only where the saved progress was read: a journal written over a visit
// that could not read it would later be taken over what is stored.
Module.kcJournalEnabled = function () { return Module.kcStorage === 'indexeddb'; };
Module.kcJournalRead = function () {
  if (Module.kcStorage !== 'indexeddb' && Module.kcStorage !== 'unreadable') return null;
  try {
    return localStorage.getItem(kcJournalKey);
  } catch (e) {
    return null;
  }
};
Module.kcJournalWrite = function (text) {
  try {
    localStorage.setItem(kcJournalKey, text);
    return true;
  } catch (e) {
    // An older journal must not stand in for this one.
    try {
      localStorage.removeItem(kcJournalKey);
    } catch (ignored) {
    }
    return false;
  }
};
Module.kcJournalSetAside = function () {
  try {
    localStorage.setItem(kcJournalKey + '.damaged', localStorage.getItem(kcJournalKey));
    localStorage.removeItem(kcJournalKey);
  } catch (ignored) {
  }
};

// The page is left or hidden: the last values go to the journal at once, and a
// save to IndexedDB starts (it may not finish).
if (typeof window === 'object' && !Module['ENVIRONMENT_IS_PTHREAD']) {
  var kcLeaving = function () {
    if (Module.kcLoop && Module['_kc_page_leaving']) Module['_kc_page_leaving'](Module.kcLoop);
  };
  window.addEventListener('pagehide', kcLeaving);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') kcLeaving();
  });
}
