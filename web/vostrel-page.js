// The game's start, the last of the page's parts (web/page/shared.js says what comes before):
// the game's code and the faces fetched before this script runs, the stored high scores, and
// the game handed over once all three are there.
'use strict';

(function (page) {
  const FONTS = [
    'normal 11px "Liberation Sans"',
    'bold 11px "Liberation Sans"',
    'normal 11px "Liberation Serif"',
    'italic bold 11px "Liberation Serif"',
  ];
  const FROM_DISK =
    'Vostrel II must be served over http: opened from a folder on disk, the browser will not ' +
    "load the game's code.\nIn this folder, run\npython3 -m http.server\n" +
    'and open http://localhost:8000/';
  const mark = page.mark;
  const showStartFailure = page.showStartFailure;
  const guarded = page.guarded;

  // A page opened from disk may not fetch the game's code; without WebAssembly there is none.
  const startable = location.protocol !== 'file:' && typeof WebAssembly === 'object';
  if (location.protocol === 'file:') showStartFailure(FROM_DISK);
  else if (typeof WebAssembly !== 'object') showStartFailure('This browser cannot run WebAssembly, which the game is made of.');

  // What the start waits for, all begun before the page's script runs: the game's code (see
  // index.html) and the faces, whose captions are measured as the form is built.
  const code = startable ? window.vostrelCode : null;
  const facesLoaded = startable
    ? Promise.all(FONTS.map((f) => document.fonts.load(f))).catch((e) => console.warn('vostrel: a font did not load:', e))
    : null;

  // Settles once the game's code runs, and its memory is there.
  let memoryReady;
  const gameMemory = new Promise((resolve) => (memoryReady = resolve));

  // The database of the stored scores as index.html opened it, given to the file system, which
  // then reads the folder without opening it again; one of another layout (an older build's)
  // is closed, and the file system opens and upgrades it itself.
  function openedScores() {
    return Promise.resolve(window.vostrelScores).then((db) => {
      if (!db) return;
      if (db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) IDBFS.dbs[page.SCORES_DIR] = db;
      else db.close();
    }, () => {});
  }

  // The page loads the game itself, so that whatever goes wrong is said on the page. A page
  // that cannot start never hands the game over, and nothing more happens.
  Module.instantiateWasm = (imports, receive) => {
    if (!startable) return {};
    code
      .then((module) => WebAssembly.instantiate(module, page.savesWaitForStorage(imports)).then((instance) => {
        mark('compiled');
        // Wrapped before it is handed over: the game may start inside receive, and its start
        // reaches the file syscalls, which throw outside a promising export.
        page.stepWaitsForStorage(instance);
        receive(instance, module);
        memoryReady();
      }))
      .catch((e) => showStartFailure('The game stopped: ' + e));
    return {};
  };

  Module.preInit = Module.preInit || [];
  Module.preInit.push(guarded(() => {
    if (!startable) return;
    page.readFolder(Promise.all([openedScores(), gameMemory]));
    addRunDependency('vostrel-fonts');
    facesLoaded.then(() => {
      mark('fonts');
      removeRunDependency('vostrel-fonts');
    });
  }));
  Module.postRun = Module.postRun || [];
  Module.postRun.push(guarded(() => {
    if (page.ended) return;
    mark('main');
    page.running = true;
    page.screen.focus({ preventScroll: true });
    page.step();
  }));
  Module.onAbort = (what) => showStartFailure('The game stopped: ' + what);
  Module.printErr = (text) => console.warn(text);
})(vostrelPage);
