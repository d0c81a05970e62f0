// The game's start, a part of the page's script (web/page/shared.js lists the parts in order):
// the game's code and the faces fetched before this script runs, the stored high scores, and
// the game handed over once all three are there.
'use strict';

(function (page) {
  const mark = page.mark;
  const showStartFailure = page.showStartFailure;
  const guarded = page.guarded;

  const unstartable = page.whyUnstartable();
  const startable = !unstartable;
  if (unstartable) showStartFailure(unstartable);

  // What the start waits for, all begun in index.html before the page's script runs: the
  // game's code, the faces whose captions are measured as the form is built, and the stored
  // high scores.
  const code = startable ? window.vostrelCode : null;
  const facesLoaded = startable
    ? Promise.resolve(window.vostrelFaces).catch((e) => console.warn('vostrel: a font did not load:', e))
    : null;

  // The file system writes the files it is given into the game's memory: a file written
  // before that memory is there would be made empty. So the stored folder, read while the code
  // was compiled, is written once the code is running.
  let memoryReady;
  const gameMemory = new Promise((resolve) => (memoryReady = resolve));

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
    FS.mkdir(page.SCORES_DIR);
    FS.mount(IDBFS, {}, page.SCORES_DIR);
    addRunDependency('vostrel-scores');
    const scoresRead = (err) => {
      if (err) console.warn('vostrel: no stored high scores:', err);
      FS.chdir(page.SCORES_DIR);
      page.watchFolder();
      mark('scores');
      removeRunDependency('vostrel-scores');
    };
    // Read afresh only where index.html could not read the folder.
    Promise.all([page.openedScores(), gameMemory]).then((ready) => guarded(() => {
      if (ready[0]) page.populate(ready[0], scoresRead);
      else FS.syncfs(true, scoresRead);
    })());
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
