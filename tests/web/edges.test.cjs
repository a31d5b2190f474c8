// The page's edges, around the lesson itself: a fragment that cannot be
// read, a fragment changed while the page is open, the keyboard's way to
// the buttons, a press released off its button, and a server's
// Content-Security-Policy.

'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const { test, before, after } = require('node:test');
const support = require('./support.cjs');

let browser;
before(async () => {
  browser = await support.launchWatched();
});
after(async () => {
  await support.closeWatched(browser);
});

const NAMES = /white-blood-cells, immune-response, hiv, progression/;

test('a fragment naming no diagram, or one that cannot be decoded, is one message with the forms there are', async () => {
  for (const fragment of ['#diagram=%E0%A4%A', '#instant&diagram=%', '#diagram=lymph', '#diagram=hiv%']) {
    const page = await browser.newPage();
    try {
      await page.goto(support.pageUrl(fragment));
      await page.waitForSelector('#failure:not([hidden])', { timeout: 10000 }).catch(() => {
        assert.fail(`${fragment}: no message`);
      });
      const message = await page.textContent('#failure');
      assert.match(message, NAMES, fragment);
      assert.match(message, /#diagram=NAME/, fragment);
      assert.match(message, /#instant/, fragment);
      assert.equal(await page.getAttribute('#screen', 'data-state'), 'failed', fragment);
    } finally {
      await page.close();
    }
  }
});

// The first wait of `--diagram NAME` in the replay.
function firstWaitOf(name) {
  return support.replay('', `first-${name}`, ['--diagram', name]);
}

test('a new fragment starts what it names, as a fresh load would; back goes back', async () => {
  const references = { hiv: firstWaitOf('hiv'), progression: firstWaitOf('progression') };
  const page = await browser.newPage();
  try {
    const { guard } = support.watch(page);
    const shows = async (name) => {
      const seen = await support.reach(page, guard, 1);
      assert.equal(seen.waits, 1, name);
      await support.expectSameAsReplay(assert, page, seen, references[name], references[name].waits[0]);
    };
    // Each change of the fragment loads the page again.
    const reloaded = async (change, what) => {
      const loaded = page.waitForEvent('load', { timeout: 10000 }).catch(() => assert.fail(`${what}: the page stayed as it was`));
      await page.evaluate(change);
      await loaded;
    };
    await guard(page.goto(support.pageUrl('#diagram=hiv&instant')));
    await shows('hiv');
    await reloaded(() => { location.hash = '#diagram=progression&instant'; }, 'a new fragment');
    await shows('progression');
    await reloaded(() => history.back(), 'back');
    assert.match(page.url(), /#diagram=hiv&instant$/);
    await shows('hiv');
    await reloaded(() => history.forward(), 'forward');
    await shows('progression');
  } finally {
    await page.close();
    for (const reference of Object.values(references)) reference.cleanup();
  }
});

// Keys that step `--diagram NAME` to its end: the space bar up to each wait
// for Y, then y.
function keysToFinish(name) {
  let keysText = '';
  for (let part = 0; part < 4; ++part) {
    const probe = support.replay(keysText + ' '.repeat(400), `${name}-probe`, ['--diagram', name]);
    const y = probe.waits.find((record) => record.kind === 'Y' && record.wait > keysText.length);
    probe.cleanup();
    assert.ok(y, `${name} has a wait for Y`);
    keysText += ' '.repeat(y.wait - 1 - keysText.length) + 'y';
    const reference = support.replay(keysText, name, ['--diagram', name]);
    const finished = reference.end.end === 'finished';
    reference.cleanup();
    if (finished) return support.keysOf(keysText);
  }
  throw new Error(`${name} did not finish`);
}

const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

test('Tab and Shift+Tab reach the toolbar and, at the end, もう一度はじめから; the lesson keeps its keys', async () => {
  const page = await browser.newPage();
  try {
    const { guard } = support.watch(page);
    await guard(page.goto(support.pageUrl('#diagram=white-blood-cells&instant')));
    await support.reach(page, guard, 1);
    assert.equal(await focused(page), 'screen');
    // During the lesson: Shift+Tab goes back through the toolbar, takes no
    // key from the lesson, and a line says where the keys go.
    const order = [];
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Shift+Tab');
      order.push(await focused(page));
    }
    assert.deepEqual(order, ['fullscreen', 'copy', 'read', 'keypad-toggle']);
    assert.equal(await page.locator('#keys-elsewhere').isVisible(), true, 'the page says where the keys go');
    // A digit on a button reaches no lesson.
    await page.keyboard.press('5');
    for (let i = 0; i < 4; ++i) await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'screen');
    assert.equal(await page.locator('#keys-elsewhere').isVisible(), false);
    assert.equal(await page.getAttribute('#screen', 'data-waits'), '1', 'the keys on the toolbar stepped no wait');
    // To the end of the diagram.
    const keys = keysToFinish('white-blood-cells');
    for (let i = 0; i < keys.length; ++i) {
      await support.reach(page, guard, i + 1);
      await page.keyboard.press(keys[i]);
    }
    const last = await support.reach(page, guard, keys.length + 1);
    assert.equal(last.state, 'finished');
    assert.equal(await focused(page), 'screen');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'again', 'Tab reaches もう一度はじめから');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'fullscreen', 'Shift+Tab reaches the toolbar');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'again');
    // Return on it starts again.
    const loaded = page.waitForEvent('load', { timeout: 10000 });
    await page.keyboard.press('Enter');
    await loaded;
    assert.equal((await support.reach(page, guard, 1)).waits, 1);
  } finally {
    await page.close();
  }
});

