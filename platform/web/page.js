// The page around the lesson: the canvas and its fit, the keys, the keypad,
// the live region, the panel area beside the picture and the notes of
// today's facts in it, full screen, leaving by accident, the pupil's progress
// in the browser's storage, and the test hooks (data-waits and data-state on
// canvas#screen). web_host.cpp calls the
// MorvalixPage object; everything here runs on the page's one thread.

var MorvalixPage = (function () {
  'use strict';
  var WIDTH = 640;
  var HEIGHT = 400;
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(WIDTH, HEIGHT);
  // Where the page shows the picture between whole factors, canvas#screen
  // holds it drawn at the next whole factor (each pixel of the picture a
  // square of whole canvas pixels), which the browser reduces smoothly to
  // the size shown; the lesson's 640 x 400 pixels are put here first.
  var enlarged = document.createElement('canvas');
  enlarged.width = WIDTH;
  enlarged.height = HEIGHT;
  var enlargedContext = enlarged.getContext('2d', { alpha: false });
  var drawnFactor = 1;
  var textMirror = document.getElementById('text');
  var keypad = document.getElementById('keypad');
  var keypadButton = document.getElementById('keypad-toggle');
  var fullscreenButton = document.getElementById('fullscreen');
  var copyButton = document.getElementById('copy');
  var readButton = document.getElementById('read');
  var announcementRegion = document.getElementById('announcement');
  var failureBox = document.getElementById('failure');
  var failed = false;
  // The script runs: the line for a page whose script was stopped goes.
  document.getElementById('unstarted').hidden = true;

  // From here on, anything that goes wrong is told to the pupil.
  window.addEventListener('error', function (event) {
    fail(event.message || 'error');
  });
  window.addEventListener('unhandledrejection', function (event) {
    fail(String(event.reason));
  });
  // The server's Content-Security-Policy refused the page its own script
  // or styles (README: the Content-Security-Policy the page needs). A
  // refused service worker or icon only costs offline use or the icon.
  function refusedByPolicy(directive) {
    failWith('このページはサーバーの Content-Security-Policy に止められました (' + directive +
      ')。script-src に \'unsafe-inline\' \'wasm-unsafe-eval\' が、style-src に \'unsafe-inline\' が要ります。', true);
  }
  document.addEventListener('securitypolicyviolation', function (event) {
    if (/^(script|style)-src/.test(event.effectiveDirective)) refusedByPolicy(event.effectiveDirective);
  });
  var styles = document.querySelector('style');
  if (styles && !styles.sheet) refusedByPolicy('style-src');

  // --- the address's options: #instant, #diagram=NAME, #frame=N, #notes=off
  // (joined by & or ,) ---
  // A value that cannot be decoded stays as written: the lesson then says
  // that there is no diagram or frame of that name, with the forms there are.
  var options = { instant: false, diagram: '', frame: '', notes: true };
  function decoded(text) {
    try {
      return decodeURIComponent(text);
    } catch (e) {
      return text;
    }
  }
  location.hash.replace(/^#/, '').split(/[&,]/).forEach(function (part) {
    if (part === 'instant') options.instant = true;
    if (part === 'notes=off') options.notes = false;
    var m = /^diagram=(.*)$/.exec(part);
    if (m) options.diagram = decoded(m[1]);
    var f = /^frame=(.*)$/.exec(part);
    if (f) options.frame = decoded(f[1]) || ' ';
  });
  // Another fragment (typed, a link, back or forward) is another start: the
  // page loads again, as it would for that address.
  window.addEventListener('hashchange', function () {
    location.reload();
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
    if (choosing) {
      var onChoice = event.target && event.target.tagName === 'BUTTON';
      if (onChoice && (event.key === 'Enter' || event.key === ' ')) return;
      if (event.key === 'Enter' || event.key === 'y' || event.key === 'Y') choosing(true);
      else if (event.key === 'n' || event.key === 'N') choosing(false);
      if (event.key !== 'Tab') event.preventDefault();
      return;
    }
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
    if (choosing) {
      if (key === 'Enter' || key === 'Y') choosing(true);
      return;
    }
    pushKey(key, 0);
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
  // A press on a button never leaves the focus there, wherever the press is
  // released: the next Return goes to the lesson, not to the button. The
  // results panel's own buttons are the exception: the pupil works there.
  document.addEventListener('mousedown', function (event) {
    if (!event.target.closest || !event.target.closest('button') || event.target.closest('#results')) return;
    event.preventDefault();
    canvas.focus({ preventScroll: true });
  });
  keypadButton.addEventListener('click', function () {
    showKeypad(!keypadShown);
    canvas.focus({ preventScroll: true });
  });

  // --- the picture --------------------------------------------------------
  // The lesson's picture lies in the wasm memory at `picture`; the pixel rows
  // bandTop to bandBottom - 1 of it are newer than the canvas. They go to the
  // canvas inside the next animation frame, so that a picture replaced
  // before that refresh is never put: a device behind the lesson skips
  // pictures, and the lesson's time never waits for one. A hidden page gets
  // no animation frames, so there the rows go at once, and a timer stands in
  // for a frame that does not come.
  var picture = 0;
  var bandTop = HEIGHT;
  var bandBottom = 0;
  var frameAsked = false;
  var frameTimer = 0;
  var clock = {
    // For tests and measuring by hand: the lesson's own time asked for in
    // pauses, their number, and the pictures put on the canvas.
    lessonMilliseconds: 0,
    pauses: 0,
    pictures: 0,
    paused: function (milliseconds) {
      clock.lessonMilliseconds += milliseconds;
      ++clock.pauses;
    },
  };

  // The display frame the last picture went into, as the document's
  // timeline counts frames (null where it does not).
  var putInFrame = null;
  var frameTime = function () {
    return document.timeline && document.timeline.currentTime != null ? document.timeline.currentTime : null;
  };
  // Key waits whose picture waits for the next frame.
  var shownWaiters = [];

  function put() {
    var waiters = shownWaiters;
    shownWaiters = [];
    waiters.forEach(function (resolve) {
      resolve();
    });
    if (bandTop >= bandBottom) return;
    var from = bandTop * WIDTH * 4;
    var to = bandBottom * WIDTH * 4;
    image.data.set(HEAPU8.subarray(picture + from, picture + to), from);
    draw(bandTop, bandBottom);
    bandTop = HEIGHT;
    bandBottom = 0;
    ++clock.pictures;
    putInFrame = frameTime();
  }

  // The last picture (`image`) onto canvas#screen, pixel for pixel or
  // enlarged by whole factors without smoothing.
  // Only the pixel rows top to bottom - 1 are new (all of them without
  // arguments).
  function draw(top, bottom) {
    if (top === undefined) {
      top = 0;
      bottom = HEIGHT;
    }
    if (drawnFactor === 1) {
      context.putImageData(image, 0, 0, 0, top, WIDTH, bottom - top);
      return;
    }
    enlargedContext.putImageData(image, 0, 0, 0, top, WIDTH, bottom - top);
    context.imageSmoothingEnabled = false;
    context.drawImage(enlarged, 0, top, WIDTH, bottom - top, 0, top * drawnFactor, canvas.width,
      (bottom - top) * drawnFactor);
  }

  function drawAt(factor) {
    if (factor === drawnFactor) return;
    drawnFactor = factor;
    // A new size clears the canvas: the picture is drawn again.
    canvas.width = WIDTH * factor;
    canvas.height = HEIGHT * factor;
    draw();
  }

  function onFrame() {
    if (!frameAsked) return;
    frameAsked = false;
    clearTimeout(frameTimer);
    put();
  }

  // True where a key wait's picture (`now`) goes into the next frame.
  function present(pointer, top, bottom, now) {
    picture = pointer;
    if (bottom > top) {
      bandTop = Math.min(bandTop, top);
      bandBottom = Math.max(bandBottom, bottom);
    }
    var frame = frameTime();
    if (document.hidden || (now && (clock.pictures === 0 || (frame !== null && putInFrame !== frame)))) {
      frameAsked = false;
      clearTimeout(frameTimer);
      put();
      return false;
    }
    // A key wait's picture, where this display frame has a picture already,
    // goes into the next one, which the lesson waits for (shown()): every
    // picture stays on the screen for at least one refresh.
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(onFrame);
      frameTimer = setTimeout(onFrame, 100);
    }
    return now;
  }
  document.addEventListener('visibilitychange', onFrame);
  // Resolves once the rows handed over are on the canvas.
  function shown() {
    if (!frameAsked) return Promise.resolve();
    return new Promise(function (resolve) {
      shownWaiters.push(resolve);
    });
  }

  // A hidden page's timers run once a second at best, which would stretch a
  // diagram's pauses to minutes; nobody sees them there, so a hidden page
  // does not pause and the lesson goes on to its next key wait.
  function sleepUntil(deadline) {
    if (document.hidden) return Promise.resolve();
    var wait = deadline - performance.now();
    if (wait < 1) return breathe();
    return new Promise(function (resolve) {
      setTimeout(resolve, wait);
    });
  }

  // One turn of the page's tasks (an animation frame among them when one is
  // due), without a timer's least delay.
  var turns = [];
  var turnChannel = new MessageChannel();
  turnChannel.port1.onmessage = function () {
    var resolve = turns.shift();
    if (resolve) resolve();
  };
  function breathe() {
    return new Promise(function (resolve) {
      turns.push(resolve);
      turnChannel.port2.postMessage(0);
    });
  }

  // --- the picture's size and place ---------------------------------------
  // The rule is the lesson's own, platform/common/window_fit.cpp's
  // pageScale beside the window's: the largest whole factor that fits,
  // counted in device pixels, so that every pixel of the picture is a
  // square of whole device pixels; where that is 1 (a Chromebook's
  // 1366 x 768) or leaves a phone's picture tiny, and a quarter more fits,
  // the largest size that fits, drawn at the next whole factor and reduced
  // smoothly; smaller than the picture itself, a smoothed reduction. It is
  // asked of the wasm, which answers once the runtime has started: until
  // then nothing is fitted (nothing is drawn either).
  var stage = document.getElementById('stage');
  var bar = document.getElementById('bar');
  var GAP = 12;
  var fitReady = false;

  // The scale and the whole factor the picture is drawn at, in an area of
  // widthCss x heightCss CSS pixels.
  function fitIn(widthCss, heightCss, ratio) {
    return {
      scale: Module['_mvx_page_scale'](widthCss, heightCss, ratio),
      drawnFactor: Module['_mvx_page_drawn_factor'](widthCss, heightCss, ratio),
    };
  }
  function scaleFor(widthCss, heightCss, ratio) {
    return fitIn(widthCss, heightCss, ratio).scale;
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
    var fitted = fitIn(areaWidth, areaHeight, ratio);
    var scale = fitted.scale;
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
    return { scale: scale, drawnFactor: fitted.drawnFactor, picture: picture, pad: pad, group: group };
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
    if (!fitReady) return;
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
    drawAt(layout.drawnFactor);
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
  var beforeRuntime = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    fitReady = true;
    fit();
    if (beforeRuntime) beforeRuntime();
  };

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
  // A section's own controls (the results' heading, name field and buttons)
  // keep the focus they are given; anywhere else in the area gives it back.
  function panelControl(target) {
    return !!(target && target.closest && target.closest('input, textarea, select, button, [tabindex]'));
  }
  panelArea.addEventListener('focusin', function (event) {
    if (!panelControl(event.target)) canvas.focus({ preventScroll: true });
  });
  panelArea.addEventListener('pointerup', function (event) {
    if (!panelControl(event.target)) canvas.focus({ preventScroll: true });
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
  // A selection inside the hidden text copies as exactly those characters of
  // the text layer: left to themselves, Firefox and WebKit copy the line feed
  // that only keeps the empty last row.
  document.addEventListener('copy', function (event) {
    var selection = window.getSelection();
    if (!event.clipboardData || !selection.rangeCount) return;
    var range = selection.getRangeAt(0);
    if (!textMirror.contains(range.commonAncestorContainer)) return;
    var at = function (node, offset) {
      // The mirror holds one text node: an offset in the mirror counts nodes.
      return node === textMirror ? (offset === 0 ? 0 : layerText.length) : Math.min(offset, layerText.length);
    };
    event.clipboardData.setData('text/plain', layerText.slice(at(range.startContainer, range.startOffset),
                                                              at(range.endContainer, range.endOffset)));
    event.preventDefault();
  });

  // --- what a screen reader hears -------------------------------------------
  // At every key wait web_host.cpp hands over what changed on the screen
  // since the wait before (lesson/announcement.h), one part a line, and the
  // screen's whole text: #announcement, a polite live region before the
  // panel of notes, says the parts, one paragraph each; the button
  // 「画面の文字を読む」 puts the whole text there. The hidden text (#text) is
  // for copying only and stays out of the screen reader's way.
  var screenReading = '';
  function say(text) {
    while (announcementRegion.firstChild) announcementRegion.removeChild(announcementRegion.firstChild);
    text.split('\n').forEach(function (line) {
      var p = document.createElement('p');
      p.textContent = line;
      announcementRegion.appendChild(p);
    });
  }
  function announce(said, reading) {
    screenReading = reading;
    say(said);
  }
  readButton.addEventListener('click', function () {
    if (screenReading) say(screenReading);
    canvas.focus({ preventScroll: true });
  });

  // --- the pupil's progress -------------------------------------------------
  // At every wait the lesson hands over the keys typed so far (KEYS text,
  // as `morvalix --replay` reads it), which this page keeps in the
  // browser's storage, one lesson per page address, with the content's
  // version and the wait's number. Storage that is missing, refused (a
  // private window, a sandboxed frame) or full only means that nothing is
  // kept: the page says so once and the lesson goes on.
  var PROGRESS_KEY = 'morvalix-progress:' + location.pathname;
  var progressNote = document.getElementById('progress-note');
  var choice = document.getElementById('choice');
  var storage = null;
  var progressVersion = '';
  var keptKeys = '';
  var keptRaw = null;
  var saidCannotKeep = false;
  var choosing = null;  // while the choice is shown: answers it

  // One line above the picture; it goes away by itself after a while, or
  // at a click, so that it never keeps the top of the picture hidden.
  var noteTimer = 0;
  function note(text) {
    progressNote.textContent = text;
    progressNote.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () {
      progressNote.hidden = true;
    }, 15000);
  }
  progressNote.addEventListener('click', function () {
    progressNote.hidden = true;
    canvas.focus({ preventScroll: true });
  });
  function cannotKeep() {
    storage = null;
    if (saidCannotKeep) return;
    saidCannotKeep = true;
    note('この画面では進み具合を保存できません。レッスンはこのまま続けられますが、閉じると最初からになります。');
  }
  function openStorage() {
    try {
      var s = window.localStorage;
      if (!s) return null;
      var probe = PROGRESS_KEY + ':probe';
      s.setItem(probe, '1');
      s.removeItem(probe);
      return s;
    } catch (e) {
      return null;
    }
  }
  // Kept progress that cannot be continued is set aside, not lost.
  function setAside(raw, why) {
    try {
      storage.setItem(PROGRESS_KEY + ':set-aside', raw);
      storage.removeItem(PROGRESS_KEY);
    } catch (e) {
      try {
        storage.removeItem(PROGRESS_KEY);
      } catch (e2) {
        // Nothing more to try.
      }
    }
    note(why + '最初から始めます。');
  }
  function parseKept(raw) {
    try {
      var kept = JSON.parse(raw);
      if (!kept || typeof kept !== 'object' || typeof kept.version !== 'string' ||
          typeof kept.keys !== 'string' || typeof kept.wait !== 'number' ||
          kept.wait !== Math.floor(kept.wait) || kept.wait < 1) return null;
      return kept;
    } catch (e) {
      return null;
    }
  }

  function choose(version) {
    progressVersion = version;
    storage = openStorage();
    if (!storage) {
      cannotKeep();
      return Promise.resolve(0);
    }
    try {
      keptRaw = storage.getItem(PROGRESS_KEY);
    } catch (e) {
      cannotKeep();
      return Promise.resolve(0);
    }
    if (keptRaw === null) return Promise.resolve(0);
    var kept = parseKept(keptRaw);
    if (!kept) {
      setAside(keptRaw, '保存されていた進み具合が読み取れないため、');
      return Promise.resolve(0);
    }
    if (kept.version !== version) {
      setAside(keptRaw, '保存されていた進み具合は別の版の教材のものなので、');
      return Promise.resolve(0);
    }
    // Kept at the title screen: nothing to continue.
    if (kept.keys === '') return Promise.resolve(0);
    keptKeys = kept.keys;
    // Nothing is lost by closing the page while it asks.
    var asked = askBeforeLeaving;
    askBeforeLeaving = false;
    canvas.setAttribute('data-state', 'choosing');
    choice.hidden = false;
    document.getElementById('resume').focus({ preventScroll: true });
    return new Promise(function (resolve) {
      choosing = function (resume) {
        choosing = null;
        choice.hidden = true;
        askBeforeLeaving = asked;
        canvas.setAttribute('data-state', 'busy');
        canvas.focus({ preventScroll: true });
        resolve(resume ? kept.wait : 0);
      };
    });
  }
  document.getElementById('resume').addEventListener('click', function () {
    if (choosing) choosing(true);
  });
  document.getElementById('restart').addEventListener('click', function () {
    if (choosing) choosing(false);
  });

  var progress = {
    choose: choose,
    keptLength: function () {
      return lengthBytesUTF8(keptKeys);
    },
    keptKeys: function (out, capacity) {
      stringToUTF8(keptKeys, out, capacity);
    },
    unreadable: function () {
      setAside(keptRaw, '保存されていた進み具合が読み取れないため、');
    },
    keep: function (keys, wait) {
      if (!storage) return;
      try {
        storage.setItem(PROGRESS_KEY, JSON.stringify({ version: progressVersion, wait: wait, keys: keys }));
      } catch (e) {
        cannotKeep();
      }
    },
    forget: function () {
      if (!storage) return;
      try {
        storage.removeItem(PROGRESS_KEY);
      } catch (e) {
        // Nothing is kept that could be continued wrongly: the farewell's
        // progress replays to the farewell.
      }
    },
  };

  // --- leaving by accident ------------------------------------------------
  // A diagram shown alone, or the lesson started at a frame, keeps no
  // score: nothing to lose by leaving it. The lesson itself can be
  // continued where it was (browsers show their own words for this
  // question; those that show the page's are told so).
  var askBeforeLeaving = !options.diagram && !options.frame && !failed;
  window.addEventListener('beforeunload', function (event) {
    if (!askBeforeLeaving) return;
    event.preventDefault();
    event.returnValue = storage ? '進み具合は保存されています。次は続きから始められます。' : '';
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
    if (!failed) canvas.setAttribute('data-state', 'waiting');
    if (waits === 1 && performance.mark) performance.mark('title');
    // Nothing is lost by closing the page at the farewell.
    if (farewell) askBeforeLeaving = false;
    // The results panel and the learning platform's reports follow the waits.
    document.dispatchEvent(new CustomEvent('morvalix-wait', { detail: { waits: waits, farewell: farewell } }));
  }
  function busy() {
    busySince = performance.now();
    if (!failed) canvas.setAttribute('data-state', 'busy');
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
    if (!failed) canvas.setAttribute('data-state', 'finished');
    if (options.diagram) ended.firstChild.textContent = '図は終わりました。';
    ended.hidden = false;
    fit();
    // Nothing is left to press.
    if (keypadShown) showKeypad(false);
    document.dispatchEvent(new CustomEvent('morvalix-finished'));
  }

  // The first failure stays on the page, as does its state: what follows
  // from it says less, except that a refusal by the server's policy is the
  // cause of whatever it brings.
  function failWith(text, cause) {
    askBeforeLeaving = false;
    failed = true;
    canvas.setAttribute('data-state', 'failed');
    if (failureBox.hidden || cause) failureBox.textContent = text;
    failureBox.hidden = false;
  }
  function fail(message) {
    failWith('エラーが起きました。ページを読み込み直してください。 (' + message + ')');
  }
  // The address asks for something the page does not have.
  function refuseAddress(message) {
    failWith(message);
  }

  // --- start --------------------------------------------------------------
  canvas.addEventListener('pointerdown', function () {
    canvas.focus({ preventScroll: true });
  });
  // While the focus is elsewhere, a line says where the keys go.
  var keysElsewhere = document.getElementById('keys-elsewhere');
  function showWhereKeysGo() {
    keysElsewhere.hidden = document.activeElement === canvas || !ended.hidden || !failureBox.hidden;
  }
  document.addEventListener('focusin', showWhereKeysGo);
  document.addEventListener('focusout', function () {
    setTimeout(showWhereKeysGo);
  });
  showKeypad(keypadShown);
  canvas.focus({ preventScroll: true });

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

  return {
    options: options,
    progress: progress,
    present: present,
    shown: shown,
    sleepUntil: sleepUntil,
    breathe: breathe,
    clock: clock,
    waitForKey: waitForKey,
    nextKey: nextKey,
    waiting: waiting,
    announce: announce,
    notes: showNotes,
    noteHeading: setNoteHeading,
    panels: panels,
    busy: busy,
    finished: finished,
    fail: fail,
    refuseAddress: refuseAddress,
    fit: fit,
    busyMilliseconds: function () {
      return busyMilliseconds;
    },
  };
})();

Module['onAbort'] = function (what) {
  MorvalixPage.fail('abort: ' + what);
};
