// The page's recording control, compiled into vostrel.js after vostrel-page.js: Record starts
// the game afresh and writes the session as `vostrel --record` does (the game's own recorder,
// in a file of the page's memory); Stop, or leaving the page, ends it with its `# end:` line
// and hands the file to the player as a download. Replay… (or a file dropped on the page)
// plays a recording as `vostrel --replay` does, desktop recordings included.
'use strict';

(function () {
  const RECORDINGS = '/recordings';
  const REPLAYS = '/replays';
  // A recording ended by leaving the page, offered again at the next visit.
  const KEPT = 'vostrel-recording';

  const bar = document.getElementById('recording');
  if (!bar) return;
  const recordButton = document.getElementById('record');
  const replayButton = document.getElementById('replay');
  const picker = document.getElementById('replay-file');
  const keptButton = document.getElementById('recording-kept');
  const note = document.getElementById('recording-note');
  const canvas = document.getElementById('screen');
  const state = window.vostrel;

  let recording = null;  // the file being recorded into
  let leaving = false;
  let replays = 0;

  const two = (n) => String(n).padStart(2, '0');
  const stamp = (d) =>
    `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;

  function folder(path) {
    try {
      FS.mkdir(path);
    } catch (e) {
      // there already
    }
  }

  function say(text) {
    delete note.dataset.ended;
    note.textContent = text;
    note.hidden = !text;
  }

  function update() {
    const playing = !state.ended;
    recordButton.textContent = recording ? 'Stop' : 'Record';
    recordButton.setAttribute('aria-label', recording ? 'Stop recording and save it' : 'Record a new game');
    recordButton.disabled = !playing && !recording;
    replayButton.disabled = !playing;
    const kept = keptRecording();
    keptButton.hidden = !kept;
    if (kept) keptButton.textContent = 'Save ' + kept.name;
  }

  function keptRecording() {
    try {
      return JSON.parse(localStorage.getItem(KEPT) || 'null');
    } catch (e) {
      return null;
    }
  }

  function download(name, data) {
    const url = URL.createObjectURL(new Blob([data], { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // A click on the control leaves the keyboard where the game has it (the canvas, or the
  // name's text field); the control takes it only from Tab.
  bar.addEventListener('mousedown', (e) => e.preventDefault());

  // What the game tells the control (app/web_main.cpp).
  Module.recording = {
    // A new game has started: 'plain', 'recording' or 'replay'.
    started(kind) {
      state.session = kind;
    },
    recorded(path) {
      const name = path.split('/').pop();
      const text = new TextDecoder().decode(FS.readFile(path));
      FS.unlink(path);
      if (recording === path) recording = null;
      state.recording = { name, text };
      if (leaving) {
        // A download may not start while the page goes: the file waits for the next visit.
        try {
          localStorage.setItem(KEPT, JSON.stringify({ name, text }));
        } catch (e) {
          console.warn('vostrel: the recording could not be kept:', e);
        }
      }
      download(name, text);
      say('Recorded: ' + name);
      update();
    },
    replayed(dump) {
      state.replayEnd = dump;
      say('The recording has ended: a key or a click plays on from here.');
      note.dataset.ended = '1';
    },
    // A recording that cannot be read, or a file that cannot be recorded into.
    message(text, recordingFailed) {
      if (recordingFailed) recording = null;
      state.recordingError = text;
      console.warn('vostrel: ' + text);
      say(text);
      update();
    },
  };

  recordButton.addEventListener('click', () => {
    if (recording) {
      Module._vostrel_stop_recording();
      return;
    }
    if (state.ended) return;
    folder(RECORDINGS);
    recording = `${RECORDINGS}/vostrel-${stamp(new Date())}.rec`;
    try {
      localStorage.removeItem(KEPT);
    } catch (e) {
      // nothing kept
    }
    Module.ccall('vostrel_record', null, ['string'], [recording]);
    say('Recording a new game');
    update();
    Module.page.wake();
  });

  function replay(file) {
    if (state.ended) return;
    file.arrayBuffer().then((bytes) => {
      // Each replay in a folder of its own, under the name the player knows it by: the
      // messages name it, and the one playing is never overwritten.
      const dir = `${REPLAYS}/${++replays}`;
      folder(REPLAYS);
      folder(dir);
      const path = `${dir}/${file.name.replace(/[/\0]/g, '_') || 'recording'}`;
      FS.writeFile(path, new Uint8Array(bytes));
      state.replayEnd = null;
      state.recordingError = null;
      say('Replaying ' + file.name);
      Module.ccall('vostrel_replay', null, ['string'], [path]);
      Module.page.wake();
    }, (e) => say(`'${file.name}' cannot be read: ${e}`));
  }

  replayButton.addEventListener('click', () => {
    picker.click();
  });
  picker.addEventListener('change', () => {
    const file = picker.files[0];
    picker.value = '';
    if (file) replay(file);
  });

  const carriesFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files');
  document.addEventListener('dragover', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    if (e.dataTransfer.files.length) replay(e.dataTransfer.files[0]);
  });

  keptButton.addEventListener('click', () => {
    const kept = keptRecording();
    if (kept) download(kept.name, kept.text);
    localStorage.removeItem(KEPT);
    update();
  });

  // The player's first key or click after a replay's end takes the game over.
  const takesOver = () => {
    if (state.replayEnd && !note.hidden && note.dataset.ended) say('');
  };
  window.addEventListener('keydown', takesOver, true);
  canvas.addEventListener('mousedown', takesOver, true);

  window.addEventListener('pagehide', () => {
    if (!recording) return;
    leaving = true;
    Module._vostrel_stop_recording();
    leaving = false;
  });

  update();
  // The game's end (Quit) leaves nothing to record or replay into.
  const ended = Module.page.showLine;
  Module.page.showLine = function () {
    ended.apply(this, arguments);
    document.body.classList.add('ended');
    update();
  };
})();
