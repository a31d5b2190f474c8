// The site (index.html, manifest, icons, sw.js as make_site.cmake makes
// them) deployed on a small web server on 127.0.0.1 whose files and dates
// the test sets: a redeploy reaches a returning pupil, a half-copied page is
// never served or kept, a lost cache entry comes back, and a sandboxed frame
// runs the page.

'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const support = require('./support.cjs');

const source = support.env('MORVALIX_SOURCE');
let browser;
before(async () => {
  browser = await support.launchWatched();
});
after(async () => {
  await support.closeWatched(browser);
});

const DAY = 24 * 60 * 60 * 1000;
const SITE_FILES = ['index.html', 'report.html', 'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

// The site of the built page, marked as deploy `version` (a meta element
// the test reads back), made by the build's own make_site.cmake.
function makeSite(version) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `morvalix-site-${version}-`));
  try {
    const page = fs
      .readFileSync(support.env('MORVALIX_PAGE'), 'utf8')
      .replace('<head>', `<head>\n<meta name="morvalix-deploy" content="${version}">`);
    fs.writeFileSync(path.join(dir, 'page.html'), page);
    const web = path.join(source, 'platform/web');
    execFileSync('cmake', [
      `-DPAGE=${path.join(dir, 'page.html')}`, `-DSITE=${path.join(dir, 'site')}`, `-DWEB=${web}`,
      `-DREPORT=${path.join(path.dirname(support.env('MORVALIX_PAGE')), 'report.html')}`,
      '-DCONVERT=convert', `-DICON=${path.join(source, 'platform/desktop/install/morvalix.png')}`,
      '-P', path.join(web, 'make_site.cmake'),
    ]);
    return Object.fromEntries(SITE_FILES.map((name) => [name, fs.readFileSync(path.join(dir, 'site', name))]));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A static server as schools have them: Last-Modified from the files'
// dates, If-Modified-Since answered with 304, no Cache-Control, so the
// browser's HTTP cache keeps files by their age.
// `headers` go with every answer.
async function startServer(headers = {}) {
  const files = new Map();
  const served = [];
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).slice(1);
    if (name === '') name = 'index.html';
    served.push(name);
    const file = files.get(name);
    if (!file) {
      response.writeHead(404);
      response.end();
      return;
    }
    const modified = new Date(Math.floor(file.date / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304, { 'Last-Modified': modified.toUTCString() });
      response.end();
      return;
    }
    response.writeHead(200, {
      ...headers,
      'Content-Type': types[path.extname(name)] || 'application/octet-stream',
      'Content-Length': file.body.length,
      'Last-Modified': modified.toUTCString(),
    });
    response.end(file.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served,
    // Copies `site`'s files (all, or those named) with the date `date`.
    deploy: (site, date, names = Object.keys(site)) => {
      for (const name of names) files.set(name, { body: site[name], date });
    },
    put: (name, body, date) => files.set(name, { body, date }),
    close: async () => {
      const closed = new Promise((resolve) => server.close(resolve));
      server.closeAllConnections();
      await closed;
    },
  };
}

let sites = null;
function twoDeploys() {
  if (!sites) sites = { v1: makeSite('v1'), v2: makeSite('v2') };
  return sites;
}

// A visit: the page opened at the site's address, up to the lesson's first
// wait; the deploy the pupil sees.
async function visit(page, guard, address) {
  // From elsewhere: the same address again would only move to its fragment.
  await guard(page.goto('about:blank'));
  await guard(page.goto(address), 20000, `opening ${address}`);
  // A page cut off before its script says so after a few seconds.
  const cutOff = page.waitForSelector('#unstarted', { state: 'visible', timeout: 0 })
    .then(() => assert.fail(`${address}: a page that does not start was served`));
  cutOff.catch(() => {});
  const seen = await Promise.race([support.reach(page, guard, 1), cutOff]);
  assert.equal(seen.state, 'waiting');
  return page.evaluate(() => document.querySelector('meta[name="morvalix-deploy"]').content);
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

// Waits until the worker has taken over and the caches are no longer
// `names` (a worker of another deploy has replaced the one before).
async function workerSettled(page, guard, names = null) {
  await guard(page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), 20000, 'the service worker');
  const started = Date.now();
  for (;;) {
    const now = await cacheNames(page);
    const installing = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && (registration.installing || registration.waiting));
    });
    if (!installing && now.length > 0 && (!names || JSON.stringify(now) !== JSON.stringify(names))) return now;
    if (Date.now() - started > 20000) return now;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

test('a redeploy with files dated before the first reaches a returning pupil by the second visit', async () => {
  const { v1, v2 } = twoDeploys();
  const server = await startServer();
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  try {
    const page = await context.newPage();
    const { guard } = support.watch(page);
    server.deploy(v1, Date.now() - 10 * DAY);
    assert.equal(await visit(page, guard, server.url + '#instant'), 'v1');
    const first = await workerSettled(page, guard);
    assert.equal(await visit(page, guard, server.url + 'index.html#instant'), 'v1', 'the first visit is served by its worker');
    // The new files carry older dates than the ones they replace: the
    // browser's HTTP cache takes them for unchanged.
    server.deploy(v2, Date.now() - 30 * DAY);
    const seen = [await visit(page, guard, server.url + '#instant')];
    await workerSettled(page, guard, first);
    seen.push(await visit(page, guard, server.url + '#instant'));
    assert.equal(seen[1], 'v2', `the visits after the deploy saw ${seen.join(', ')}`);
    assert.equal(await visit(page, guard, server.url + 'index.html#instant'), 'v2');
  } finally {
    await context.close();
    await server.close();
  }
});

