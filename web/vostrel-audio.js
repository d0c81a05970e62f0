// The loudspeaker's end of the browser build, on the audio thread: plays the blocks of the
// game's mix that the page sends (16-bit stereo, interleaved), and asks for the next block
// while the ones it holds still last. The mixing itself stays in the game, on the page.
'use strict';

class VostrelMix extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { block, ahead } = options.processorOptions;
    this.block = block;  // frames a request asks for
    this.ahead = ahead;  // frames held or asked for, at most
    this.queue = [];     // Int16Array blocks, oldest first
    this.at = 0;         // frames of queue[0] already played
    this.held = 0;       // frames in the queue not yet played
    this.asked = 0;      // frames asked for and not yet come
    this.port.onmessage = (e) => {
      const mix = e.data;
      this.asked = Math.max(0, this.asked - this.block);
      if (mix) {
        this.queue.push(mix);
        this.held += mix.length / 2;
      }
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const n = left.length;
    let i = 0;
    while (i < n && this.queue.length) {
      const mix = this.queue[0];
      const take = Math.min(n - i, mix.length / 2 - this.at);
      for (let k = 0; k < take; ++k, ++i) {
        left[i] = mix[2 * (this.at + k)] / 32768;
        right[i] = mix[2 * (this.at + k) + 1] / 32768;
      }
      this.at += take;
      this.held -= take;
      if (this.at * 2 === mix.length) {
        this.queue.shift();
        this.at = 0;
      }
    }
    // What the page has not sent in time is silence, not a stop.
    left.fill(0, i);
    right.fill(0, i);
    while (this.held + this.asked + this.block <= this.ahead) {
      this.asked += this.block;
      this.port.postMessage(this.held);
    }
    return true;
  }
}

registerProcessor('vostrel-mix', VostrelMix);
