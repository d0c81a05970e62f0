// The mouse on the game, in the form's pixels.
'use strict';

(function (page) {
  const screen = page.screen;

  function shiftOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }

  // Where a pointer is, in the form's pixels.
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
    if (!page.running || !(e.button in BUTTONS) && type !== 2) return;
    const [x, y] = pointAt(e);
    // As on the desktop, every second press of a run is a double click.
    const clicks = type === 0 && e.detail > 0 && e.detail % 2 === 0 ? 2 : 1;
    Module._vostrel_mouse(type, x, y, type === 2 ? 0 : BUTTONS[e.button], clicks, shiftOf(e));
    page.wakeSoon();
  }

  screen.addEventListener('mousedown', (e) => {
    page.gesture();
    pressed |= 1 << e.button;
    if (!page.takesText) screen.focus({ preventScroll: true });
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

  Object.assign(page, { shiftOf, pointAt });
})(vostrelPage);