test('a page caught half-copied by a deploy is never served nor kept; the complete one is served next', async () => {
  const { v1, v2 } = twoDeploys();
  const server = await startServer();
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  try {
    const page = await context.newPage();
    const { guard } = support.watch(page);
    const date = Date.now() - 2 * DAY;
    server.deploy(v1, date);
    assert.equal(await visit(page, guard, server.url + '#instant'), 'v1');
    const first = await workerSettled(page, guard);
    // Halfway through copying v2: index.html holds half its bytes, every
    // other file is v2's already.
    const half = v2['index.html'].subarray(0, Math.floor(v2['index.html'].length / 2));
    server.deploy(v2, Date.now(), ['sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png']);
    server.put('index.html', half, Date.now());
    for (let i = 0; i < 3; ++i) {
      const from = server.served.length;
      assert.equal(await visit(page, guard, server.url + '#instant'), 'v1', `visit ${i + 1} during the deploy`);
      // The new worker's install fetches the files and refuses the half page.
      await guard(page.waitForFunction(() => true), 1000);
      const started = Date.now();
      while (!server.served.slice(from).includes('icon-512.png') && Date.now() - started < 10000) {
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      await workerSettled(page, guard);
    }
    const kept = await page.evaluate(async () => {
      const sizes = [];
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        for (const request of await cache.keys()) {
          if (/\/(index\.html)?$/.test(new URL(request.url).pathname)) {
            sizes.push((await (await cache.match(request)).arrayBuffer()).byteLength);
          }
        }
      }
      return sizes;
    });
    assert.ok(kept.length > 0, 'the page is kept');
    assert.deepEqual(kept.filter((size) => size !== v1['index.html'].length), [], `the cached pages are v1's (sizes ${kept})`);
    // The copy completes: v2 is served at the latest on the second visit.
    server.put('index.html', v2['index.html'], Date.now());
    const seen = [await visit(page, guard, server.url + '#instant')];
    await workerSettled(page, guard, first);
    seen.push(await visit(page, guard, server.url + '#instant'));
    assert.equal(seen[1], 'v2', `the visits after the copy completed saw ${seen.join(', ')}`);
  } finally {
    await context.close();
    await server.close();
  }
});

test('cache entries deleted on the pupil\'s machine come back at the next visit online', async () => {
  const { v1 } = twoDeploys();
  const server = await startServer();
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  try {
    const page = await context.newPage();
    const { guard } = support.watch(page);
    server.deploy(v1, Date.now() - DAY);
    await visit(page, guard, server.url + '#instant');
    await workerSettled(page, guard);
    const entries = () => page.evaluate(async () => {
      const names = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) names.push(new URL(request.url).pathname);
      }
      return names.sort();
    });
    const full = await entries();
    // The page and an icon go (a browser clearing space, a pupil's tool).
    await page.evaluate(async () => {
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        for (const request of await cache.keys()) {
          if (/\/(index\.html|icon-512\.png)?$/.test(new URL(request.url).pathname)) await cache.delete(request);
        }
      }
    });
    assert.notDeepEqual(await entries(), full);
    await visit(page, guard, server.url + '#instant');
    const started = Date.now();
    while (JSON.stringify(await entries()) !== JSON.stringify(full) && Date.now() - started < 10000) {
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    assert.deepEqual(await entries(), full, 'the missing entries are fetched again');
    // And so the site works offline again, icon included.
    await server.close();
    await context.setOffline(true);
    await visit(page, guard, server.url + 'index.html#instant');
    const icon = await page.evaluate(async () => (await fetch('icon-512.png')).status);
    assert.equal(icon, 200);
  } finally {
    await context.close();
    await server.close().catch(() => {});
  }
});

test('the site\'s page runs in a sandboxed frame, as learning platforms embed it, without offline use', async () => {
  const { v1 } = twoDeploys();
  const server = await startServer();
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  try {
    server.deploy(v1, Date.now() - DAY);
    server.put('course.html', Buffer.from(
      '<!doctype html><title>course</title><link rel="icon" href="data:,"><iframe sandbox="allow-scripts" src="index.html#instant" width="1000" height="700"></iframe>'),
    Date.now());
    const page = await context.newPage();
    const { guard } = support.watch(page);
    await guard(page.goto(server.url + 'course.html'));
    const frame = await guard(page.waitForSelector('iframe').then((element) => element.contentFrame()));
    const seen = await support.reach(frame, guard, 1);
    assert.equal(seen.state, 'waiting');
    assert.equal(await frame.locator('#failure').isVisible(), false);
    await frame.locator('#screen').click();
    await page.keyboard.press('Enter');
    assert.equal((await support.reach(frame, guard, 2)).waits, 2);
  } finally {
    await context.close();
    await server.close();
  }
});

test('the site runs under the Content-Security-Policy README gives for it, its worker included', async () => {
  const readme = fs.readFileSync(path.join(source, 'README.md'), 'utf8');
  const policy = /`(default-src 'self'; [^`]*)`/.exec(readme);
  assert.ok(policy, 'README gives the site\'s policy');
  const { v1 } = twoDeploys();
  const server = await startServer({ 'Content-Security-Policy': `${policy[1]}; connect-src 'self' data:` });
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  try {
    await context.addInitScript(() => {
      window.refused = [];
      document.addEventListener('securitypolicyviolation', (event) => window.refused.push(event.effectiveDirective));
    });
    server.deploy(v1, Date.now() - DAY);
    const page = await context.newPage();
    const { guard } = support.watch(page);
    await visit(page, guard, server.url + '#instant');
    assert.equal((await workerSettled(page, guard)).length, 1, 'the worker keeps the site');
    await visit(page, guard, server.url + '#instant');
    assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true, 'the page is served by its worker');
    assert.deepEqual(await page.evaluate(() => window.refused), []);
  } finally {
    await context.close();
    await server.close();
  }
});
