// The game's mix played out: on the audio thread by a worklet that asks for it block by block,
// or by the page's own script processor where there is no worklet.
'use strict';

(function (page) {
  const state = page.state;
  // The audio thread asks for blocks of the mix and holds at most this much, mixed and asked
  // for: 23 ms, as much as the script processor (below) plays at a time.
  const AUDIO_BLOCK = 512;
  const AUDIO_AHEAD = 1024;

  // A block of the mix: the 16-bit stereo frames in the game's memory, or null for silence.
  function mixBlock(frames) {
    const at = page.running ? Module._vostrel_audio(frames) : 0;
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

  Object.assign(page, { playOnAudioThread, playOnPage });
})(vostrelPage);
