// Sound: the audio context, opened while the game wants sound once the player has clicked,
// typed or touched (before that a browser lets a page make none), and closed when it ends.
'use strict';

(function (page) {
  const state = page.state;
  let audioWanted = false;
  let audioContext = null;
  let gestured = false;

  function openAudio() {
    if (audioContext || !audioWanted || page.ended) return;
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
      page.playOnPage(context);
      return;
    }
    context.audioWorklet
      .addModule('vostrel-audio.js')
      .then(() => {
        if (audioContext === context) page.playOnAudioThread(context);
      })
      .catch((e) => {
        console.warn('vostrel: no sound:', e);
        closeAudio();
      });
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

  Module.page.audio = (on) => {
    audioWanted = on;
    if (on && gestured) openAudio();
    if (!on) closeAudio();
  };
  Object.assign(page, { closeAudio, gesture });
})(vostrelPage);
