// The page around the lesson: the canvas and its fit, the keys, the keypad,
// the live region, the panel area beside the picture and the notes of
// today's facts in it, full screen, leaving by accident, and the test hooks
// (data-waits and data-state on canvas#screen). web_host.cpp calls the
// MorvalixPage object; everything here runs on the page's one thread.

var MorvalixPage = (function () {
  'use strict';
  var WIDTH = 640;
  var HEIGHT = 400;
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(WIDTH, HEIGHT);
  var textMirror = document.getElementById('text');
  var keypad = document.getElementById('keypad');
  var keypadButton = document.getElementById('keypad-toggle');
  var fullscreenButton = document.getElementById('fullscreen');
  var copyButton = document.getElementById('copy');
  var failureBox = document.getElementById('failure');

  // --- the address's options: #instant, #diagram=NAME, #notes=off (joined by & or ,) ---
  var options = { instant: false, diagram: '', notes: true };
  location.hash.replace(/^#/, '').split(/[&,]/).forEach(function (part) {
    if (part === 'instant') options.instant = true;
    if (part === 'notes=off') options.notes = false;
    var m = /^diagram=(.*)$/.exec(part);
    if (m) options.diagram = decodeURIComponent(m[1]);
  });

  // --- keys ---------------------------------------------------------------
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

  window.addEventListener('keydown', function (event) {
    // An input method's composition never reaches the lesson; with the
    // focus on the canvas, which is not editable, none should start.
    if (event.isComposing || event.keyCode === 229) return;
    if (event.key === 'F11') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    var command = (event.ctrlKey || event.metaKey) && !event.altKey;
    if (command && (event.key === 'c' || event.key === 'C')) {
      // Ctrl+C copies the text layer, as in the window.
      event.preventDefault();
      if (!event.repeat) copyText();
      return;
    }
    if (command) {
      // The browser's own shortcuts (reload, close, zoom) stay its own; the
      // lesson gets the key as one without a character, as in the window.
      pushKey(event.key, modifierBits(event));
      return;
    }
    // Return and the space bar on a toolbar button press the button.
    var onButton = event.target && event.target.tagName === 'BUTTON';
    if (onButton && (event.key === 'Enter' || event.key === ' ')) return;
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
    pushKey(button.getAttribute('data-key'), 0);
    canvas.focus({ preventScroll: true });
  });

  var coarse = window.matchMedia('(pointer: coarse)');
  var keypadShown = coarse.matches;
  function showKeypad(shown) {
    keypadShown = shown;
    keypad.hidden = !shown;
    keypadButton.setAttribute('aria-pressed', shown ? 'true' : 'false');
    fit();
  }
  keypadButton.addEventListener('click', function () {
    showKeypad(!keypadShown);
    canvas.focus({ preventScroll: true });
  });

  // --- the picture --------------------------------------------------------
  function put(pointer) {
    image.data.set(HEAPU8.subarray(pointer, pointer + WIDTH * HEIGHT * 4));
    context.putImageData(image, 0, 0);
  }

  // The picture goes to the canvas inside the next animation frame: one
  // picture a refresh, and the one before stays until that refresh. A hidden
  // page gets no animation frames, so there the picture goes at once, and a
  // timer stands in for a frame that does not come.
  function present(pointer, immediately) {
    if (immediately || document.hidden) {
      put(pointer);
      return Promise.resolve();
    }
    return new Promise(function (resolve) {
      var done = false;
      var timer = 0;
      function go() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        document.removeEventListener('visibilitychange', go);
        put(pointer);
        resolve();
      }
      requestAnimationFrame(go);
      timer = setTimeout(go, 100);
      document.addEventListener('visibilitychange', go);
    });
  }

  // A hidden page's timers run once a second at best, which would stretch a
  // diagram's pauses to minutes; nobody sees them there, so a hidden page
  // does not pause and the lesson goes on to its next key wait.
  function sleep(milliseconds) {
    if (document.hidden) return Promise.resolve();
    return new Promise(function (resolve) {
      setTimeout(resolve, milliseconds);
    });
  }

  // --- the picture's size and place ---------------------------------------
  // The largest whole factor that fits, counted in device pixels, so that
  // every pixel of the picture is a square of whole device pixels; smaller
  // than the picture itself, a smoothed reduction.
  var stage = document.getElementById('stage');
  var bar = document.getElementById('bar');
  var GAP = 12;
  // A deliberate difference from the window: where the whole factor leaves
  // the picture narrower than this many CSS pixels (a phone, whose dense
  // screen fits 640 device pixels into a third of its width) although a
  // quarter more would fit, the picture fills the space, smoothed: sharp
  // but tiny letters help nobody there.
  var SMALL_PICTURE = 480;

  function scaleFor(widthCss, heightCss, ratio) {
    var fit = Math.min((widthCss * ratio) / WIDTH, (heightCss * ratio) / HEIGHT);
    if (fit < 1) return fit;
    var whole = Math.floor(fit);
    if ((whole * WIDTH) / ratio < SMALL_PICTURE && fit >= whole * 1.25) return fit;
    return whole;
  }

  // Whole device pixels, as CSS pixels.
  function snap(css, ratio) {
    return Math.max(0, Math.floor(css * ratio)) / ratio;
  }

  // The picture and the keypad as a group in an area of width x height CSS
  // pixels, each centred in it as the keypad's side requires: the factor,
  // and each one's place (relative to the area) and size.
  function arrange(width, height, ratio) {
    var padWidth = 0;
    var padHeight = 0;
    var beside = false;
    if (keypadShown) {
      // Beside or below, whichever leaves the larger picture.
      var sideWidth = Math.min(300, Math.max(220, width * 0.3));
      var belowHeight = Math.min(320, Math.max(200, height * 0.38));
      beside = scaleFor(width - sideWidth - GAP, height, ratio) > scaleFor(width, height - belowHeight - GAP, ratio);
      if (beside) padWidth = sideWidth;
      else padHeight = belowHeight;
    }
    var areaWidth = width - (padWidth ? padWidth + GAP : 0);
    var areaHeight = height - (padHeight ? padHeight + GAP : 0);
    var scale = scaleFor(areaWidth, areaHeight, ratio);
    var deviceWidth = Math.round(WIDTH * scale);
    var deviceHeight = Math.round(HEIGHT * scale);
    var picture = { left: 0, top: 0, width: deviceWidth / ratio, height: deviceHeight / ratio };
    var pad = null;
    // The picture and the keypad together, centred; the picture on whole
    // device pixels.
    if (beside) {
      picture.left = snap((width - picture.width - GAP - padWidth) / 2, ratio);
      picture.top = snap((height - picture.height) / 2, ratio);
      var sideHeight = Math.min(height, Math.max(picture.height, 240));
      pad = { left: picture.left + picture.width + GAP, top: Math.max(0, picture.top + (picture.height - sideHeight) / 2),
              width: padWidth, height: sideHeight };
    } else {
      picture.left = snap((width - picture.width) / 2, ratio);
      picture.top = snap((height - picture.height - (padHeight ? padHeight + GAP : 0)) / 2, ratio);
      if (keypadShown) {
        var belowWidth = Math.min(width, Math.max(Math.min(picture.width, 560), 320));
        pad = { left: Math.max(0, (width - belowWidth) / 2), top: picture.top + picture.height + GAP,
                width: belowWidth, height: padHeight };
      }
    }
    var boxes = pad ? [picture, pad] : [picture];
    var group = {
      left: Math.min.apply(null, boxes.map(function (b) { return b.left; })),
      top: Math.min.apply(null, boxes.map(function (b) { return b.top; })),
      right: Math.max.apply(null, boxes.map(function (b) { return b.left + b.width; })),
      bottom: Math.max.apply(null, boxes.map(function (b) { return b.top + b.height; })),
    };
    return { scale: scale, picture: picture, pad: pad, group: group };
  }

  // The least room the panel area takes beside the picture (a width) or
  // under it (a height), and the most it takes beside it.
  var PANEL_MIN_WIDTH = 240;
  var PANEL_MAX_WIDTH = 480;
  var PANEL_MIN_HEIGHT = 120;
  var PANEL_MAX_TEXT_WIDTH = 760;

  function place(element, box) {
    element.style.left = box.left + 'px';
    element.style.top = box.top + 'px';
    element.style.width = box.width + 'px';
    element.style.height = box.height + 'px';
  }

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var width = document.documentElement.clientWidth;
    var height = window.innerHeight - bar.offsetHeight;
    var layout;
    var panel = null;
    if (!panelsWanted()) {
      layout = arrange(width, height, ratio);
    } else {
      // The panels beside the picture or under it, whichever leaves the
      // larger picture; where both leave the same, beside on a screen wider
      // than high. The room is kept while no section shows, so that the
      // picture stands still from wait to wait.
      var besideLayout = arrange(width - PANEL_MIN_WIDTH - 2 * GAP, height, ratio);
      var underLayout = arrange(width, height - PANEL_MIN_HEIGHT - 2 * GAP, ratio);
      var beside = besideLayout.scale > underLayout.scale ||
        (besideLayout.scale === underLayout.scale && width >= height);
      layout = beside ? besideLayout : underLayout;
      var g = layout.group;
      var shift;
      if (beside) {
        // The group and the panels side by side, centred together.
        var panelWidth = Math.min(PANEL_MAX_WIDTH, width - (g.right - g.left) - 2 * GAP);
        var groupLeft = (width - (g.right - g.left) - GAP - panelWidth) / 2;
        shift = snap(layout.picture.left - g.left + groupLeft, ratio) - layout.picture.left;
        var panelHeight = Math.min(height - GAP, Math.max(layout.picture.height, 240));
        panel = { left: g.right + shift + GAP,
                  top: Math.max(GAP / 2, layout.picture.top + (layout.picture.height - panelHeight) / 2),
                  width: panelWidth, height: panelHeight };
        layout.picture.left += shift;
        if (layout.pad) layout.pad.left += shift;
      } else {
        // Under the group, to the page's foot.
        var textWidth = Math.min(width - 2 * GAP, Math.max(layout.picture.width, Math.min(PANEL_MAX_TEXT_WIDTH, width - 2 * GAP)));
        panel = { left: (width - textWidth) / 2, top: g.bottom + GAP, width: textWidth,
                  height: Math.max(0, height - g.bottom - 2 * GAP) };
      }
      // The notice that the lesson is over stands at the page's foot; the
      // panels end above it.
      var endedBox = document.getElementById('ended');
      if (!endedBox.hidden) {
        var endedTop = endedBox.getBoundingClientRect().top - bar.offsetHeight;
        panel.height = Math.max(0, Math.min(panel.height, endedTop - GAP - panel.top));
      }
    }
    if (layout.pad) {
      place(keypad, layout.pad);
      // Buttons too narrow for the words lose the hint and take smaller type.
      keypad.classList.toggle('narrow', layout.pad.width / 4 < 76);
    }
    panelArea.hidden = !panel;
    if (panel) place(panelArea, { left: panel.left, top: panel.top + bar.offsetHeight, width: panel.width, height: panel.height });
    canvas.style.width = layout.picture.width + 'px';
    canvas.style.height = layout.picture.height + 'px';
    canvas.style.left = layout.picture.left + 'px';
    canvas.style.top = layout.picture.top + 'px';
    canvas.classList.toggle('smoothed', layout.scale !== Math.floor(layout.scale));
    canvas.setAttribute('data-scale', String(layout.scale));
    stage.style.height = height + 'px';
  }

  var ratioQuery = null;
  function watchRatio() {
    // A change of the device pixel ratio (zoom, another monitor) re-fits.
    // Safari before 14 has only the older addListener.
    if (ratioQuery && ratioQuery.removeEventListener) ratioQuery.removeEventListener('change', onRatio);
    else if (ratioQuery) ratioQuery.removeListener(onRatio);
    ratioQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    if (ratioQuery.addEventListener) ratioQuery.addEventListener('change', onRatio);
    else ratioQuery.addListener(onRatio);
  }
  function onRatio() {
    watchRatio();
    fit();
  }
  window.addEventListener('resize', fit);
  watchRatio();

  // --- the panel area -------------------------------------------------------
  // One area, #panels, for everything that stands beside the lesson's
  // picture: beside it where the screen is wide, under it otherwise, never
  // over it; fit() gives it its room. It comes after the text mirror in the
  // document, so that a screen reader reads the screen's text first. It
  // never takes the focus from the canvas (a click in it gives the focus
  // back) nor a key (every key goes to the lesson, as anywhere on the page).
  // Each feature puts its own section (an element inside #panels) in it; the
  // notes of today's facts (#note) are the first. A feature uses it through
  // MorvalixPage.panels:
  //   panels.claim(section)        the section will show things: from now on
  //                                the area keeps room for it (even while it
  //                                is hidden, so that the picture does not
  //                                move from wait to wait)
  //   panels.show(section, shown)  shows or hides the section (its `hidden`)
  //   panels.area                  the element #panels
  // Sections stand in the order of the document, one under the other; the
  // area scrolls when they are taller than it.
  var panelArea = document.getElementById('panels');
  var claimed = [];
  function panelsWanted() {
    return claimed.length > 0;
  }
  var panels = {
    area: panelArea,
    claim: function (section) {
      if (claimed.indexOf(section) >= 0) return;
      claimed.push(section);
      fit();
    },
    show: function (section, shown) {
      section.hidden = !shown;
    },
  };
  panelArea.addEventListener('focusin', function () {
    canvas.focus({ preventScroll: true });
  });
  panelArea.addEventListener('pointerup', function () {
    canvas.focus({ preventScroll: true });
  });

  // --- the notes of today's facts (#note) ------------------------------------
  // At every key wait web_host.cpp hands over the notes of what is on the
  // screen (the pupils' text, one note a line): the section shows them under
  // its heading, and at a wait without a note it is empty and takes no room.
  // On the title screen the start notice stands above them. The section is a
  // polite live region, read after the screen's text. #notes=off leaves the
  // area out: the lesson as it was in 1992.
  var noteSection = document.getElementById('note');
  var noteHeading = '';  // kNoteHeading, from web_host.cpp
  var noteShown = '';
  function showNotes(start, notes) {
    if (!options.notes) return;
    var shown = start + '\u0000' + notes;
    if (shown === noteShown) return;
    noteShown = shown;
    while (noteSection.firstChild) noteSection.removeChild(noteSection.firstChild);
    if (!start && !notes) return;
    var heading = document.createElement('h2');
    heading.textContent = noteHeading;
    noteSection.appendChild(heading);
    if (start) {
      var notice = document.createElement('p');
      notice.className = 'start';
      notice.textContent = start;
      noteSection.appendChild(notice);
    }
    if (notes) {
      var list = document.createElement('div');
      list.className = 'notes';
      notes.split('\n').forEach(function (line) {
        var p = document.createElement('p');
        p.textContent = line;
        list.appendChild(p);
      });
      noteSection.appendChild(list);
    }
    panelArea.scrollTop = 0;
  }
  function setNoteHeading(text) {
    noteHeading = text;
  }
  if (options.notes) {
    panels.show(noteSection, true);
    panels.claim(noteSection);
  }

  // --- full screen ----------------------------------------------------------
  var root = document.documentElement;
  var canFullscreen = !!(root.requestFullscreen || root.webkitRequestFullscreen);
  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }
  function toggleFullscreen() {
    if (fullscreenElement()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (canFullscreen) {
      var request = root.requestFullscreen || root.webkitRequestFullscreen;
      var result = request.call(root);
      if (result && result.catch) result.catch(function () {});
    }
    canvas.focus({ preventScroll: true });
  }
  fullscreenButton.hidden = !canFullscreen;
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('webkitfullscreenchange', fit);

  // --- the text layer as text ----------------------------------------------
  function copyText() {
    var text = layerText;
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function () {
        copyBySelection();
      });
    } else {
      copyBySelection();
    }
    canvas.focus({ preventScroll: true });
  }
  function copyBySelection() {
    var range = document.createRange();
    range.selectNodeContents(textMirror);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    try {
      document.execCommand('copy');
    } catch (e) {
      // Nothing more to try; the text stays selected.
    }
  }
  copyButton.addEventListener('click', copyText);

  // --- leaving by accident ------------------------------------------------
  // A diagram shown alone keeps no score: nothing to lose by leaving it.
  var askBeforeLeaving = !options.diagram;
  window.addEventListener('beforeunload', function (event) {
    if (!askBeforeLeaving) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // --- the lesson's progress, for the pupil and for tests -----------------
  // The time the lesson spent between key waits, for measuring by hand.
  var busySince = performance.now();
  var busyMilliseconds = 0;
  var layerText = '';
  function waiting(text, waits, farewell) {
    busyMilliseconds += performance.now() - busySince;
    layerText = text;
    // A <pre> shows no line after its last line feed: one more keeps an
    // empty last row in what a selection copies.
    textMirror.textContent = text + '\n';
    canvas.setAttribute('data-waits', String(waits));
    canvas.setAttribute('data-state', 'waiting');
    if (waits === 1 && performance.mark) performance.mark('title');
    // Nothing is lost by closing the page at the farewell.
    if (farewell) askBeforeLeaving = false;
  }
  function busy() {
    busySince = performance.now();
    canvas.setAttribute('data-state', 'busy');
  }
  // The original went back to the system after the farewell; a page stays,
  // so it says that the lesson is over and offers to start again.
  var ended = document.getElementById('ended');
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });
  function finished() {
    busyMilliseconds += performance.now() - busySince;
    askBeforeLeaving = false;
    canvas.setAttribute('data-state', 'finished');
    if (options.diagram) ended.firstChild.textContent = '図は終わりました。';
    ended.hidden = false;
    fit();
    // Nothing is left to press.
    if (keypadShown) showKeypad(false);
  }

  function fail(message) {
    askBeforeLeaving = false;
    canvas.setAttribute('data-state', 'failed');
    failureBox.textContent =
      'エラーが起きました。ページを読み込み直してください。 (' + message + ')';
    failureBox.hidden = false;
  }
  window.addEventListener('error', function (event) {
    fail(event.message || 'error');
  });
  window.addEventListener('unhandledrejection', function (event) {
    fail(String(event.reason));
  });

  // --- start --------------------------------------------------------------
  canvas.addEventListener('pointerdown', function () {
    canvas.focus({ preventScroll: true });
  });
  showKeypad(keypadShown);
  canvas.focus({ preventScroll: true });

  // Installed from a web server (site/index.html has a manifest): keep the
  // page for offline use.
  if (document.querySelector('link[rel="manifest"]') && 'serviceWorker' in navigator &&
      /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('sw.js').catch(function () {});
  }

  return {
    options: options,
    present: present,
    sleep: sleep,
    waitForKey: waitForKey,
    nextKey: nextKey,
    waiting: waiting,
    notes: showNotes,
    noteHeading: setNoteHeading,
    panels: panels,
    busy: busy,
    finished: finished,
    fail: fail,
    fit: fit,
    busyMilliseconds: function () {
      return busyMilliseconds;
    },
  };
})();

Module['onAbort'] = function (what) {
  MorvalixPage.fail('abort: ' + what);
};
