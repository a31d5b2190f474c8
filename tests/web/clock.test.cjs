// The lesson's own clock in the page (Debian's Chromium): its pauses are
// its time, and showing pictures never adds to them. With the canvas's put
// made slow on purpose (30 ms of busy work for every picture, a device far
// behind the lesson), the HIV diagram played in real time takes its own
// time between its waits, not that plus 30 ms a picture; the pictures in
// between are skipped, and the picture at every wait is still exactly the
// replay's. Measured in the page with performance.now(), with margins wide
// enough for a loaded machine: this is about the accounting, not speed.

'use strict';
const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const support = require('./support.cjs');

const SLOW_PUT_MILLISECONDS = 30;
let browser;

before(async () => {
  browser = await support.launch();
});
after(async () => {
  if (browser) await Promise.race([browser.close(), new Promise((resolve) => setTimeout(resolve, 10000))]);
});

// Runs in the page before its own script: every put of pixels on a canvas
// costs 30 ms of busy work, and each key's time of arrival is noted.
function slowPutsAndNoteKeys(milliseconds) {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const until = performance.now() + milliseconds;
    while (performance.now() < until) {
      // busy, as a slow device is
    }
    return put.apply(this, args);
  };
  window.__keyAt = [];
  window.addEventListener('keydown', () => window.__keyAt.push(performance.now()), true);
}

// Runs in the page once it waits at its first wait: notes, at every wait
// the lesson reaches, the time and the page's clock figures.
function noteWaits() {
  const canvas = document.getElementById('screen');
  window.__waits = [];
  const note = () => {
    if (canvas.getAttribute('data-state') !== 'waiting') return;
    const wait = Number(canvas.getAttribute('data-waits'));
    if (window.__waits.length && window.__waits[window.__waits.length - 1].wait === wait) return;
    window.__waits.push({
      wait,
      at: performance.now(),
      lessonMilliseconds: MorvalixPage.clock.lessonMilliseconds,
      pauses: MorvalixPage.clock.pauses,
      pictures: MorvalixPage.clock.pictures,
    });
  };
  note();
  new MutationObserver(note).observe(canvas, { attributes: true });
}

test('a slow device plays the lesson in its own time, skipping pictures, with every wait exact', async (t) => {
  const name = 'hiv';
  const probe = support.replay('y'.repeat(400), `${name}-clock-probe`, ['--diagram', name]);
  const waits = probe.end.waits;
  probe.cleanup();
  const reference = support.replay('y'.repeat(waits), `${name}-clock`, ['--diagram', name]);
  const page = await browser.newPage();
  try {
    assert.equal(reference.end.end, 'finished');
    await page.addInitScript(slowPutsAndNoteKeys, SLOW_PUT_MILLISECONDS);
    const { guard } = support.watch(page);
    await guard(page.goto(support.pageUrl(`#diagram=${name}`)));
    let seen = await support.reach(page, guard, 1);
    await page.evaluate(noteWaits);
    for (const record of reference.waits) {
      seen = await support.reach(page, guard, record.wait);
      assert.equal(seen.waits, record.wait);
      await support.expectSameAsReplay(assert, page, seen, reference, record);
      await page.keyboard.press('y');
    }
    assert.equal((await support.reach(page, guard, waits + 1)).state, 'finished');

    // Each stretch from a key to the next wait, with the lesson's time in it.
    const { keyAt, noted } = await page.evaluate(() => ({ keyAt: window.__keyAt, noted: window.__waits }));
    assert.equal(noted.length, waits, 'every wait was noted');
    const stretches = [];
    for (let i = 0; i + 1 < noted.length; ++i) {
      stretches.push({
        wait: noted[i].wait,
        took: noted[i + 1].at - keyAt[i],
        lesson: noted[i + 1].lessonMilliseconds - noted[i].lessonMilliseconds,
        pauses: noted[i + 1].pauses - noted[i].pauses,
        // The pictures put while the lesson drew and paused, and the wait's.
        pictures: noted[i + 1].pictures - noted[i].pictures,
      });
    }
    const timed = stretches.filter((s) => s.lesson >= 200);
    const sum = (list, field) => list.reduce((total, s) => total + s[field], 0);
    const lesson = sum(timed, 'lesson');
    const took = sum(timed, 'took');
    const pauses = sum(timed, 'pauses');
    const pictures = sum(timed, 'pictures');
    const figures = `${timed.length} stretches of ${lesson} ms of pauses (${pauses} pauses) took ${took.toFixed(0)} ms ` +
      `with ${pictures} pictures`;
    t.diagnostic(figures);
    assert.ok(lesson >= 8000, `the diagram pauses long enough to measure: ${figures}`);
    // Never faster than its own time: each pause waits out its length.
    for (const s of timed) {
      assert.ok(s.took >= s.lesson - 2, `the stretch after wait ${s.wait} took ${s.took.toFixed(1)} ms of its ${s.lesson} ms`);
    }
    // Not its time plus 30 ms a picture: only the wait's own picture, a
    // key's way in and a margin for a loaded machine.
    const bound = lesson * 1.25 + timed.length * (SLOW_PUT_MILLISECONDS + 40);
    assert.ok(took <= bound, `${figures}; at most ${bound.toFixed(0)} ms allowed`);
    // A put takes longer than most pauses: the pictures in between are skipped.
    assert.ok(pictures < pauses * 0.8, `pictures are skipped: ${figures}`);
    assert.ok(pictures > 0, `pictures are shown while the lesson pauses: ${figures}`);
  } finally {
    reference.cleanup();
    await page.close();
  }
});
