// The keys: the keyboard's and the keypad's taps, in one queue that the
// lesson takes them from.

(function (page) {
  'use strict';
  var canvas = page.canvas;
  var keypad = document.getElementById('keypad');
  var keypadButton = document.getElementById('keypad-toggle');

  // Key events wait here, in the order they came, until the lesson takes
  // them: at a key wait at once, while it draws or pauses at its next look.
  var queue = [];
  var MAX_QUEUED = 256;
  var wake = null;

  function pushKey(key, modifiers) {
    if (queue.length < MAX_QUEUED) queue.push({ key: key, modifiers: modifiers });
    if (wake) {
      var w = wake;
      wake = null;
      w();
    }
  }

  function modifierBits(event) {
    return (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0);
  }

  // Text fields and the panels beside the picture (the results, with the
  // pupil's name) keep their keys: typing there never reaches the lesson.
  function ownKeys(target) {
    if (!target || target === canvas || !target.closest) return false;
    return !!(target.isContentEditable || target.closest('input, textarea, select, #results, #panels'));
  }

  window.addEventListener('keydown', function (event) {
    if (ownKeys(event.target)) return;
    // An input method's composition never reaches the lesson; with the
    // focus on the canvas, which is not editable, none should start.
    if (event.isComposing || event.keyCode === 229) return;
    // While the page asks whether to continue, keys answer it and reach
    // the lesson not at all: Return or Y continues (Return on a focused
    // button presses that button), N starts again.
    if (page.choosing) {
      var onChoice = event.target && event.target.tagName === 'BUTTON';
      if (onChoice && (event.key === 'Enter' || event.key === ' ')) return;
      if (event.key === 'Enter' || event.key === 'y' || event.key === 'Y') page.choosing(true);
      else if (event.key === 'n' || event.key === 'N') page.choosing(false);
      if (event.key !== 'Tab') event.preventDefault();
      return;
    }
    if (event.key === 'F11') {
      event.preventDefault();
      if (!event.repeat) page.toggleFullscreen();
      return;
    }
    var command = (event.ctrlKey || event.metaKey) && !event.altKey;
    if (command && (event.key === 'c' || event.key === 'C')) {
      // Ctrl+C copies the text layer, as in the window.
      event.preventDefault();
      if (!event.repeat) page.copyText();
      return;
    }
    // The lesson's keys are taken only while the canvas has the focus; Tab
    // and Shift+Tab go to the buttons, as on any page.
    if (document.activeElement !== canvas || event.key === 'Tab') return;
    if (command) {
      // The browser's own shortcuts (reload, close, zoom) stay its own; the
      // lesson gets the key as one without a character, as in the window.
      pushKey(event.key, modifierBits(event));
      return;
    }
    event.preventDefault();
    pushKey(event.key, modifierBits(event));
  });

  function nextKey(out, capacity) {
    if (queue.length === 0) return -1;
    var event = queue.shift();
    stringToUTF8(event.key, out, capacity);
    return event.modifiers;
  }

  function waitForKey() {
    if (queue.length > 0) return Promise.resolve();
    return new Promise(function (resolve) {
      wake = resolve;
    });
  }

  // --- the keypad: each tap is one key press, through the same queue ---------
  keypad.addEventListener('pointerdown', function (event) {
    // The focus stays on the canvas.
    if (event.target.closest('button')) event.preventDefault();
  });
  keypad.addEventListener('click', function (event) {
    var button = event.target.closest('button[data-key]');
    if (!button) return;
    var key = button.getAttribute('data-key');
    // While the page asks whether to continue, リターン and Y continue, as
    // on the keyboard, and no tap reaches the lesson.
    if (page.choosing) {
      if (key === 'Enter' || key === 'Y') page.choosing(true);
      return;
    }
    pushKey(key, 0);
    page.focusCanvas();
  });

  var coarse = window.matchMedia('(pointer: coarse)');
  page.keypadShown = coarse.matches;
  function showKeypad(shown) {
    page.keypadShown = shown;
    keypad.hidden = !shown;
    keypadButton.setAttribute('aria-pressed', shown ? 'true' : 'false');
    page.fit();
  }
  // A press on a button never leaves the focus there, wherever the press is
  // released: the next Return goes to the lesson, not to the button. The
  // results panel's own buttons are the exception: the pupil works there.
  document.addEventListener('mousedown', function (event) {
    if (!event.target.closest || !event.target.closest('button') || event.target.closest('#results')) return;
    event.preventDefault();
    page.focusCanvas();
  });
  keypadButton.addEventListener('click', function () {
    showKeypad(!page.keypadShown);
    page.focusCanvas();
  });

  page.nextKey = nextKey;
  page.waitForKey = waitForKey;
  page.showKeypad = showKeypad;
})(MorvalixPage);
