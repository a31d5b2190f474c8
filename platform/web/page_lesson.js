// The lesson's waits and its end as the page shows them, the test hooks
// (data-waits and data-state on canvas#screen), and the start: this file
// comes last.

(function (page) {
  'use strict';
  var canvas = page.canvas;
  var options = page.options;
  var textMirror = document.getElementById('text');

  // --- the lesson's progress, for the pupil and for tests -----------------
  // The time the lesson spent between key waits, for measuring by hand.
  var busySince = performance.now();
  var busyMilliseconds = 0;
  page.waiting = function (text, waits, farewell) {
    busyMilliseconds += performance.now() - busySince;
    // Null: the text of the wait before.
    if (text !== null) {
      page.layerText = text;
      // A <pre> shows no line after its last line feed: one more keeps an
      // empty last row in what a selection copies.
      textMirror.textContent = text + '\n';
    }
    canvas.setAttribute('data-waits', String(waits));
    if (!page.failed) canvas.setAttribute('data-state', 'waiting');
    if (waits === 1 && performance.mark) performance.mark('title');
    // Nothing is lost by closing the page at the farewell.
    if (farewell) page.askBeforeLeaving = false;
    // The results panel and the learning platform's reports follow the waits.
    document.dispatchEvent(new CustomEvent('morvalix-wait', { detail: { waits: waits, farewell: farewell } }));
  };
  page.busy = function () {
    busySince = performance.now();
    if (!page.failed) canvas.setAttribute('data-state', 'busy');
  };
  page.busyMilliseconds = function () {
    return busyMilliseconds;
  };
  // The original went back to the system after the farewell; a page stays,
  // so it says that the lesson is over and offers to start again.
  var ended = document.getElementById('ended');
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });
  page.finished = function () {
    busyMilliseconds += performance.now() - busySince;
    page.askBeforeLeaving = false;
    if (!page.failed) canvas.setAttribute('data-state', 'finished');
    if (options.diagram) ended.firstChild.textContent = '図は終わりました。';
    ended.hidden = false;
    page.fit();
    // Nothing is left to press.
    if (page.keypadShown) page.showKeypad(false);
    document.dispatchEvent(new CustomEvent('morvalix-finished'));
  };

  // --- start --------------------------------------------------------------
  canvas.addEventListener('pointerdown', function () {
    page.focusCanvas();
  });
  // While the focus is elsewhere, a line says where the keys go.
  var keysElsewhere = document.getElementById('keys-elsewhere');
  function showWhereKeysGo() {
    keysElsewhere.hidden = document.activeElement === canvas || !ended.hidden || page.failureShown();
  }
  document.addEventListener('focusin', showWhereKeysGo);
  document.addEventListener('focusout', function () {
    setTimeout(showWhereKeysGo);
  });
  page.showKeypad(page.keypadShown);
  page.focusCanvas();

  // Installed from a web server (site/index.html has a manifest): keep the
  // page for offline use.
  // In a sandboxed frame (an opaque origin) reading navigator.serviceWorker
  // throws: the page runs there without offline use. The worker's script is
  // always fetched past the HTTP cache, so a new one is seen at once.
  var workers = null;
  try {
    workers = navigator.serviceWorker || null;
  } catch (e) {
    workers = null;
  }
  if (workers && document.querySelector('link[rel="manifest"]') && /^https?:$/.test(location.protocol)) {
    try {
      workers.register('sw.js', { updateViaCache: 'none' }).catch(function () {});
    } catch (e) {
      // No offline use.
    }
  }
})(MorvalixPage);

Module['onAbort'] = function (what) {
  MorvalixPage.fail('abort: ' + what);
};
