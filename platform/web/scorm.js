// The page as a SCORM 1.2 SCO. When a learning platform (Moodle and the
// like) runs the page in a frame and offers the SCORM 1.2 API, the page
// reports to it: the score as a share of the best score 460 in 0-100, the
// status (passed or failed at the pass mark, incomplete when left early),
// the time in the lesson, one interaction per question at its first answer,
// and the result code in suspend_data. It commits at each question and
// finishes at the farewell or when the page is left. Without the API the
// page does nothing more than it would anyway.

var MorvalixScorm = (function () {
  'use strict';
  var BEST_SCORE = 460;

  // The standard search: up the chain of parent frames, then the opener.
  function searchFrom(win) {
    var tries = 0;
    try {
      while (win && !win.API && win.parent && win.parent !== win && tries < 7) {
        ++tries;
        win = win.parent;
      }
      return win && win.API ? win.API : null;
    } catch (e) {
      // A frame of another origin cannot be looked into.
      return null;
    }
  }
  function findApi() {
    var api = searchFrom(window);
    if (!api) {
      try {
        if (window.opener) api = searchFrom(window.opener);
      } catch (e) {
        api = null;
      }
    }
    return api && typeof api.LMSInitialize === 'function' ? api : null;
  }

  var page = typeof MorvalixPage !== 'undefined' ? MorvalixPage : null;
  // A diagram alone is no lesson and has no score.
  var api = page && page.options.diagram ? null : findApi();
  var state = { connected: false, finished: false, reported: 0 };
  if (!api || String(api.LMSInitialize('')) !== 'true') {
    return state;
  }
  state.connected = true;
  var startedAt = performance.now();

  function set(name, value) {
    api.LMSSetValue(name, String(value));
  }

  // HHHH:MM:SS.SS, as SCORM 1.2's CMITimespan.
  function timespan(milliseconds) {
    var hundredths = Math.max(0, Math.round(milliseconds / 10));
    var seconds = Math.floor(hundredths / 100);
    var pad = function (n, width) {
      var text = String(n);
      while (text.length < width) text = '0' + text;
      return text;
    };
    return pad(Math.floor(seconds / 3600), 4) + ':' + pad(Math.floor(seconds / 60) % 60, 2) + ':' +
      pad(seconds % 60, 2) + '.' + pad(hundredths % 100, 2);
  }

  function result() {
    var get = Module['_mvx_result_json'];
    if (!get) return null;
    var seconds = Math.round((performance.now() - startedAt) / 1000);
    var pointer = get(seconds);
    return pointer ? JSON.parse(UTF8ToString(pointer)) : null;
  }

  set('cmi.core.score.min', 0);
  set('cmi.core.score.max', 100);
  set('cmi.core.lesson_status', 'incomplete');
  api.LMSCommit('');

  // Every first answer not reported yet becomes the next interaction.
  var reportedFrames = {};
  function report(now) {
    var added = 0;
    now.answers.forEach(function (answer) {
      if (!answer.answered || reportedFrames[answer.frame]) return;
      reportedFrames[answer.frame] = true;
      var n = 'cmi.interactions.' + state.reported + '.';
      set(n + 'id', 'frame-' + answer.frame);
      set(n + 'type', answer.kind);
      set(n + 'student_response', answer.response);
      set(n + 'result', answer.right ? 'correct' : 'wrong');
      ++state.reported;
      ++added;
    });
    set('cmi.core.score.raw', Math.round((Math.max(0, now.score) / BEST_SCORE) * 100));
    set('cmi.suspend_data', now.code.slice(0, 4096));
    return added;
  }

  function finish(whole) {
    if (state.finished) return;
    var now = result();
    if (now) {
      report(now);
      set('cmi.core.lesson_status', whole && now.finished ? (now.passed ? 'passed' : 'failed') : 'incomplete');
    }
    if (!whole) set('cmi.core.exit', 'suspend');
    set('cmi.core.session_time', timespan(performance.now() - startedAt));
    api.LMSCommit('');
    api.LMSFinish('');
    state.finished = true;
  }

  document.addEventListener('morvalix-wait', function (event) {
    if (state.finished) return;
    if (event.detail.farewell) {
      finish(true);
      return;
    }
    var now = result();
    if (now && report(now) > 0) api.LMSCommit('');
  });
  // Leaving the page (closing it, or the platform taking its frame away).
  window.addEventListener('pagehide', function () {
    finish(false);
  });

  return state;
})();
