// The page's side of the browser build, compiled into vostrel.js ahead of the game: the
// canvas, the page's input, Web Audio, canvas text, and the high-score folder kept in the
// browser's IndexedDB. The game's side is platform/host/web and app/web_main.cpp.
'use strict';

(function () {
  const SCORES_DIR = '/scores';
  const FONTS = [
    'normal 11px "Liberation Sans"',
    'bold 11px "Liberation Sans"',
    'normal 11px "Liberation Serif"',
    'italic bold 11px "Liberation Serif"',
  ];
  const AUDIO_FRAMES = 1024;

  const screen = document.getElementById('screen');
  const textField = document.getElementById('text');
  const line = document.getElementById('line');
  const ctx = screen.getContext('2d', { alpha: false });
  const textCanvas = document.createElement('canvas');
  const textCtx = textCanvas.getContext('2d', { willReadFrequently: true });

  let scale = 1;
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

  // Shown to the tests and to anyone curious in the console. Times count from the start of
  // the page's loading.
  const state = { firstFrameMs: null, ended: false, error: null, audio: null };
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
    if (timer) clearTimeout(timer);
    timer = 0;
    const wait = Module._vostrel_step();
    // Even the step that ends the game may have saved the table.
    persistIfChanged();
    if (wait === -2) {
      running = false;
      return;
    }
    if (wait === 0) wakeSoon();
    else if (wait > 0) timer = setTimeout(step, Math.max(1, Math.ceil(wait)));
  }

  // --- what the game asks of the page ---

  function showLine(text, error) {
    running = false;
    ended = true;
    state.ended = true;
    if (error) state.error = text;
    line.textContent = text;
    line.className = error ? 'error' : '';
    line.style.display = 'flex';
    screen.style.display = 'none';
    textField.blur();
    closeAudio();
  }

  // Every failure to start the game ends here: its text (the game's own, or what was thrown)
  // takes the canvas's place on the page, and the console has the whole of it.
  function showStartFailure(reason) {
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
    viewport() {
      return [Math.max(1, window.innerWidth), Math.max(1, window.innerHeight)];
    },
    setCanvas(w, h, s) {
      scale = s;
      screen.width = w;
      screen.height = h;
      screen.style.width = w * s + 'px';
      screen.style.height = h * s + 'px';
    },
    put(rgba, x, y, w, h) {
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
      ctx.putImageData(new ImageData(bytes, w, h), x, y);
    },
    firstFrame() {
      state.firstFrameMs = performance.now();
      console.log('vostrel: first frame ' + state.firstFrameMs.toFixed(1) + ' ms after the page began to load');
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
    measureText(css, text) {
      textCtx.font = css;
      const m = textCtx.measureText(text);
      const ascent = Math.ceil(m.fontBoundingBoxAscent);
      const descent = Math.ceil(m.fontBoundingBoxDescent);
      let width = 0;
      for (const ch of text) width += advance(ch);
      return [width, ascent + descent];
    },
    renderText(css, text, alpha, w, h) {
      if (textCanvas.width < w) textCanvas.width = w;
      if (textCanvas.height < h) textCanvas.height = h;
      textCtx.clearRect(0, 0, w, h);
      textCtx.font = css;
      textCtx.fillStyle = '#fff';
      textCtx.textBaseline = 'alphabetic';
      const ascent = Math.ceil(textCtx.measureText(text).fontBoundingBoxAscent);
      let x = 0;
      for (const ch of text) {
        textCtx.fillText(ch, x, ascent);
        x += advance(ch);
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

  // Each character starts on a whole pixel and moves on by its whole-pixel advance, as the
  // desktop's text hinted to the pixel grid does: captions are as wide as the desktop's and fit
  // their controls. (textCtx.font is set by the caller.)
  function advance(ch) {
    return Math.floor(textCtx.measureText(ch).width + 0.25);
  }

  // --- sound: the game's own mix, pulled by Web Audio once the player has clicked or typed ---

  function openAudio() {
    if (audioContext || !audioWanted || ended) return;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      audioContext = new Context({ sampleRate: 44100 });
      const node = audioContext.createScriptProcessor(AUDIO_FRAMES, 0, 2);
      node.onaudioprocess = (e) => {
        const left = e.outputBuffer.getChannelData(0);
        const right = e.outputBuffer.getChannelData(1);
        const n = left.length;
        const at = running ? Module._vostrel_audio(n) : 0;
        if (!at) {
          left.fill(0);
          right.fill(0);
          return;
        }
        const mix = HEAP16.subarray(at >> 1, (at >> 1) + 2 * n);
        for (let i = 0; i < n; ++i) {
          left[i] = mix[2 * i] / 32768;
          right[i] = mix[2 * i + 1] / 32768;
        }
      };
      node.connect(audioContext.destination);
      const context = audioContext;
      state.audio = context.state;
      context.onstatechange = () => (state.audio = context.state);
      context.resume().catch(() => {});
    } catch (e) {
      // No sound here: the game goes on silently.
      console.warn('vostrel: no sound:', e);
      audioContext = null;
    }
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

  function key(down, e) {
    if (!running) return;
    if (down) gesture();
    const vk = Module.ccall('vostrel_key', 'number', ['number', 'string', 'string', 'number'],
      [down ? 1 : 0, e.key || '', e.code || '', shiftOf(e)]);
    // Typing goes to the text field while the game takes text; every other key is the game's.
    const types = textInput && e.key && e.key.length === 1 && !e.altKey;
    if (vk && !types && !browserKey(e)) e.preventDefault();
    if (vk) wakeSoon();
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

  window.addEventListener('resize', () => {
    if (!running) return;
    const [w, h] = Module.page.viewport();
    Module._vostrel_viewport(w, h);
    wakeSoon();
  });
  window.addEventListener('focus', () => {
    if (!running) return;
    Module._vostrel_activate();
    wakeSoon();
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
    if (!changed) return;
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

  // --- start-up ---

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir(SCORES_DIR);
    FS.mount(IDBFS, {}, SCORES_DIR);
    addRunDependency('vostrel-scores');
    FS.syncfs(true, (err) => {
      if (err) console.warn('vostrel: no stored high scores:', err);
      FS.chdir(SCORES_DIR);
      watchFolder();
      removeRunDependency('vostrel-scores');
    });
    // The captions are measured while the form is built: the faces must be there first.
    addRunDependency('vostrel-fonts');
    Promise.all(FONTS.map((f) => document.fonts.load(f)))
      .catch((e) => console.warn('vostrel: a font did not load:', e))
      .then(() => removeRunDependency('vostrel-fonts'));
  });
  Module.postRun = Module.postRun || [];
  Module.postRun.push(() => {
    if (ended) return;
    running = true;
    screen.focus({ preventScroll: true });
    step();
  });
  Module.onAbort = (what) => {
    if (!ended) showStartFailure('The game stopped: ' + what);
  };
  Module.printErr = (text) => console.warn(text);
})();
