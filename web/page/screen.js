// The canvas the game draws on, what the game asks of the page (Module.page), and the room the
// game has: the window, less the touch strip where touch is the pointer.
'use strict';

(function (page) {
  const state = page.state;
  const screen = page.screen;
  const textField = page.textField;
  const status = page.status;
  const strip = page.strip;
  const ctx = screen.getContext('2d', { alpha: false });

  const touchQuery = window.matchMedia('(hover: none) and (pointer: coarse)');

  function touchMode() {
    return touchQuery.matches && !page.ended;
  }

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
      page.keepForOffline();
    },
    setCursor(shape) {
      screen.style.cursor = ['default', 'crosshair', 'text'][shape] || 'default';
    },
    textInput(on) {
      page.takesText = on;
      textField.value = '';
      if (on) textField.focus({ preventScroll: true });
      else screen.focus({ preventScroll: true });
    },
    showLine: page.showLine,
    // Another part of the page (the recording control) has asked the game for something.
    wake: () => page.wakeSoon(),
    // A message the game shows (a box over the form), for a screen reader.
    announce(text) {
      status.textContent = text;
    },
  };

  function layout() {
    document.body.classList.toggle('touch', touchMode());
    if (!page.running) return;
    const [w, h] = Module.page.viewport();
    Module._vostrel_viewport(w, h);
    page.wakeSoon();
  }
  touchQuery.addEventListener('change', layout);
  window.addEventListener('resize', layout);
  layout();
})(vostrelPage);
