// Offline: the service worker keeps the folder once the game has shown, and hears from the page
// when it has started and when it goes for good.
'use strict';

(function (page) {
  let workerRegistration = null;

  // The worker that the page's news goes to: a newer build's, once one is on its way. The
  // worker it takes over from is left alone: woken again, it would hold the newer one back
  // (Chromium waits for it to fall idle, half a minute).
  function newestWorker() {
    if (!workerRegistration) return 'serviceWorker' in navigator ? navigator.serviceWorker.controller : null;
    return workerRegistration.installing || workerRegistration.waiting || workerRegistration.active;
  }

  function keepForOffline() {
    // Browsers offer service workers only to pages served securely or from this machine.
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker
      .register('sw.js')
      .then((registration) => {
        // A kept game asks whether a new build is served (offline, there is no answer).
        if (registration.active) registration.update().catch(() => {});
        return navigator.serviceWorker.ready;
      })
      .then((ready) => {
        workerRegistration = ready;
        // The page this one replaced has gone: its build's files may go too.
        newestWorker().postMessage('started');
        page.state.offline = true;
      })
      .catch((e) => console.warn('vostrel: the game cannot be kept for offline play:', e));
  }

  // A page that goes for good (not into the back-forward cache) no longer needs its build kept.
  window.addEventListener('pagehide', (e) => {
    const worker = newestWorker();
    if (worker && !e.persisted) worker.postMessage('closing');
  });

  page.keepForOffline = keepForOffline;
})(vostrelPage);
