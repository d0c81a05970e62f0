// The loop: one step of the game per timer or input callback.
'use strict';

(function (page) {
  let timer = 0;
  let soon = false;
  let stepping = false;
  let stepAgain = false;

  const wakeChannel = new MessageChannel();
  wakeChannel.port1.onmessage = () => {
    soon = false;
    step();
  };

  function wakeSoon() {
    if (!page.running || soon) return;
    soon = true;
    wakeChannel.port2.postMessage(0);
  }

  function step() {
    if (!page.running) return;
    // A step held by a save waiting for the storage goes on first.
    if (stepping) {
      stepAgain = true;
      return;
    }
    if (timer) clearTimeout(timer);
    timer = 0;
    page.inStep = true;
    const wait = Module._vostrel_step();
    if (wait instanceof Promise) {
      stepping = true;
      wait.then(stepped, (e) => {
        stepping = page.inStep = false;
        page.endSave();
        page.showStartFailure('The game stopped: ' + e);
      });
    } else {
      stepped(wait);
    }
  }

  function stepped(wait) {
    stepping = false;
    page.inStep = false;
    page.endSave();
    // Even the step that ends the game may have saved the table.
    page.persistIfChanged();
    if (stepAgain) {
      stepAgain = false;
      if (wait !== -2) wait = 0;
    }
    if (wait === -2) {
      page.running = false;
      return;
    }
    if (wait === 0) wakeSoon();
    else if (wait > 0) timer = setTimeout(step, Math.max(1, Math.ceil(wait)));
  }

  Object.assign(page, { wakeSoon, step });
})(vostrelPage);
