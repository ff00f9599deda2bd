// The browser build's one-tab-saves rule: like a second copy of the game on
// one data folder, a second tab of the page would copy its own progress over
// the first tab's. The first tab holds the Web Lock "kovan-cycling-data" for
// its whole life; a tab that finds it held for a second plays without copying
// anything to IndexedDB, says so once (a line on the page and on the console)
// and never takes over later, since its values would be older than the other
// tab's.
// Where Web Locks are missing, the tabs ask each other over a BroadcastChannel.
//
// Loaded after BrowserStorage.js, whose copies to IndexedDB (Module.kcPersist)
// and settings journal (Module.kcJournalEnabled, read by the game at its
// start) it gates. A page on a store of its own (a script, the bot) saves
// nothing and takes no part.
var kcLockName = 'kovan-cycling-data';
Module.kcHoldsFolder = true;  // until another tab is found holding the folder

function kcTellNotSaving() {
  console.warn('kovan-cycling: the game is open in another tab; this tab plays without saving, ' +
               'so that tab\'s progress is kept');
  var note = document.createElement('div');
  note.id = 'kc-not-saving';
  note.textContent = 'The game is open in another tab: progress made in this tab is not saved.';
  note.style.cssText = 'position:fixed;top:0;left:0;right:0;padding:6px;text-align:center;z-index:10;' +
                       'font:14px sans-serif;color:#fff;background:rgba(120,20,20,0.85);pointer-events:none';
  document.body.appendChild(note);
}

// The other tabs answer "held" while one holds the folder; of two tabs asking
// at once, the one with the smaller number holds it.
function kcElectOverBroadcast(done) {
  var channel = new BroadcastChannel(kcLockName);
  var me = Math.random(), asking = true, held = false;
  channel.onmessage = function (e) {
    var m = e.data || {};
    if (m.kind === 'who' && (held || (asking && m.id > me))) channel.postMessage({kind: 'held'});
    if (asking && (m.kind === 'held' || (m.kind === 'who' && m.id < me))) {
      asking = false;
      done(false);
    }
  };
  channel.postMessage({kind: 'who', id: me});
  setTimeout(function () {
    if (!asking) return;
    asking = false;
    held = true;
    done(true);
  }, 300);
}

function kcGateSaves() {
  var persist = Module.kcPersist, journal = Module.kcJournalEnabled, setAside = Module.kcJournalSetAside;
  Module.kcPersist = function () {
    if (Module.kcHoldsFolder && persist) persist();
  };
  Module.kcJournalEnabled = function () { return Module.kcHoldsFolder && !!journal && journal(); };
  Module.kcJournalSetAside = function () {
    if (Module.kcHoldsFolder && setAside) setAside();
  };
}

if (typeof window === 'object' && !Module['ENVIRONMENT_IS_PTHREAD'] &&
    !(typeof kcOwnStore !== 'undefined' && kcOwnStore)) {
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    kcGateSaves();
    var decided = function (holds) {
      Module.kcHoldsFolder = holds;
      if (!holds) kcTellNotSaving();
      removeRunDependency('kc-folder-lock');
    };
    if (navigator.locks && navigator.locks.request && typeof AbortController === 'function') {
      addRunDependency('kc-folder-lock');
      // A page being reloaded lets its lock go a moment after the new one
      // asks: wait that long before taking the lock for another tab's.
      var giveUp = new AbortController();
      var timer = setTimeout(function () { giveUp.abort(); }, 1000);
      navigator.locks.request(kcLockName, {signal: giveUp.signal}, function () {
        clearTimeout(timer);
        decided(true);
        return new Promise(function () {});  // held until the tab closes
      }).catch(function (e) {
        if (e && e.name === 'AbortError') {
          decided(false);
        } else {
          console.error('kovan-cycling: the tabs cannot be told apart (' + e + '); this tab saves');
          decided(true);
        }
      });
    } else if (typeof BroadcastChannel === 'function') {
      addRunDependency('kc-folder-lock');
      kcElectOverBroadcast(decided);
    }
  });
}
