// The page around the game (index.html): picks the build this browser can
// run, loads it with the packed content, and gives the game a phone's ways:
// the back gesture as the back key, sound from the first tap, the screen kept
// on during a ride, landscape held in fullscreen, a buzz on a crash, and the
// page kept for playing offline (sw.js).
//
// Two builds of the same game read the same content and the same saves (the
// browser's storage of this address): kovan-cycling.js runs on threads, which
// browsers allow only on a cross-origin isolated page with shared memory;
// kovan-cycling-nothreads.js plays anywhere. ?threads=1 or ?threads=0 asks
// for one of them.
//
// Every line the game prints is also kept in window.kcLines (a driver that
// cannot read the console reads them there).
(function () {
  'use strict';
  var $ = function (id) { return document.getElementById(id); };
  var show = function (id, on) { $(id).style.display = on ? 'flex' : 'none'; };
  var query = new URLSearchParams(location.search);
  var lines = window.kcLines = [];
  function keep(kind, text) {
    lines.push([kind, String(text)]);
    if (lines.length > 20000) lines.splice(0, 10000);
  }

  // One clear message instead of a blank page: what went wrong and what to do.
  function refuse(title, text) {
    show('status', false);
    show('start', false);
    $('message').innerHTML = '<h2></h2><p></p>';
    $('message').querySelector('h2').textContent = title;
    $('message').querySelector('p').textContent = text;
    show('message', true);
    window.kcRefused = title;
    keep('error', 'kovan-cycling: ' + title + ': ' + text);
    console.error('kovan-cycling: ' + title + ': ' + text);
  }
  function webgl() {
    try {
      var c = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (c.getContext('webgl2') || c.getContext('webgl')));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    refuse('This browser cannot run the game', 'Kovan Cycling needs WebAssembly. Please open this page in a current Chrome, Firefox, Safari or Edge.');
    return;
  }
  function noWebgl() {
    refuse('This browser cannot draw the game', 'Kovan Cycling needs WebGL, which is switched off or not available here. Please turn on hardware acceleration (or graphics acceleration) in the browser\'s settings, or use another browser.');
  }
  // A browser without WebGL at all is told at once; whether a context can be
  // made is looked at while the game's files load (whileLoading): the first
  // context of a page starts the browser's GPU side, which takes a while.
  if (!window.WebGLRenderingContext) {
    noWebgl();
    return;
  }

  // The build: threads where the page may have them, else the one without.
  var isolated = window.crossOriginIsolated === true;
  var shared = typeof SharedArrayBuffer !== 'undefined';
  var asked = query.get('threads');
  var threads = asked === '1' || (asked !== '0' && isolated && shared);
  if (threads && !isolated) {
    refuse('The page is not cross-origin isolated',
           'The build on threads needs shared memory, which browsers give only to pages served with the headers ' +
           '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp" ' +
           '(make web-run sends them). Open the page without "threads=1" to play the build without threads, ' +
           'which needs no special headers.');
    return;
  }
  if (threads && !shared) {
    refuse('This browser gives the page no shared memory',
           'The page is cross-origin isolated, but this browser does not offer SharedArrayBuffer, which the build ' +
           'on threads needs (WebKitGTK is one such browser). Open the page without "threads=1" to play the build ' +
           'without threads.');
    return;
  }
  var build = threads ? 'kovan-cycling' : 'kovan-cycling-nothreads';
  window.kcBuild = threads ? 'threads' : 'nothreads';
  window.kcVersion = document.querySelector('meta[name="kc-version"]').content;

  // index.html?script=URL-ENCODED-SCRIPT&seed=N&scene=NAME runs the automation script.
  var script = query.get('script');
  var args = [];
  if (query.get('seed') !== null) args.push('--seed', query.get('seed'));
  if (query.get('scene') !== null) args.push('--scene', query.get('scene'));
  if (query.get('autoplay') !== null) args.push('--autoplay');
  if (script !== null) args.push('--script', '/script.txt');
  // Online services: ?services=URL, else this page's own origin when the game's
  // server (kovan-services --web) serves it and answers its health check.
  if (query.get('services') !== null) args.push('--services', query.get('services'));
  if (query.get('link') !== null) args.push('--link', query.get('link'));

  var startLine = 'The browser console has the details.';  // the game's last word before its loop

  var started = script !== null || query.get('autoplay') !== null;  // scripts and the bot need no tap
  var focused = true;
  var portrait = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  window.addEventListener('blur', function () { focused = false; });
  window.addEventListener('focus', function () { focused = true; });

  var version = window.kcVersion;
  var asking = null;  // the look for the online services on this page's origin, while it runs
  var Module = window.Module = {
    canvas: $('canvas'),
    // Every file the game loads is asked for as this version's (sw.js).
    locateFile: function (path, prefix) { return (prefix || '') + path + '?v=' + version; },
    arguments: args,
    print: function (text) { keep('log', text); console.log(text); },
    // The main thread waits briefly for the game's worker threads (bounded
    // hand-offs); emscripten's warning about it is a note, not an error.
    // The game's log: errors as errors, information as plain lines.
    printErr: function (text) {
      if (text.indexOf('kovan-cycling: ') === 0) startLine = text.slice('kovan-cycling: '.length);
      if (text.indexOf('Blocking on the main thread') === 0) {
        keep('warning', text);
        console.warn(text);
      } else if (text.indexOf('error: ') === 0 || text.indexOf('kovan-cycling: ') === 0) {
        keep('error', text);
        console.error(text);
      } else {
        keep('log', text);
        console.log(text);
      }
    },
    // The code, the content and (on threads) the workers are in; the game
    // starts once the page knows whether its origin has the online services.
    preRun: [function () {
      performance.mark('kc-run');
      if (window.kcRefused) {
        Module.addRunDependency('kc-refused');  // the page said why: the game does not start
        return;
      }
      if (script !== null) FS.writeFile('/script.txt', script);
      if (asking) {
        Module.addRunDependency('kc-services');
        asking.then(function () { Module.removeRunDependency('kc-services'); });
      }
    }],
    onRuntimeInitialized: function () { performance.mark('kc-main'); },
    // A game that did not get to its loop (a bad seed, scene or script in the
    // address, say) says why instead of loading for ever.
    postRun: [function () {
      if (!Module.kcLoop) refuse(args.length ? 'This address cannot start the game' : 'The game could not start',
                                 startLine.replace(/^--(seed|scene) /, '$1 '));
    }],
    // Whether the game stands still: before the first tap, upright phone, tab away.
    kcHolds: function () { return !started || portrait.matches || document.hidden || !focused; },
    kcFirstFrame: function () {
      window.kcFirstFrameMs = performance.now();
      show('status', false);
      if (!started) show('start', true);
      keep('log', 'kovan-cycling: first frame at ' + window.kcFirstFrameMs.toFixed(1) + ' ms');
      console.log('kovan-cycling: first frame at ' + window.kcFirstFrameMs.toFixed(1) + ' ms');
      keepForOffline();
    },
    kcEnded: function (failed) {
      ended = true;
      refuse(failed ? 'The game stopped' : 'Thanks for playing',
             failed ? 'Something in the game went wrong; the browser console has the details. Reload the page to play again.'
                    : 'Reload the page to play again. Your progress is kept in this browser.');
    },
    // The scene and whether its time runs (the game's loop tells at each change).
    kcState: function (scene, running) {
      window.kcScene = scene;
      window.kcRunning = running;
      awake(running && scene === '1');
    },
    // Each clip the game starts; a crash buzzes the phone where it can. The
    // game plays its sounds only with its sound switch on, so that switch
    // silences the buzz too.
    kcSound: function (clip) {
      if (/^death\./.test(clip) && typeof navigator.vibrate === 'function') {
        try { navigator.vibrate(120); } catch (e) { /* a browser may refuse it */ }
      }
    },
    onAbort: function (what) { refuse('The game stopped', String(what)); }
  };
  var ended = false;
  window.addEventListener('error', function (e) { keep('exception', e.message); });

  // --- the first tap: the game starts, and so does its sound --------------
  // A touch's start is no user gesture for a browser's audio; its end is,
  // like a click, a pointer's release or a key. Whichever comes first resumes
  // the sound (the game opens it at start, suspended until then).
  function audio() { return Module.SDL2 && Module.SDL2.audioContext; }
  var gestures = ['touchend', 'pointerup', 'mouseup', 'click', 'keydown'];
  function gesture(e) {
    var a = audio();
    if (a && a.state !== 'running') {
      if (!window.kcSoundAskedBy) window.kcSoundAskedBy = e.type;  // for tests: which event asked first
      a.resume().then(soundOn, function () {});
    } else if (a) {
      soundOn();
    }
    trapBack();
  }
  function soundOn() {
    if (!audio() || audio().state !== 'running') return;
    gestures.forEach(function (g) { window.removeEventListener(g, gesture, true); });
  }
  gestures.forEach(function (g) { window.addEventListener(g, gesture, true); });

  function start(e) {
    if (started) return;
    started = true;
    e.preventDefault();
    show('start', false);
    $('canvas').focus();
  }
  $('start').addEventListener('pointerdown', start);
  $('start').addEventListener('touchstart', start);
  window.addEventListener('keydown', function (e) { if (!started) start(e); });

  // --- the back gesture and the back button are the phone's back key -------
  // An entry of the page's own sits on the history; going back from it is
  // handed to the game as its back key and the entry is put back, so the
  // page stays. (Browsers skip entries made before the player touched the
  // page, so it is made at the first tap.) Once the game has ended, back
  // leaves as usual.
  var trapped = false;
  function trapBack() {
    if (trapped || ended) return;
    trapped = true;
    history.pushState({kovanCycling: true}, '');
  }
  window.addEventListener('popstate', function () {
    if (!trapped || ended) return;
    window.kcBacks = (window.kcBacks || 0) + 1;
    if (Module.kcLoop) Module._kc_back(Module.kcLoop);
    history.pushState({kovanCycling: true}, '');
  });

  // --- the screen stays on during a ride (Screen Wake Lock) ---------------
  var lock = null, wantAwake = false;
  window.kcAwake = false;
  function awake(on) {
    wantAwake = on;
    if (!('wakeLock' in navigator)) return;  // the screen may dim: nothing else changes
    if (on && !lock && !document.hidden) {
      lock = 'asking';
      navigator.wakeLock.request('screen').then(function (l) {
        lock = l;
        window.kcAwake = true;
        l.addEventListener('release', function () {
          if (lock === l) lock = null;
          window.kcAwake = false;
        });
        if (!wantAwake) release();
      }, function (e) {
        lock = null;
        window.kcAwakeRefused = String(e);
      });
    } else if (!on) {
      release();
    }
  }
  function release() {
    if (lock && lock !== 'asking') {
      var l = lock;
      lock = null;
      window.kcAwake = false;
      l.release().catch(function () {});
    }
  }
  // The browser lets a lock go when the page is hidden; back, it is asked again.
  document.addEventListener('visibilitychange', function () { if (!document.hidden && wantAwake) awake(true); });

  // --- fullscreen, with landscape held where the browser allows it --------
  var fs = $('fullscreen');
  var root = document.documentElement;
  var request = root.requestFullscreen || root.webkitRequestFullscreen;
  if (request) {
    fs.style.display = 'block';
    fs.addEventListener('click', function () {
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else {
        var p = request.call(root);
        if (p && p.then) p.then(landscape, function () {});
      }
      $('canvas').focus();
    });
  }
  function landscape() {
    try {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    } catch (e) { /* no lock here: the page asks an upright phone to turn instead */ }
  }
  document.addEventListener('fullscreenchange', function () { if (document.fullscreenElement) landscape(); });

  // --- the service worker: whole versions kept, for playing offline -------
  // Each start is answered with the newest version kept whole; a newer one
  // on the server is kept meanwhile and comes at the next start (sw.js).
  function load() {
    var scripts = ['kovan-cycling.data.js', build + '.js'];
    scripts.forEach(function (src) {
      var s = document.createElement('script');
      s.src = src + '?v=' + version;
      s.async = false;  // the content's loader first
      s.onerror = function () {
        if (!threads && !isolated) {
          refuse('The game could not be loaded',
                 src + ' is missing next to this page. This page is not cross-origin isolated, so it needs the ' +
                 'build without threads: run "make web" and serve its whole folder, build/web.');
        } else {
          refuse('The game could not be loaded', src + ' is missing next to this page: run "make web".');
        }
      };
      // Once the game's script has run, its WebAssembly and content are on
      // the way and this thread waits for them: the time to look for WebGL
      // and to open the sound.
      if (src === build + '.js') s.onload = whileLoading;
      document.body.appendChild(s);
    });
  }
  function whileLoading() {
    if (!webgl()) {
      noWebgl();
      return;
    }
    openSound();
  }
  // The sound's context, which SDL's audio takes when it opens (Module.SDL2),
  // made here instead: its making costs some tens of milliseconds. It waits
  // for the player's first gesture as SDL's own would (the same listeners).
  function openSound() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || (Module.SDL2 && Module.SDL2.audioContext)) return;
    var context;
    try {
      context = new Context();
    } catch (e) {
      return;  // SDL tries again when it opens, and says so if it cannot
    }
    Module.SDL2 = Module.SDL2 || {};
    Module.SDL2.audioContext = context;
    ['keydown', 'mousedown', 'touchstart'].forEach(function (kind) {
      [document, $('canvas')].forEach(function (element) {
        element.addEventListener(kind, function () {
          if (context.state === 'suspended') context.resume();
        }, {once: true});
      });
    });
  }
  // The game's files load meanwhile; the game waits for the answer (preRun).
  if (query.get('services') === null) {
    // A plain static server answers 404 (or not JSON): the game plays offline.
    var timer = new AbortController();
    setTimeout(function () { timer.abort(); }, 2000);
    asking = fetch('/v1/health', { signal: timer.signal, cache: 'no-store' })
      .then(function (r) { return r.ok ? r.json() : null; })
      // Into the game's own arguments once its script has made them (BrowserStorage.js).
      .then(function (h) { if (h && h.ok === true) Module.arguments.push('--services', location.origin); })
      .catch(function () {})
      .then(function () { asking = null; });
  }
  load();
  var worker = 'serviceWorker' in navigator && window.isSecureContext && query.get('sw') !== '0';
  window.kcWorker = worker ? 'waiting for the first frame' : 'none';
  // Registered once the game has drawn: the worker's copy of the version
  // (its files asked for again) does not compete with the page's start.
  function keepForOffline() {
    if (!worker || window.kcWorker !== 'waiting for the first frame') return;
    window.kcWorker = 'registering';
    navigator.serviceWorker.addEventListener('message', function (e) {
      if (e.data && e.data.kovanCycling === 'not-kept') {
        window.kcWorker = 'not kept: ' + e.data.error;
        console.warn('kovan-cycling: version ' + e.data.version + ' could not be kept for offline play (' +
                     e.data.error + '); it is tried again at the next start');
      }
    });
    navigator.serviceWorker.register('sw.js?build=' + (threads ? 'threads' : 'nothreads')).then(function () {
      if (window.kcWorker === 'registering') window.kcWorker = 'registered';
    }, function (e) {
      window.kcWorker = 'refused: ' + e;
      console.warn('kovan-cycling: the page cannot be kept for offline play here (' + e + ')');
    });
  }
})();
