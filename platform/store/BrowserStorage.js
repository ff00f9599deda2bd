// The browser build's storage: the data folder /kovan-cycling lives in
// IndexedDB through emscripten's IDBFS. Before the game starts, the folder is
// read back from the browser (the settings store then loads it like a disk
// folder, checksum and backup included); after each save the game calls
// Module.kcPersist(), which copies the folder to IndexedDB. Copies never
// overlap: one asked for while another runs starts when it ends.
//
// Storage that cannot be opened (private windows, a refused quota) is one
// console line; the game then plays on, keeping its values for this visit.
var kcDataFolder = '/kovan-cycling';

// The packed content folder and the data folder, before the page's own arguments.
Module['arguments'] = ['--content-dir', '/content', '--data-dir', kcDataFolder].concat(Module['arguments'] || []);

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(kcDataFolder);
  try {
    FS.mount(IDBFS, {}, kcDataFolder);
  } catch (e) {
    console.error('kovan-cycling: browser storage unavailable (' + e + '); progress lasts for this visit only');
    Module.kcStorage = 'none';
    return;
  }
  addRunDependency('kc-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      console.error('kovan-cycling: saved progress could not be read from browser storage (' + err +
                    '); starting from what could be read');
      Module.kcStorage = 'unreadable';
    } else {
      Module.kcStorage = 'indexeddb';
    }
    removeRunDependency('kc-storage');
  });
});

var kcPersistRunning = false, kcPersistAgain = false, kcPersistFailed = false;
Module.kcPersisted = 0;  // completed copies, for tests
Module.kcPersist = function () {
  if (Module.kcStorage !== 'indexeddb' && Module.kcStorage !== 'unreadable') return;
  if (kcPersistRunning) {
    kcPersistAgain = true;
    return;
  }
  kcPersistRunning = true;
  FS.syncfs(false, function (err) {
    kcPersistRunning = false;
    if (err) {
      if (!kcPersistFailed) console.error('kovan-cycling: progress could not be written to browser storage (' + err + ')');
      kcPersistFailed = true;
    } else {
      if (kcPersistFailed) console.log('kovan-cycling: progress written to browser storage again');
      kcPersistFailed = false;
      Module.kcPersisted++;
    }
    if (kcPersistAgain) {
      kcPersistAgain = false;
      Module.kcPersist();
    }
  });
};
