// The page's recording control, at the far end of the game's menu bar: Record starts the game
// afresh and writes the session as `vostrel --record` does (the game's own recorder, in a file
// of the page's memory); Stop, or leaving the page, ends it with its `# end:` line and hands
// the file to the player as a download (recording.js). Replay… (or a file dropped on the page)
// plays a recording as `vostrel --replay` does, desktop recordings included (replay.js). This
// part is what they share: the control's note and buttons, and the recording kept for later.
'use strict';

(function (page) {
  // A recording ended by leaving the page, offered again at the next visit.
  const KEPT = 'vostrel-recording';

  const bar = document.getElementById('recording');
  if (!bar) return;
  const recordButton = document.getElementById('record');
  const replayButton = document.getElementById('replay');
  const keptButton = document.getElementById('recording-kept');
  const note = document.getElementById('recording-note');
  const state = window.vostrel;
  // `file` is the file being recorded into; `leaving` is set while the page goes.
  const recorder = { KEPT, note, recordButton, replayButton, file: null, leaving: false };

  recorder.folder = (path) => {
    try {
      FS.mkdir(path);
    } catch (e) {
      // there already
    }
  };

  recorder.say = (text) => {
    delete note.dataset.ended;
    note.textContent = text;
    note.hidden = !text;
  };

  recorder.update = () => {
    const playing = !state.ended;
    recordButton.textContent = recorder.file ? 'Stop' : 'Record';
    recordButton.setAttribute('aria-label', recorder.file ? 'Stop recording and save it' : 'Record a new game');
    recordButton.disabled = !playing && !recorder.file;
    replayButton.disabled = !playing;
    const kept = keptRecording();
    keptButton.hidden = !kept;
    if (kept) keptButton.textContent = 'Save ' + kept.name;
  };

  function keptRecording() {
    try {
      return JSON.parse(localStorage.getItem(KEPT) || 'null');
    } catch (e) {
      return null;
    }
  }

  recorder.download = (name, data) => {
    const url = URL.createObjectURL(new Blob([data], { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };

  // A click on the control leaves the keyboard where the game has it (the canvas, or the
  // name's text field); the control takes it only from Tab.
  bar.addEventListener('mousedown', (e) => e.preventDefault());

  keptButton.addEventListener('click', () => {
    const kept = keptRecording();
    if (kept) recorder.download(kept.name, kept.text);
    localStorage.removeItem(KEPT);
    recorder.update();
  });

  // The game's end (Quit) leaves nothing to record or replay into.
  const ended = Module.page.showLine;
  Module.page.showLine = function () {
    ended.apply(this, arguments);
    document.body.classList.add('ended');
    recorder.update();
  };
  recorder.update();
  page.recorder = recorder;
})(vostrelPage);
