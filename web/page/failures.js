// Why the game could not start, or that it ended, shown on the page instead of the game.
'use strict';

(function (page) {
  const FROM_DISK =
    'Vostrel II must be served over http: opened from a folder on disk, the browser will not ' +
    "load the game's code.\nIn this folder, run\npython3 -m http.server\n" +
    'and open http://localhost:8000/';
  const state = page.state;
  const screen = page.screen;
  const textField = page.textField;
  const line = page.line;

  // Why the game could not start, or that it ended, instead of the game. Every failure to
  // start comes here, the game's own (from main) and the page's.
  function showLine(text, error) {
    page.running = false;
    page.ended = true;
    state.ended = true;
    if (error) state.error = text;
    line.textContent = text;
    line.className = error ? 'error' : '';
    line.style.display = 'flex';
    screen.style.display = 'none';
    document.body.classList.remove('touch');
    textField.blur();
    page.closeAudio();
  }

  // Every failure to start the game ends here: its text (the game's own, or what was thrown)
  // takes the canvas's place on the page, and the console has the whole of it.
  function showStartFailure(reason) {
    if (page.ended) return;
    let text = typeof reason === 'string' ? reason : reason && reason.message;
    if (!text) text = 'The game could not start: ' + String(reason);
    console.error('vostrel:', reason);
    showLine(text, true);
  }

  // What escapes before the game runs (an exception thrown out of its start, a script that
  // failed) would otherwise leave the canvas black.
  window.addEventListener('error', (e) => {
    if (!page.running && !page.ended) showStartFailure(e.error instanceof Error ? e.error : e.message);
  });

  // Why the game cannot start here at all, or nothing: a page opened from disk may not fetch
  // the game's code, and without WebAssembly there is none.
  function whyUnstartable() {
    if (location.protocol === 'file:') return FROM_DISK;
    if (typeof WebAssembly !== 'object') return 'This browser cannot run WebAssembly, which the game is made of.';
    return null;
  }

  // A step of the start that throws stops the game with what it threw.
  function guarded(f) {
    return () => {
      try {
        f();
      } catch (e) {
        showStartFailure('The game stopped: ' + e);
      }
    };
  }

  Object.assign(page, { showLine, showStartFailure, whyUnstartable, guarded });
})(vostrelPage);
