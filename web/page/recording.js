// Recording: Record and Stop, what the game tells the control (app/web_main.cpp), and a
// recording ended by leaving the page.
'use strict';

(function (page) {
  const RECORDINGS = '/recordings';
  const recorder = page.recorder;
  if (!recorder) return;
  const state = window.vostrel;
  const say = recorder.say;
  const update = recorder.update;

  const two = (n) => String(n).padStart(2, '0');
  const stamp = (d) =>
    `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;

  Module.recording = {
    // A new game has started: 'plain', 'recording' or 'replay'.
    started(kind) {
      state.session = kind;
    },
    recorded(path) {
      const name = path.split('/').pop();
      const text = new TextDecoder().decode(FS.readFile(path));
      FS.unlink(path);
      if (recorder.file === path) recorder.file = null;
      state.recording = { name, text };
      if (recorder.leaving) {
        // A download may not start while the page goes: the file waits for the next visit.
        try {
          localStorage.setItem(recorder.KEPT, JSON.stringify({ name, text }));
        } catch (e) {
          console.warn('vostrel: the recording could not be kept:', e);
        }
      }
      recorder.download(name, text);
      say('Recorded: ' + name);
      update();
    },
    replayed(dump) {
      state.replayEnd = dump;
      say('The recording has ended: a key or a click plays on from here.');
      recorder.note.dataset.ended = '1';
    },
    // A recording that cannot be read, or a file that cannot be recorded into.
    message(text, recordingFailed) {
      if (recordingFailed) recorder.file = null;
      state.recordingError = text;
      console.warn('vostrel: ' + text);
      say(text);
      update();
    },
  };

  recorder.recordButton.addEventListener('click', () => {
    if (recorder.file) {
      Module._vostrel_stop_recording();
      return;
    }
    if (state.ended) return;
    recorder.folder(RECORDINGS);
    recorder.file = `${RECORDINGS}/vostrel-${stamp(new Date())}.rec`;
    try {
      localStorage.removeItem(recorder.KEPT);
    } catch (e) {
      // nothing kept
    }
    Module.ccall('vostrel_record', null, ['string'], [recorder.file]);
    say('Recording a new game');
    update();
    Module.page.wake();
  });

  window.addEventListener('pagehide', () => {
    if (!recorder.file) return;
    recorder.leaving = true;
    Module._vostrel_stop_recording();
    recorder.leaving = false;
  });
})(vostrelPage);
