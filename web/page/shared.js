// The page's side of the browser build, in parts compiled into vostrel.js ahead of the game, in
// the order web/CMakeLists.txt lists them: this one, what the parts share; why the game could
// not start (failures.js); the loop; the canvas and its layout (screen.js); canvas text;
// sound, and the mix's players (mix.js); mouse; keyboard; touch; the service worker's news
// (offline.js); the high-score folder in the browser's IndexedDB (folder.js) and as the page's
// head read it (stored-folder.js); saves that wait for the storage; the game's start
// (web/vostrel-page.js); and the recording control
// (recording-control.js, recording.js, replay.js). The game's side is platform/host/web and
// app/web_main.cpp; the audio thread's side is vostrel-audio.js.
'use strict';

// Each part is a function of this object: it takes what it needs from it and adds what the
// other parts call. The functions are called once the parts are all there. A part copies
// what it takes one name at a time: the build's optimiser drops a destructuring declaration
// at the top of a function, as if nothing used its names.
const vostrelPage = (function () {
  // Shown to the tests and to anyone curious in the console. Times count from the start of
  // the page's loading.
  const state = { firstFrameMs: null, ended: false, error: null, audio: null, offline: false, marks: {} };
  const mark = (name) => (state.marks[name] = performance.now());
  mark('script');
  window.vostrel = state;

  return {
    state,
    mark,
    screen: document.getElementById('screen'),
    textField: document.getElementById('text'),
    line: document.getElementById('line'),
    status: document.getElementById('status'),
    strip: document.getElementById('touch'),
    // From the game's start to its end (or a failure); once ended, never again.
    running: false,
    ended: false,
    // Whether the game takes text (a name being entered) rather than keys.
    takesText: false,
    // Within a step of the game, a save's syscalls may wait for the storage.
    inStep: false,
    // Whether saves store the folder before the game goes on (else it is stored after).
    savesWait: false,
  };
})();
