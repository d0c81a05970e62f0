// The page's side of the browser build, compiled into vostrel.js ahead of the game: the
// canvas, the page's input (keyboard, mouse, touch and the touch strip), Web Audio, canvas
// text, the high-score folder kept in the browser's IndexedDB, and the service worker that
// keeps the folder for offline play. The game's side is platform/host/web and
// app/web_main.cpp; the audio thread's side is vostrel-audio.js.
'use strict';

(function () {
  const SCORES_DIR = '/scores';
  const FONTS = [
    'normal 11px "Liberation Sans"',
    'bold 11px "Liberation Sans"',
    'normal 11px "Liberation Serif"',
    'italic bold 11px "Liberation Serif"',
  ];
  // The audio thread asks for blocks of the mix and holds at most this much, mixed and asked
  // for: 23 ms, no more than the script processor's buffer that came before it.
  const AUDIO_BLOCK = 512;
  const AUDIO_AHEAD = 1024;
  const FROM_DISK =
    'Vostrel II must be served over http: opened from a folder on disk, the browser will not ' +
    "load the game's code.\nIn this folder, run\npython3 -m http.server\n" +
    'and open http://localhost:8000/';

  const screen = document.getElementById('screen');
  const textField = document.getElementById('text');
  const line = document.getElementById('line');
  const status = document.getElementById('status');
  const strip = document.getElementById('touch');
  const ctx = screen.getContext('2d', { alpha: false });
  const textCanvas = document.createElement('canvas');
  const textCtx = textCanvas.getContext('2d', { willReadFrequently: true });

  let running = false;
  let ended = false;
  let timer = 0;
  let soon = false;
  let textInput = false;
  let audioWanted = false;
  let audioContext = null;
  let gestured = false;
  let syncing = false;
  let syncAgain = false;
  let stepping = false;
  let stepAgain = false;
  let inStep = false;

  // Shown to the tests and to anyone curious in the console. Times count from the start of
  // the page's loading.
  const state = { firstFrameMs: null, ended: false, error: null, audio: null, offline: false, marks: {} };
  const mark = (name) => (state.marks[name] = performance.now());
  mark('script');
  window.vostrel = state;

  // --- the loop: one step of the game per timer or input callback ---

  const wakeChannel = new MessageChannel();
  wakeChannel.port1.onmessage = () => {
    soon = false;
    step();
  };

  function wakeSoon() {
    if (!running || soon) return;
    soon = true;
    wakeChannel.port2.postMessage(0);
  }

  function step() {
    if (!running) return;
    // A step held by a save waiting for the storage goes on first.
    if (stepping) {
      stepAgain = true;
      return;
    }
    if (timer) clearTimeout(timer);
    timer = 0;
    inStep = true;
    const wait = Module._vostrel_step();
    if (wait instanceof Promise) {
      stepping = true;
      wait.then(stepped, (e) => {
        stepping = inStep = false;
        endSave();
        showStartFailure('The game stopped: ' + e);
      });
    } else {
      stepped(wait);
    }
  }

  function stepped(wait) {
    stepping = false;
    inStep = false;
    endSave();
    // Even the step that ends the game may have saved the table.
    persistIfChanged();
    if (stepAgain) {
      stepAgain = false;
      if (wait !== -2) wait = 0;
    }
    if (wait === -2) {
      running = false;
      return;
    }
    if (wait === 0) wakeSoon();
    else if (wait > 0) timer = setTimeout(step, Math.max(1, Math.ceil(wait)));
  }

  // --- what the game asks of the page ---

  // Why the game could not start, or that it ended, instead of the game. Every failure to
  // start comes here, the game's own (from main) and the page's.
  function showLine(text, error) {
    running = false;
    ended = true;
    state.ended = true;
    if (error) state.error = text;
    line.textContent = text;
    line.className = error ? 'error' : '';
    line.style.display = 'flex';
    screen.style.display = 'none';
    document.body.classList.remove('touch');
    textField.blur();
    closeAudio();
  }

  // Every failure to start the game ends here: its text (the game's own, or what was thrown)
  // takes the canvas's place on the page, and the console has the whole of it.
  function showStartFailure(reason) {
    if (ended) return;
    let text = typeof reason === 'string' ? reason : reason && reason.message;
    if (!text) text = 'The game could not start: ' + String(reason);
    console.error('vostrel:', reason);
    showLine(text, true);
  }

  // What escapes before the game runs (an exception thrown out of its start, a script that
  // failed) would otherwise leave the canvas black.
  window.addEventListener('error', (e) => {
    if (!running && !ended) showStartFailure(e.error instanceof Error ? e.error : e.message);
  });

  Module.page = {
    setTitle(title) {
      document.title = title;
    },
    // The room for the game: the window, less the touch strip where it shows.
    viewport() {
      const below = touchMode() ? strip.offsetHeight : 0;
      return [Math.max(1, window.innerWidth), Math.max(1, window.innerHeight - below)];
    },
    // A form of w x h shown s times enlarged; below 1 (a small window) smoothly scaled down.
    // A form of another size than the viewport's (a replay's recorded one) is shown whole in its
    // middle.
    setCanvas(w, h, s) {
      const [vw, vh] = Module.page.viewport();
      s = Math.min(s, vw / w, vh / h);
      screen.width = w;
      screen.height = h;
      screen.style.width = w * s + 'px';
      screen.style.height = h * s + 'px';
      screen.style.left = Math.max(0, Math.floor((vw - w * s) / 2)) + 'px';
      screen.style.top = Math.max(0, Math.floor((vh - h * s) / 2)) + 'px';
      screen.style.imageRendering = s >= 1 ? 'pixelated' : 'auto';
    },
    put(rgba, x, y, w, h) {
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
      ctx.putImageData(new ImageData(bytes, w, h), x, y);
    },
    firstFrame() {
      state.firstFrameMs = performance.now();
      console.log('vostrel: first frame ' + state.firstFrameMs.toFixed(1) + ' ms after the page began to load');
      keepForOffline();
    },
    setCursor(shape) {
      screen.style.cursor = ['default', 'crosshair', 'text'][shape] || 'default';
    },
    textInput(on) {
      textInput = on;
      textField.value = '';
      if (on) textField.focus({ preventScroll: true });
      else screen.focus({ preventScroll: true });
    },
    showLine,
    // Another part of the page (the recording control) has asked the game for something.
    wake: () => wakeSoon(),
    // A message the game shows (a box over the form), for a screen reader.
    announce(text) {
      status.textContent = text;
    },
    measureText(css, text) {
      const f = face(css);
      let width = 0;
      for (const ch of text) width += advance(f, ch);
      return [width, f.ascent + f.descent];
    },
    renderText(css, text, alpha, w, h) {
      if (textCanvas.width < w) textCanvas.width = w;
      if (textCanvas.height < h) textCanvas.height = h;
      textCtx.clearRect(0, 0, w, h);
      const f = face(css);
      textCtx.fillStyle = '#fff';
      textCtx.textBaseline = 'alphabetic';
      let x = 0;
      for (const ch of text) {
        textCtx.fillText(ch, x, f.ascent);
        x += advance(f, ch);
      }
      const rgba = textCtx.getImageData(0, 0, w, h).data;
      for (let i = 0, n = w * h; i < n; ++i) HEAPU8[alpha + i] = rgba[4 * i + 3];
    },
    audio(on) {
      audioWanted = on;
      if (on && gestured) openAudio();
      if (!on) closeAudio();
    },
  };

  // A face's line metrics and the advances measured so far, and the canvas set to it.
  const faces = new Map();
  let currentFont = '';
  function face(css) {
    if (currentFont !== css) {
      textCtx.font = css;
      currentFont = css;
    }
    let f = faces.get(css);
    if (!f) {
      const m = textCtx.measureText('M');
      f = { ascent: Math.ceil(m.fontBoundingBoxAscent), descent: Math.ceil(m.fontBoundingBoxDescent), advances: new Map() };
      faces.set(css, f);
    }
    return f;
  }

  // Each character starts on a whole pixel and moves on by its whole-pixel advance, as the
  // desktop's text hinted to the pixel grid does: captions are as wide as the desktop's and fit
  // their controls. (The canvas is set to the face.)
  function advance(f, ch) {
    let a = f.advances.get(ch);
    if (a === undefined) {
      a = Math.floor(textCtx.measureText(ch).width + 0.25);
      f.advances.set(ch, a);
    }
    return a;
  }

  // --- sound: the game's own mix, played by an audio worklet once the player has clicked,
  // typed or touched ---

  function openAudio() {
    if (audioContext || !audioWanted || ended) return;
    let context;
    try {
      context = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (e) {
      // No sound here: the game goes on silently.
      console.warn('vostrel: no sound:', e);
      return;
    }
    audioContext = context;
    state.audio = context.state;
    context.onstatechange = () => (state.audio = context.state);
    context.resume().catch(() => {});
    if (!context.audioWorklet) {
      playOnPage(context);
      return;
    }
    context.audioWorklet
      .addModule('vostrel-audio.js')
      .then(() => {
        if (audioContext === context) playOnAudioThread(context);
      })
      .catch((e) => {
        console.warn('vostrel: no sound:', e);
        closeAudio();
      });
  }

  // A block of the mix: the 16-bit stereo frames in the game's memory, or null for silence.
  function mixBlock(frames) {
    const at = running ? Module._vostrel_audio(frames) : 0;
    return at ? HEAP16.subarray(at >> 1, (at >> 1) + 2 * frames) : null;
  }

  function playOnAudioThread(context) {
    const node = new AudioWorkletNode(context, 'vostrel-mix', {
      numberOfInputs: 0,
      outputChannelCount: [2],
      processorOptions: { block: AUDIO_BLOCK, ahead: AUDIO_AHEAD },
    });
    // Each message asks for one block, and says how much the worklet still holds: how long
    // the block will wait to be heard. The reply carries a copy of it (or nothing).
    state.audioAhead = [];
    node.port.onmessage = (e) => {
      if (state.audioAhead.length < 10000) state.audioAhead.push(e.data);
      const mix = mixBlock(AUDIO_BLOCK);
      if (!mix) {
        node.port.postMessage(null);
        return;
      }
      const copy = mix.slice();
      node.port.postMessage(copy, [copy.buffer]);
    };
    node.connect(context.destination);
  }

  // Where a page is not a secure context (served over plain http from another machine) the
  // browser offers no audio worklet: the page's own script processor then plays the mix.
  function playOnPage(context) {
    const node = context.createScriptProcessor(AUDIO_AHEAD, 0, 2);
    node.onaudioprocess = (e) => {
      const left = e.outputBuffer.getChannelData(0);
      const right = e.outputBuffer.getChannelData(1);
      const mix = mixBlock(left.length);
      for (let i = 0; i < left.length; ++i) {
        left[i] = mix ? mix[2 * i] / 32768 : 0;
        right[i] = mix ? mix[2 * i + 1] / 32768 : 0;
      }
    };
    node.connect(context.destination);
  }

  function closeAudio() {
    if (!audioContext) return;
    audioContext.close().catch(() => {});
    audioContext = null;
    state.audio = 'closed';
  }

  function gesture() {
    gestured = true;
    openAudio();
    // A context made on a touch that was not yet a gesture waits for one.
    if (audioContext && audioContext.state === 'suspended') audioContext.resume().catch(() => {});
  }

  // --- input ---

  function shiftOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }

  function pointAt(e) {
    const r = screen.getBoundingClientRect();
    return [
      Math.floor(((e.clientX - r.left) * screen.width) / r.width),
      Math.floor(((e.clientY - r.top) * screen.height) / r.height),
    ];
  }

  const BUTTONS = { 0: 0, 1: 1, 2: 2 };
  let pressed = 0;

  function mouse(type, e) {
    if (!running || !(e.button in BUTTONS) && type !== 2) return;
    const [x, y] = pointAt(e);
    // As on the desktop, every second press of a run is a double click.
    const clicks = type === 0 && e.detail > 0 && e.detail % 2 === 0 ? 2 : 1;
    Module._vostrel_mouse(type, x, y, type === 2 ? 0 : BUTTONS[e.button], clicks, shiftOf(e));
    wakeSoon();
  }

  screen.addEventListener('mousedown', (e) => {
    gesture();
    pressed |= 1 << e.button;
    if (!textInput) screen.focus({ preventScroll: true });
    else e.preventDefault();  // the text field keeps the keyboard
    mouse(0, e);
  });
  window.addEventListener('mouseup', (e) => {
    if (!(pressed & (1 << e.button))) return;
    pressed &= ~(1 << e.button);
    mouse(1, e);
  });
  window.addEventListener('mousemove', (e) => mouse(2, e));
  screen.addEventListener('contextmenu', (e) => e.preventDefault());

  // Keys the browser keeps for itself: reload, full screen, developer tools, and its own
  // shortcuts.
  function browserKey(e) {
    return e.ctrlKey || e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12';
  }

  function sendKey(down, key, code, shift) {
    const vk = Module.ccall('vostrel_key', 'number', ['number', 'string', 'string', 'number'],
      [down ? 1 : 0, key, code, shift]);
    if (vk) wakeSoon();
    return vk;
  }

  function key(down, e) {
    // Keys on the page's own controls (the recording's) are theirs.
    if (!running || (e.target && e.target.closest && e.target.closest('#recording'))) return;
    if (down) gesture();
    const vk = sendKey(down, e.key || '', e.code || '', shiftOf(e));
    // Typing goes to the text field while the game takes text; every other key is the game's.
    const types = textInput && e.key && e.key.length === 1 && !e.altKey;
    if (vk && !types && !browserKey(e)) e.preventDefault();
  }

  window.addEventListener('keydown', (e) => key(true, e));
  window.addEventListener('keyup', (e) => key(false, e));

  function takeText() {
    const text = textField.value;
    textField.value = '';
    if (!running || !text) return;
    Module.ccall('vostrel_text', null, ['string'], [text]);
    wakeSoon();
  }
  let composing = false;
  textField.addEventListener('compositionstart', () => (composing = true));
  textField.addEventListener('compositionend', () => {
    composing = false;
    takeText();
  });
  textField.addEventListener('input', () => {
    if (!composing) takeText();
  });

  // --- touch: a tap on the game is a click; the strip's buttons are the keys ---

  const touchQuery = window.matchMedia('(hover: none) and (pointer: coarse)');

  function touchMode() {
    return touchQuery.matches && !ended;
  }

  let touchId = null;

  function touchAt(type, t) {
    if (!running) return;
    const [x, y] = pointAt(t);
    Module._vostrel_mouse(type, x, y, 0, 1, 0);
    wakeSoon();
  }

  function touchOf(e) {
    for (const t of e.changedTouches) if (t.identifier === touchId) return t;
    return null;
  }

  // One finger at a time is the mouse; the browser neither scrolls nor zooms the game.
  screen.addEventListener('touchstart', (e) => {
    e.preventDefault();
    if (touchId !== null) return;
    const t = e.changedTouches[0];
    touchId = t.identifier;
    touchAt(0, t);
  }, { passive: false });
  screen.addEventListener('touchmove', (e) => {
    e.preventDefault();
    const t = touchOf(e);
    if (t) touchAt(2, t);
  }, { passive: false });
  function touchEnd(e) {
    e.preventDefault();
    const t = touchOf(e);
    if (!t) return;
    touchId = null;
    touchAt(1, t);
    // The end of a touch is what lets a page start sound, and bring up the keyboard for a name.
    gesture();
    if (textInput) textField.focus({ preventScroll: true });
  }
  screen.addEventListener('touchend', touchEnd, { passive: false });
  screen.addEventListener('touchcancel', touchEnd, { passive: false });

  // Held down and let go as the keyboard's key is: the game steers and drops on the release.
  for (const button of strip.querySelectorAll('button')) {
    const { key: name, code } = button.dataset;
    let held = null;
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (held !== null || !running) return;
      held = e.pointerId;
      button.setPointerCapture(e.pointerId);
      button.classList.add('down');
      sendKey(true, name, code, 0);
    });
    const release = (e) => {
      if (held !== e.pointerId) return;
      held = null;
      button.classList.remove('down');
      gesture();
      if (running) sendKey(false, name, code, 0);
    };
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  function layout() {
    document.body.classList.toggle('touch', touchMode());
    if (!running) return;
    const [w, h] = Module.page.viewport();
    Module._vostrel_viewport(w, h);
    wakeSoon();
  }
  touchQuery.addEventListener('change', layout);
  window.addEventListener('resize', layout);
  layout();
  window.addEventListener('focus', () => {
    if (!running) return;
    Module._vostrel_activate();
    wakeSoon();
  });

  // --- offline: the service worker keeps the folder once the game has shown ---

  let workerRegistration = null;

  // The worker that the page's news goes to: a newer build's, once one is on its way. The
  // worker it takes over from is left alone: woken again, it would hold the newer one back
  // (Chromium waits for it to fall idle, half a minute).
  function newestWorker() {
    if (!workerRegistration) return 'serviceWorker' in navigator ? navigator.serviceWorker.controller : null;
    return workerRegistration.installing || workerRegistration.waiting || workerRegistration.active;
  }

  function keepForOffline() {
    // Browsers offer service workers only to pages served securely or from this machine.
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker
      .register('sw.js')
      .then((registration) => {
        // A kept game asks whether a new build is served (offline, there is no answer).
        if (registration.active) registration.update().catch(() => {});
        return navigator.serviceWorker.ready;
      })
      .then((ready) => {
        workerRegistration = ready;
        // The page this one replaced has gone: its build's files may go too.
        newestWorker().postMessage('started');
        state.offline = true;
      })
      .catch((e) => console.warn('vostrel: the game cannot be kept for offline play:', e));
  }

  // A page that goes for good (not into the back-forward cache) no longer needs its build kept.
  window.addEventListener('pagehide', (e) => {
    const worker = newestWorker();
    if (worker && !e.persisted) worker.postMessage('closing');
  });

  // --- the high-score folder: the browser's IndexedDB behind Emscripten's file system ---

  let changed = false;

  // A save ends with a rename over the table file; a failed one deletes its temporary file.
  // Either is the moment the folder has reached a state worth keeping.
  function watchFolder() {
    const rename = FS.rename;
    const unlink = FS.unlink;
    FS.rename = function () {
      const r = rename.apply(this, arguments);
      changed = true;
      return r;
    };
    FS.unlink = function () {
      const r = unlink.apply(this, arguments);
      changed = true;
      return r;
    };
  }

  function persistIfChanged() {
    if (!changed || savesWait) return;
    changed = false;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    // One IndexedDB transaction: the stored folder is the old one or the new one.
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('vostrel: the high scores could not be stored:', err);
      if (syncAgain) {
        syncAgain = false;
        changed = true;
        persistIfChanged();
      }
    });
  }

  // --- saves that reach the browser's storage before the game goes on ---
  //
  // Where the browser can hold the game's code while a promise settles (WebAssembly's promise
  // integration), a save's file steps wait for the storage. Its temporary file is created
  // under a lock that every tab of the site shares, once the stored folder has been read
  // afresh: the save starts from another tab's latest table. The rename that puts the new
  // table in place returns once the folder is stored; one the storage refuses is undone and
  // is the rename's error, as a full disk is on the desktop: the game's own box, the entry
  // left open, the old table whole. Elsewhere the folder is stored after the step.

  const TEMP_FILE = 'vostrel.$$$';
  const O_CREAT = 0o100;
  const O_DIRECTORY = 0o200000;
  const O_NOFOLLOW = 0o400000;
  const ENOSPC = 51;
  const EIO = 29;
  let savesWait = false;
  let releaseSaveLock = null;

  // A save's temporary: the name, with a tail of its own.
  const isTemp = (path) => path.split('/').pop().toLowerCase().startsWith(TEMP_FILE);
  const syncfs = (populate) => new Promise((resolve, reject) => FS.syncfs(populate, (e) => (e ? reject(e) : resolve())));

  function saveLock() {
    if (releaseSaveLock || !navigator.locks) return Promise.resolve();
    return new Promise((granted) =>
      navigator.locks.request('vostrel-scores', () => new Promise((release) => {
        releaseSaveLock = release;
        granted();
      })));
  }

  // A save is over with the step it ran in.
  function endSave() {
    if (releaseSaveLock) releaseSaveLock();
    releaseSaveLock = null;
  }

  // The new table stored under the name it is about to take, in one transaction. Rejects with
  // the storage's error when it refuses.
  function storeAs(fromPath, toPath) {
    return new Promise((resolve, reject) => {
      IDBFS.getDB(SCORES_DIR, (err, db) => {
        if (err) return reject(err);
        let transaction = null;
        try {
          const stat = FS.stat(fromPath);
          transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
          transaction.oncomplete = () => resolve();
          transaction.onabort = () => reject(transaction.error || new Error('the high scores were not stored'));
          transaction.objectStore(IDBFS.DB_STORE_NAME).put(
            { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(fromPath) }, PATH_FS.resolve(toPath));
        } catch (e) {
          if (transaction) transaction.abort();
          reject(e);
        }
      });
    });
  }

  // The syscalls a save goes through, made to wait for the storage where it is their file.
  // A save's first open in a step (the lock on the table, or on its folder before the first
  // save, or its temporary) takes the lock and reads the stored folder afresh.
  function openForSave(path, flags, varargs) {
    const locks = (flags & O_NOFOLLOW && !(flags & O_CREAT)) || flags & O_DIRECTORY || (flags & O_CREAT && isTemp(UTF8ToString(path)));
    if (!inStep || releaseSaveLock || !locks) return ___syscall_open(path, flags, varargs);
    return saveLock()
      .then(() => syncfs(true))
      .catch((e) => console.warn('vostrel: the stored high scores could not be read again:', e))
      .then(() => ___syscall_open(path, flags, varargs));
  }

  function renameForSave(from, to) {
    const fromPath = UTF8ToString(from);
    if (!isTemp(fromPath)) return ___syscall_rename(from, to);
    // Stored first, renamed once stored: a refusal leaves the page's folder as it was.
    return storeAs(fromPath, UTF8ToString(to)).then(() => ___syscall_rename(from, to), (e) => {
      console.warn('vostrel: the high scores could not be stored:', e);
      return e && e.name === 'QuotaExceededError' ? -ENOSPC : -EIO;
    });
  }

  // Given the game's imports before it is instantiated. The exports that reach the file
  // system (the start, which reads the table, and the step, which may save it) are found by
  // the names Emscripten gave them.
  let fileExports = null;
  function savesWaitForStorage(imports) {
    const name = (stub) => (/\["asm"\]\["([^"]+)"\]/.exec(String(stub)) || [])[1];
    const names = { _main: name(Module._main), _vostrel_step: name(Module._vostrel_step) };
    if (typeof WebAssembly.Suspending !== 'function' || typeof WebAssembly.promising !== 'function' ||
        !names._main || !names._vostrel_step)
      return imports;
    fileExports = names;
    const env = imports.a || imports.env;
    for (const name of Object.keys(env)) {
      if (env[name] === ___syscall_open) env[name] = new WebAssembly.Suspending(openForSave);
      else if (env[name] === ___syscall_rename) env[name] = new WebAssembly.Suspending(renameForSave);
    }
    return imports;
  }

  function stepWaitsForStorage(instance) {
    if (!fileExports) return;
    for (const name of Object.keys(fileExports)) Module[name] = WebAssembly.promising(instance.exports[fileExports[name]]);
    savesWait = state.savesWait = true;
  }

  // --- start-up ---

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

  // The file system writes the files it reads from the database into the game's memory: a
  // file read before that memory is there would be made empty. So the folder is read once the
  // code is running, through the connection index.html opened while the code was compiled.
  let memoryReady;
  const gameMemory = new Promise((resolve) => (memoryReady = resolve));

  // The page loads the game itself, so that whatever goes wrong is said on the page. A page
  // that cannot start never hands the game over, and nothing more happens.
  Module.instantiateWasm = (imports, receive) => {
    if (!startable) return {};
    code
      .then((module) => WebAssembly.instantiate(module, savesWaitForStorage(imports)).then((instance) => {
        mark('compiled');
        // Wrapped before it is handed over: the game may start inside receive, and its start
        // reaches the file syscalls, which throw outside a promising export.
        stepWaitsForStorage(instance);
        receive(instance, module);
        memoryReady();
      }))
      .catch((e) => showStartFailure('The game stopped: ' + e));
    return {};
  };

  // The database of the stored scores as index.html opened it, given to the file system, which
  // then reads the folder without opening it again; one of another layout (an older build's)
  // is closed, and the file system opens and upgrades it itself.
  function openedScores() {
    return Promise.resolve(window.vostrelScores).then((db) => {
      if (!db) return;
      if (db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) IDBFS.dbs[SCORES_DIR] = db;
      else db.close();
    }, () => {});
  }

  function guarded(f) {
    return () => {
      try {
        f();
      } catch (e) {
        showStartFailure('The game stopped: ' + e);
      }
    };
  }

  Module.preInit = Module.preInit || [];
  Module.preInit.push(guarded(() => {
    if (!startable) return;
    FS.mkdir(SCORES_DIR);
    FS.mount(IDBFS, {}, SCORES_DIR);
    addRunDependency('vostrel-scores');
    Promise.all([openedScores(), gameMemory]).then(guarded(() => FS.syncfs(true, (err) => {
      if (err) console.warn('vostrel: no stored high scores:', err);
      FS.chdir(SCORES_DIR);
      watchFolder();
      mark('scores');
      removeRunDependency('vostrel-scores');
    })));
    addRunDependency('vostrel-fonts');
    facesLoaded.then(() => {
      mark('fonts');
      removeRunDependency('vostrel-fonts');
    });
  }));
  Module.postRun = Module.postRun || [];
  Module.postRun.push(guarded(() => {
    if (ended) return;
    mark('main');
    running = true;
    screen.focus({ preventScroll: true });
    step();
  }));
  Module.onAbort = (what) => showStartFailure('The game stopped: ' + what);
  Module.printErr = (text) => console.warn(text);
})();
