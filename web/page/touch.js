// Touch: a tap on the game is a click; the strip's buttons below it are the keys.
'use strict';

(function (page) {
  const screen = page.screen;
  const textField = page.textField;
  const strip = page.strip;
  let touchId = null;

  function touchAt(type, t) {
    if (!page.running) return;
    const [x, y] = page.pointAt(t);
    Module._vostrel_mouse(type, x, y, 0, 1, 0);
    page.wakeSoon();
  }

  function touchOf(e) {
    for (const t of e.changedTouches) if (t.identifier === touchId) return t;
    return null;
  }

  // One finger at a time is the mouse; the browser neither scrolls nor zooms the game.
  screen.addEventListener('touchstart', (e) => {
    e.preventDefault();
    if (touchId !== null) return;
    const t = e.changedTouches[0];
    touchId = t.identifier;
    touchAt(0, t);
  }, { passive: false });
  screen.addEventListener('touchmove', (e) => {
    e.preventDefault();
    const t = touchOf(e);
    if (t) touchAt(2, t);
  }, { passive: false });
  function touchEnd(e) {
    e.preventDefault();
    const t = touchOf(e);
    if (!t) return;
    touchId = null;
    touchAt(1, t);
    // The end of a touch is what lets a page start sound, and bring up the keyboard for a name.
    page.gesture();
    if (page.takesText) textField.focus({ preventScroll: true });
  }
  screen.addEventListener('touchend', touchEnd, { passive: false });
  screen.addEventListener('touchcancel', touchEnd, { passive: false });

  // Held down and let go as the keyboard's key is: the game steers and drops on the release.
  for (const button of strip.querySelectorAll('button')) {
    const { key: name, code } = button.dataset;
    let held = null;
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (held !== null || !page.running) return;
      held = e.pointerId;
      button.setPointerCapture(e.pointerId);
      button.classList.add('down');
      page.sendKey(true, name, code, 0);
    });
    const release = (e) => {
      if (held !== e.pointerId) return;
      held = null;
      button.classList.remove('down');
      page.gesture();
      if (page.running) page.sendKey(false, name, code, 0);
    };
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }
})(vostrelPage);
