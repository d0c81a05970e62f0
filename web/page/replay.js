// Replaying: a recording chosen with Replay… or dropped on the page, played as `vostrel
// --replay` does; the player's first key or click after its end takes the game over.
'use strict';

(function (page) {
  const REPLAYS = '/replays';
  const recorder = page.recorder;
  if (!recorder) return;
  const picker = document.getElementById('replay-file');
  const canvas = document.getElementById('screen');
  const note = recorder.note;
  const state = window.vostrel;
  let replays = 0;

  function replay(file) {
    if (state.ended) return;
    file.arrayBuffer().then((bytes) => {
      // Each replay in a folder of its own, under the name the player knows it by: the
      // messages name it, and the one playing is never overwritten.
      const dir = `${REPLAYS}/${++replays}`;
      recorder.folder(REPLAYS);
      recorder.folder(dir);
      const path = `${dir}/${file.name.replace(/[/\0]/g, '_') || 'recording'}`;
      FS.writeFile(path, new Uint8Array(bytes));
      state.replayEnd = null;
      state.recordingError = null;
      recorder.say('Replaying ' + file.name);
      Module.ccall('vostrel_replay', null, ['string'], [path]);
      Module.page.wake();
    }, (e) => recorder.say(`'${file.name}' cannot be read: ${e}`));
  }

  recorder.replayButton.addEventListener('click', () => {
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

  // The player's first key or click after a replay's end takes the game over.
  const takesOver = () => {
    if (state.replayEnd && !note.hidden && note.dataset.ended) recorder.say('');
  };
  window.addEventListener('keydown', takesOver, true);
  canvas.addEventListener('mousedown', takesOver, true);
})(vostrelPage);
