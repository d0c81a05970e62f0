// The keyboard, and the hidden text field that takes a name as it is typed (so that a phone's
// keyboard and an input method work as in any text field).
'use strict';

(function (page) {
  const textField = page.textField;

  // Keys the browser keeps for itself: reload, full screen, developer tools, and its own
  // shortcuts.
  function browserKey(e) {
    return e.ctrlKey || e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12';
  }

  function sendKey(down, key, code, shift) {
    const vk = Module.ccall('vostrel_key', 'number', ['number', 'string', 'string', 'number'],
      [down ? 1 : 0, key, code, shift]);
    if (vk) page.wakeSoon();
    return vk;
  }

  function key(down, e) {
    // Keys on the page's own controls (the recording's) are theirs.
    if (!page.running || (e.target && e.target.closest && e.target.closest('#recording'))) return;
    if (down) page.gesture();
    const vk = sendKey(down, e.key || '', e.code || '', page.shiftOf(e));
    // Typing goes to the text field while the game takes text; every other key is the game's.
    const types = page.takesText && e.key && e.key.length === 1 && !e.altKey;
    if (vk && !types && !browserKey(e)) e.preventDefault();
  }

  window.addEventListener('keydown', (e) => key(true, e));
  window.addEventListener('keyup', (e) => key(false, e));

  function takeText() {
    const text = textField.value;
    textField.value = '';
    if (!page.running || !text) return;
    Module.ccall('vostrel_text', null, ['string'], [text]);
    page.wakeSoon();
  }
  let composing = false;
  textField.addEventListener('compositionstart', () => (composing = true));
  textField.addEventListener('compositionend', () => {
    composing = false;
    takeText();
  });
  textField.addEventListener('input', () => {
    if (!composing) takeText();
  });

  window.addEventListener('focus', () => {
    if (!page.running) return;
    Module._vostrel_activate();
    page.wakeSoon();
  });

  Object.assign(page, { sendKey });
})(vostrelPage);
