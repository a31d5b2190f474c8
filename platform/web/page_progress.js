// The pupil's progress kept in the browser, the question whether to
// continue it, and the question on leaving by accident.

(function (page) {
  'use strict';
  var canvas = page.canvas;
  var options = page.options;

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
    page.focusCanvas();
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
    var asked = page.askBeforeLeaving;
    page.askBeforeLeaving = false;
    canvas.setAttribute('data-state', 'choosing');
    choice.hidden = false;
    document.getElementById('resume').focus({ preventScroll: true });
    return new Promise(function (resolve) {
      page.choosing = function (resume) {
        page.choosing = null;
        choice.hidden = true;
        page.askBeforeLeaving = asked;
        canvas.setAttribute('data-state', 'busy');
        page.focusCanvas();
        resolve(resume ? kept.wait : 0);
      };
    });
  }
  document.getElementById('resume').addEventListener('click', function () {
    if (page.choosing) page.choosing(true);
  });
  document.getElementById('restart').addEventListener('click', function () {
    if (page.choosing) page.choosing(false);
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
  page.askBeforeLeaving = !options.diagram && !options.frame && !page.failed;
  window.addEventListener('beforeunload', function (event) {
    if (!page.askBeforeLeaving) return;
    event.preventDefault();
    event.returnValue = storage ? '進み具合は保存されています。次は続きから始められます。' : '';
  });

  page.progress = progress;
})(MorvalixPage);