test('a press on a button released anywhere leaves the next Return to the lesson', async () => {
  // button pressed, where the press is released.
  const cases = [
    { button: '#keypad-toggle', release: 'h1' },
    { button: '#keypad-toggle', release: '#screen' },
    { button: '#keypad-toggle', release: '#keypad-toggle' },
    { button: '#copy', release: 'h1' },
    { button: '#fullscreen', release: '#screen' },
  ];
  for (const c of cases) {
    const label = `${c.button} released on ${c.release}`;
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await context.newPage();
    try {
      const { guard } = support.watch(page);
      await guard(page.goto(support.pageUrl('#instant')));
      await support.reach(page, guard, 1);
      const centre = async (selector) => {
        const box = await page.locator(selector).boundingBox();
        return [box.x + box.width / 2, box.y + box.height / 2];
      };
      await page.mouse.move(...(await centre(c.button)));
      await page.mouse.down();
      await page.mouse.move(...(await centre(c.release)), { steps: 5 });
      await page.mouse.up();
      if (c.button === '#fullscreen' || c.release === c.button) {
        await page.waitForTimeout(300);
      }
      const pressed = await page.getAttribute('#keypad-toggle', 'aria-pressed');
      assert.equal(await focused(page), 'screen', `${label}: the focus is on the canvas`);
      await page.keyboard.press('Enter');
      const next = await support.reach(page, guard, 2);
      assert.equal(next.waits, 2, `${label}: Return reached the lesson`);
      assert.equal(await page.getAttribute('#keypad-toggle', 'aria-pressed'), pressed, `${label}: Return left the keypad as it was`);
    } finally {
      await context.close();
    }
  }
});

// The single page served with `policy` as its Content-Security-Policy.
async function servedWith(policy) {
  const body = fs.readFileSync(support.env('MORVALIX_PAGE'));
  const server = http.createServer((request, response) => {
    if (new URL(request.url, 'http://127.0.0.1').pathname !== '/') {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html', 'Content-Security-Policy': policy });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((resolve) => server.close(resolve)) };
}

test('the Content-Security-Policy in README runs the page; without any one of its sources the page says why', async () => {
  // The policy README gives for the page, and what the pupil sees without
  // each source it names.
  const needed = "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline'";
  const readme = fs.readFileSync(`${support.env('MORVALIX_SOURCE')}/README.md`, 'utf8');
  assert.ok(readme.includes(needed), 'README gives the policy');
  const cases = [
    // The page first fetches its WebAssembly from its own data: address,
    // and refused that, decodes it itself.
    { policy: needed, runs: true, refused: ['connect-src data'] },
    { policy: `${needed}; connect-src data:`, runs: true, refused: [] },
    { policy: needed.replace(" 'wasm-unsafe-eval'", ''), message: '#failure', says: /Content-Security-Policy.*script-src/ },
    { policy: needed.replace("script-src 'unsafe-inline'", 'script-src'), message: '#unstarted', says: /Content-Security-Policy/ },
    { policy: needed.replace("style-src 'unsafe-inline'", "style-src 'none'"), message: '#failure', says: /Content-Security-Policy.*style-src/ },
  ];
  for (const c of cases) {
    const server = await servedWith(c.policy);
    const page = await browser.newPage();
    try {
      await page.addInitScript(() => {
        window.refused = [];
        document.addEventListener('securitypolicyviolation', (event) => window.refused.push(`${event.effectiveDirective} ${event.blockedURI.slice(0, 4)}`));
      });
      await page.goto(server.url + '#instant');
      if (c.runs) {
        const { guard } = support.watch(page);
        assert.equal((await support.reach(page, guard, 1)).state, 'waiting', c.policy);
        await page.keyboard.press('Enter');
        assert.equal((await support.reach(page, guard, 2)).waits, 2, c.policy);
        assert.deepEqual(await page.evaluate(() => window.refused), c.refused, `${c.policy}: what was refused`);
      } else {
        await page.waitForSelector(`${c.message}:not([hidden])`, { state: 'visible', timeout: 10000 }).catch(() => {
          assert.fail(`${c.policy}: no message`);
        });
        assert.match(await page.textContent(c.message), c.says, c.policy);
      }
    } finally {
      await page.close();
      await server.close();
    }
  }
});
